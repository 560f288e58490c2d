// SPDX-License-Identifier: GPL-3.0-or-later
// The transfer window's operations over SFTP against OpenSSH's server, with a scripted screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "FtpTestServers.h"
#include "ScriptedTransferUi.h"
#include "SshTestServer.h"
#include "TransferSteps.h"
#include "ftp/CurlSession.h"
#include "ftp/FtpTexts.h"

namespace ftp {

using namespace ftptest;
namespace fs = std::filesystem;

namespace {

// The environment variable set for one test and put back after it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable was not set at all, which differs from being set to an empty string;
    // the destructor then unsets it again.
    std::optional<std::string> old_;
};

class SftpTransferTest : public ::testing::Test {
protected:
    // Declared first because the paths below are built from it, and so it is also destroyed last.
    TempDir tmp;
    std::string root = tmp / "root";
    std::string local = tmp / "local";
    std::string home = tmp / "home";
    std::string ini = tmp / "Orvel.ini";
    std::string ownKnownHosts = tmp / "known_hosts";  // beside Orvel.ini
    std::unique_ptr<ScopedEnv> homeVariable, agentVariable;
    ScriptedTransferUi ui;
    std::unique_ptr<SshServer> server;
    std::unique_ptr<TransferController> controller;

    void SetUp() override {
        if (const std::string why = SshServer::unavailable(); !why.empty()) GTEST_SKIP() << why;
        fs::create_directories(root);
        fs::create_directories(local);
        fs::create_directories(home + "/.ssh");
        homeVariable = std::make_unique<ScopedEnv>("HOME", home.c_str());
        agentVariable = std::make_unique<ScopedEnv>("SSH_AUTH_SOCK", nullptr);
    }
    void TearDown() override {
        controller.reset();
        server.reset();
    }
    SshServer& start(SshOptions options = {}) {
        server = std::make_unique<SshServer>(root, std::move(options));
        return *server;
    }
    // Orvel's list knows the server, so that no question comes first.
    void trustServer() {
        writeFile(ownKnownHosts,
                  "[127.0.0.1]:" + std::to_string(server->port()) + " " + server->hostPublicKey("ed25519") + "\n");
    }
    std::unique_ptr<TransferController> controllerFor(const std::string& password = SshServer::password) {
        SelectedAccount account{"me", server->user(), server->link(), password, "http://site.example/"};
        return std::make_unique<TransferController>(ui, account, ini, tmp.path(), &openCurlSession);
    }
    // Starts the server on the files made so far, trusts it, connects and scans.
    TransferController& open() {
        start();
        trustServer();
        controller = controllerFor();
        EXPECT_TRUE(controller->connect());
        controller->scan();
        return *controller;
    }
    void check(const std::string& name) {
        controller->setChecked(static_cast<std::size_t>(find(*controller, name)), true);
    }
    int loginAttempts() const {
        return server->countInLog("Accepted") + server->countInLog("Failed") +
               server->countInLog("authenticating user");
    }
};

}  // namespace

TEST_F(SftpTransferTest, AnUnknownHostKeyIsAskedAboutOnceAndRemembered) {
    start();
    const std::string question =
        texts::trustHostKey("127.0.0.1", server->port(), "ED25519", server->fingerprint("ed25519"));
    // The fingerprint as ssh-keygen -lf prints it.
    EXPECT_NE(question.find(server->fingerprint("ed25519")), std::string::npos);
    EXPECT_EQ(server->fingerprint("ed25519").rfind("SHA256:", 0), 0u);

    // No answers the key question, and Ok closes the failure message that follows it.
    ui.replies = {Reply::No, Reply::Ok};
    EXPECT_FALSE(controllerFor()->connect());
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].title, texts::manager);
    EXPECT_EQ(ui.shown[0].text, question);
    EXPECT_EQ(ui.shown[0].icon, Icon::Question);
    EXPECT_EQ(ui.shown[0].buttons, Buttons::YesNo);
    EXPECT_EQ(ui.shown[1].text, texts::noConnection);
    EXPECT_FALSE(exists(ownKnownHosts));
    // No login line in the log means that the refusal came before the password was tried.
    EXPECT_EQ(loginAttempts(), 0) << server->log();

    ui.shown.clear();
    ui.replies = {Reply::Yes};
    EXPECT_TRUE(controllerFor()->connect());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, question);
    EXPECT_EQ(readFile(ownKnownHosts),
              "[127.0.0.1]:" + std::to_string(server->port()) + " " + server->hostPublicKey("ed25519") + "\n");
    // The user's own file is read, never written.
    EXPECT_FALSE(exists(home + "/.ssh/known_hosts"));

    ui.shown.clear();
    EXPECT_TRUE(controllerFor()->connect());
    EXPECT_TRUE(ui.shown.empty()) << "a remembered key is not asked about again";
    // Three connects were made, but the refused one never logged in, which leaves two.
    EXPECT_EQ(server->countInLog("Accepted password"), 2);
}

TEST_F(SftpTransferTest, AChangedHostKeyIsRefusedBeforeAnyLogin) {
    start();
    trustServer();
    EXPECT_TRUE(controllerFor()->connect());
    // The server comes back on the same port, so the stored line still applies to it while the key
    // no longer matches.
    server->renewHostKeys();
    // sshd appends to its log, so the first login is still counted after the restart and only a
    // new attempt would raise the sum.
    const int attempts = loginAttempts();
    ui.replies = {Reply::Ok};
    EXPECT_FALSE(controllerFor()->connect());
    ASSERT_EQ(ui.shown.size(), 1u) << "no question and no second message";
    EXPECT_EQ(ui.shown[0].title, texts::manager);
    EXPECT_EQ(ui.shown[0].icon, Icon::Error);
    // fingerprint() reads the key file as it is now, so the message must show the new key and not
    // the stored one.
    EXPECT_EQ(ui.shown[0].text,
              texts::hostKeyChanged("127.0.0.1", server->port(), "ED25519", server->fingerprint("ed25519")));
    EXPECT_NE(ui.shown[0].text.find("127.0.0.1"), std::string::npos);
    EXPECT_NE(ui.shown[0].text.find("identity"), std::string::npos);
    EXPECT_EQ(loginAttempts(), attempts) << "nothing was sent: " << server->log();
    // The known key stays as it was: a changed key is never taken on silently.
    const std::string known = readFile(ownKnownHosts);
    EXPECT_EQ(std::count(known.begin(), known.end(), '\n'), 1);
}

TEST_F(SftpTransferTest, AKeyInTheUsersKnownHostsIsAcceptedSilently) {
    start();
    const std::string userKnown = home + "/.ssh/known_hosts";
    writeFile(userKnown, "# written by ssh\n[127.0.0.1]:" + std::to_string(server->port()) + " " +
                             server->hostPublicKey("ed25519") + "\n");
    // The -H option replaces the host name with a hash, so the lookup has to cope with hashed
    // entries. ASSERT stops the test if this fails, as a plain entry would prove less. ssh-keygen
    // leaves the unhashed file as .old, which is removed next.
    ASSERT_EQ(std::system(("ssh-keygen -q -H -f '" + userKnown + "' >/dev/null 2>&1").c_str()), 0);
    fs::remove(userKnown + ".old");
    const std::string before = readFile(userKnown);
    EXPECT_TRUE(controllerFor()->connect());
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(readFile(userKnown), before);
    EXPECT_FALSE(exists(ownKnownHosts));
}

TEST_F(SftpTransferTest, PasswordsAndTheDefaultKeyFile) {
    // The key pair is made before the server, because the allowed keys are written out once, in
    // the SshServer constructor.
    const std::string key = makeClientKey(home + "/.ssh", "ed25519");
    SshOptions options;
    options.authorizedKeys = {firstLine(key + ".pub")};
    start(options);
    trustServer();
    struct Case {
        const char* what;
        std::string password;
        bool keyFile;
        bool connects;
        const char* accepted;
    };
    const std::vector<Case> cases = {
        {"the stored password", SshServer::password, true, true, "Accepted password"},
        {"\"-\": no password, ~/.ssh/id_ed25519", "-", true, true, "Accepted publickey"},
        {"a wrong password, then ~/.ssh/id_ed25519", "wrong", true, true, "Accepted publickey"},
        {"a wrong password and no key file", "wrong", false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.keyFile) fs::rename(key, key + ".away");
        // One server and one log serve all the cases, so a successful case looks for a rise of
        // exactly one.
        const int acceptedBefore = c.accepted ? server->countInLog(c.accepted) : 0;
        ui.shown.clear();
        if (!c.connects) ui.replies = {Reply::Ok};
        EXPECT_EQ(controllerFor(c.password)->connect(), c.connects);
        if (c.connects) {
            EXPECT_TRUE(ui.shown.empty());
            EXPECT_EQ(server->countInLog(c.accepted), acceptedBefore + 1);
        } else {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text, texts::noConnection);
        }
        if (!c.keyFile) fs::rename(key + ".away", key);
    }
}

TEST_F(SftpTransferTest, TheTreeStartsAtTheLoginFolder) {
    writeFile(root + "/a/b/c.txt", "c");
    writeFile(root + "/top.htm", "t");
    writeFile(root + "/img/a.htm", "A");
    // The link leads from a/b back to a. A scan that followed it would go down through a/b/up/b/up
    // and so on, so the tree must hold "2:up" with nothing below it.
    fs::create_directory_symlink("..", root + "/a/b/up");
    TransferController& c = open();
    EXPECT_EQ(c.startFolder(), splitServerPath(fs::canonical(root).string()));
    std::vector<std::string> got = shape(c);
    // Sorting takes the order of the rows out of the comparison; the two order checks that follow
    // only require a folder to come before its contents.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"0:a", "0:img", "0:top.htm", "1:a.htm", "1:b", "2:c.txt", "2:up"}));
    EXPECT_LT(find(c, "a"), find(c, "b"));
    EXPECT_LT(find(c, "b"), find(c, "c.txt"));
    EXPECT_TRUE(c.tree()[find(c, "up")].entry.link);
    EXPECT_TRUE(ui.shown.empty());

    // View: the public address followed by the path below the login folder.
    c.view(find(c, "a.htm"));
    c.view(find(c, "top.htm"));
    EXPECT_EQ(ui.opened, (std::vector<std::string>{"http://site.example/img/a.htm", "http://site.example/top.htm"}));
}

TEST_F(SftpTransferTest, UploadAndDownloadEveryByteValue) {
    fs::create_directories(root + "/site");
    const std::string bytes = allByteValues(1024) + std::string("\r\n\0\n", 4);
    writeFile(local + "/Index.HTM", bytes);
    writeFile(local + "/Logo.GIF", "GIF89a");
    TransferController& c = open();
    ui.files = {local + "/Index.HTM", local + "/Logo.GIF"};
    c.addFiles();
    ui.replies = {Reply::Yes};
    c.upload(find(c, "site"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, texts::uploadQuestion(2, folderText(childFolder(c.startFolder(), "site"))));
    EXPECT_EQ(shape(c), (std::vector<std::string>{"0:site", "1:index.htm", "1:logo.gif"}));
    EXPECT_EQ(readFile(root + "/site/index.htm"), bytes);
    EXPECT_EQ(listFolder(root + "/site"), (std::vector<std::string>{"index.htm", "logo.gif"}));

    const std::string down = tmp / "down";
    fs::create_directories(down);
    writeFile(down + "/index.htm", "an older copy");
    check("index.htm");
    ui.folder = down;
    ui.replies = {Reply::Yes};
    c.download();
    EXPECT_TRUE(readFile(down + "/index.htm") == bytes);
    EXPECT_EQ(listFolder(down), std::vector<std::string>{"index.htm"});
    ASSERT_EQ(ui.shown.size(), 2u) << "no message after a complete download";
    EXPECT_EQ(ui.shown[1].text, texts::replaceLocalFileQuestion(down + "/index.htm"));
}

TEST_F(SftpTransferTest, DeleteAddDirAndRename) {
    writeFile(root + "/d/f1.txt", "1");
    writeFile(root + "/d/f2.txt", "2");
    writeFile(root + "/img/a.htm", "A");
    TransferController& c = open();
    const std::string start = folderText(c.startFolder());

    // Delete of a folder with one of its files checked: asked once, then what
    // goes is shown; the files go first.
    check("d");
    check("f1.txt");
    const std::vector<std::string> going = subtreePaths(c, "d");
    ui.replies = {Reply::Yes, Reply::Yes};
    c.deleteChecked();
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text, texts::deleteFolderQuestion(start + "/d"));
    EXPECT_EQ(ui.shown[1].text, texts::deleteQuestion(2, 1, going));
    EXPECT_FALSE(fs::exists(root + "/d"));
    EXPECT_EQ(shape(c), (std::vector<std::string>{"0:img", "1:a.htm"}));

    // Add Dir inside a folder and beside it.
    ui.shown.clear();
    ui.inputs = {start + "/img/new", start + "/side"};
    c.addFolder(find(c, "img"));
    c.addFolder(find(c, "img"));
    EXPECT_EQ(ui.presets, (std::vector<std::string>{start + "/img/", start + "/img/"}));
    EXPECT_TRUE(fs::is_directory(root + "/img/new"));
    EXPECT_TRUE(fs::is_directory(root + "/side"));
    EXPECT_EQ(shape(c), (std::vector<std::string>{"0:img", "1:new", "1:a.htm", "0:side"}));
    ui.inputs = {start + "/img/new"};
    ui.replies = {Reply::Ok};
    c.addFolder(find(c, "img"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, texts::cannotCreateDirectory);

    // Rename of a folder: the items inside follow it.
    ui.shown.clear();
    ui.inputs = {std::string("pictures"), std::string("x/y")};
    c.rename(find(c, "img"));
    EXPECT_TRUE(fs::exists(root + "/pictures/a.htm"));
    EXPECT_EQ(c.tree()[find(c, "a.htm")].entry.folder, childFolder(c.startFolder(), "pictures"));
    ui.replies = {Reply::Ok};
    c.rename(find(c, "a.htm"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, std::string(texts::cannotRename) + "x/y");
    c.view(find(c, "a.htm"));
    EXPECT_EQ(ui.opened, std::vector<std::string>{"http://site.example/pictures/a.htm"});
}

TEST_F(SftpTransferTest, AnAbortedDownloadKeepsTheLocalFile) {
    // The files must exist before open(), which hands them to the login user and then scans.
    writeAbortFiles(root, local);
    TransferController& c = open();
    expectAbortKeepsTheLocalFile(c, ui, local);
    // The window goes on working over a new login.
    ui.closeWhenMoving = false;
    c.setChecked(static_cast<std::size_t>(find(c, "a.bin")), false);
    c.download();
    EXPECT_EQ(readFile(local + "/b.txt"), "b");
}

TEST_F(SftpTransferTest, NamesThatCannotBeLocalFileNamesAreRefusedOnDownload) {
    writeFile(root + "/back\\slash.txt", "1");
    writeFile(root + "/tab\there.txt", "2");
    writeFile(root + "/ok.txt", "3");
    TransferController& c = open();
    // All three names must appear in the tree, so the refusal belongs to the download and not to
    // the scan.
    ASSERT_EQ(c.tree().size(), 3u);
    for (std::size_t i = 0; i < c.tree().size(); ++i) c.setChecked(i, true);
    ui.folder = local;
    ui.replies = {Reply::Ok};
    c.download();
    // Two files are refused but only one message appears, and ok.txt is still fetched.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, texts::someNotDownloaded);
    EXPECT_EQ(listFolder(local), std::vector<std::string>{"ok.txt"});
}

}  // namespace ftp
