// SPDX-License-Identifier: GPL-3.0-or-later
// The transfer window's operations against a real FTP server, with a scripted screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "FtpTestServers.h"
#include "ScriptedTransferUi.h"
#include "SessionSteps.h"
#include "TransferSteps.h"
#include "VsftpdTestServer.h"
#include "ftp/CurlFtpSession.h"
#include "ftp/FtpTexts.h"
#include "ftp/PartialUploads.h"

namespace ftp {

using namespace ftptest;
namespace fs = std::filesystem;

namespace {

// The environment variable set for one test and put back after it.
class ScopedEnv {
public:
    // The name is kept as a bare pointer, so it must outlive the object; a string literal such as
    // "SSL_CERT_FILE" does. The value may go at once, because setenv copies it.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer hold it after the variable changes.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    // Tells a variable that was not set from one that was set but empty: the first is removed
    // again, the second gets its empty value back.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would put the old value back twice, the second time perhaps over a value set since
    // then.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    // Empty when the variable did not exist before, which is what sends the destructor to
    // unsetenv.
    std::optional<std::string> old_;
};

// Hands the controller a way to make sessions instead of one session, so it can open a new one
// whenever it needs to. Tests that want other settings pass their own function of the same shape,
// as the stalled upload test does to shorten the idle limit.
SessionFactory curlSessions() {
    return [](const SessionSettings& s) { return std::make_unique<CurlFtpSession>(s); };
}

// "level:name" for every tree item, in order.
class TransferTest : public ::testing::Test {
protected:
    // Declared first because root, local and ini are built from it in their initialisers, and
    // members are initialised in the order of declaration.
    TempDir tmp;
    std::string root = tmp / "root";
    std::string local = tmp / "local";
    // Only the path is set here; no file is made. The test with hostile names relies on that when
    // it expects nothing but local and root in the temporary folder.
    std::string ini = tmp / "Orvel.ini";
    ScriptedTransferUi ui;
    std::unique_ptr<PyFtpServer> server;
    // Declared after ui and server, so it is destroyed before the screen and the server it works
    // with.
    std::unique_ptr<TransferController> controller;

    // Both folders exist before any test body runs, so a test may start a server on an empty root
    // or download into local without making them.
    void SetUp() override {
        fs::create_directories(root);
        fs::create_directories(local);
    }
    // Starts the server on the files made so far, connects and scans.
    TransferController& open(PyFtpOptions options = {}, std::string access = "http://site.example/") {
        // A second call in one test replaces the server and then the controller, so a reference
        // returned by an earlier call is dead afterwards. Files must be written to root before the
        // call, since the scan below sees only what is there by then.
        server = std::make_unique<PyFtpServer>(root, options);
        SelectedAccount account{"me", PyFtpServer::user, server->link(), options.password, std::move(access)};
        controller = std::make_unique<TransferController>(ui, account, ini, tmp.path(), curlSessions());
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this method
        // has to return a reference.
        EXPECT_TRUE(controller->connect());
        controller->scan();
        return *controller;
    }
    // Works on the fixture's controller, so it serves only tests that went through open(); those
    // with a controller of their own call setChecked directly. The name must be in the tree, since
    // a negative index would turn into a huge one in the cast.
    void check(const std::string& name) {
        controller->setChecked(static_cast<std::size_t>(find(*controller, name)), true);
    }
};

}  // namespace

// Runs the same tree through both listing commands and expects the same result. The link "up"
// points from /a/b to /a, so following it would list b and z.txt again one level deeper, and so on
// without end; it has to appear once, at level 2, with nothing below it.
TEST_F(TransferTest, ScanListsTheWholeTreeDepthFirstWithLevels) {
    writeFile(root + "/a/b/c.txt", "c");
    writeFile(root + "/a/z.txt", "z");
    writeFile(root + "/top.htm", "t");
    // A link back up must not make the scan go round.
    fs::create_directory_symlink("..", root + "/a/b/up");
    for (bool mlsd : {true, false}) {
        SCOPED_TRACE(mlsd ? "MLSD" : "LIST");
        PyFtpOptions options;
        // With MLSD switched off on the server the session has to fall back on LIST, so the second
        // round reads the other listing format.
        options.noMlsd = !mlsd;
        TransferController& c = open(options);
        std::vector<std::string> got = shape(c);
        // The listing order is the server's; compare each level's names as a set.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (std::vector<std::string>{"0:a", "0:top.htm", "1:b", "1:z.txt", "2:c.txt", "2:up"}));
        const int b = find(c, "b");
        EXPECT_EQ(c.tree()[b].entry.folder, RemoteFolder{"a"});
        EXPECT_EQ(c.tree()[find(c, "c.txt")].entry.folder, (RemoteFolder{"a", "b"}));
        // Sorting the shape above threw away the order, so the depth-first rule is checked here by
        // index: a folder stands before what it contains, a before b before c.txt.
        EXPECT_LT(find(c, "a"), b);
        EXPECT_LT(b, find(c, "c.txt"));
        EXPECT_EQ(ui.activities.back(), texts::findingFiles);
        EXPECT_TRUE(ui.shown.empty());
        EXPECT_FALSE(ui.progressOpen);
    }
}

// Walks one controller through a series of uploads, each starting from the tree and the queue the
// one before left behind. The answer to the question picks the names: Yes sends them in lower
// case, No as they are, Cancel sends nothing.
TEST_F(TransferTest, UploadConvertsNamesInQueueOrderAndAddsNoSecondItem) {
    fs::create_directories(root + "/site");
    writeFile(root + "/site/keep.htm", "k");
    writeFile(local + "/Index.HTM", "<html>");
    writeFile(local + "/Logo.GIF", "GIF89a");
    TransferController& c = open();
    ui.files = {local + "/Index.HTM", local + "/Logo.GIF"};
    c.addFiles();
    EXPECT_EQ(c.localFolder(), local + "/");
    ASSERT_EQ(c.queue().size(), 2u);
    // The index stays good for the whole test, because new items are inserted behind the folder's
    // own item and never in front of it.
    const int site = find(c, "site");
    ui.replies = {Reply::Yes};
    c.upload(site);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, texts::uploadQuestion(2, "/site"));
    EXPECT_EQ(ui.shown[0].buttons, Buttons::YesNoCancel);
    EXPECT_TRUE(c.queue().empty());
    // The uploaded files go right behind their folder in queue order, ahead of keep.htm which was
    // there before. The order is compared exactly, without sorting, for that reason.
    EXPECT_EQ(shape(c), (std::vector<std::string>{"0:site", "1:index.htm", "1:logo.gif", "1:keep.htm"}));
    EXPECT_EQ(readFile(root + "/site/index.htm"), "<html>");
    EXPECT_EQ(readFile(root + "/site/logo.gif"), "GIF89a");

    // Again, into a selected file's folder, without conversion: a known name adds no item.
    ui.files = {local + "/Logo.GIF"};
    c.addFiles();
    ui.replies = {Reply::Yes};
    // The selected item is a file, so the upload goes to the folder that holds it, /site. Yes
    // turns Logo.GIF into logo.gif, which the tree already has, so the shape stays at four items.
    c.upload(find(c, "keep.htm"));
    EXPECT_EQ(shape(c).size(), 4u);

    // An empty queue still asks, for 0 files, and says nothing afterwards.
    ui.shown.clear();
    ui.replies = {Reply::No};
    c.upload(site);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, texts::uploadQuestion(0, "/site"));

    // Cancel sends nothing and says so; a file that cannot be read stays queued.
    ui.files = {local + "/Index.HTM"};
    c.addFiles();
    ui.shown.clear();
    // The first answer is for the question, the second closes the message that follows it. Each
    // scripted dialog takes one reply, so the length of this list has to match the dialogs
    // expected.
    ui.replies = {Reply::Cancel, Reply::Ok};
    c.upload(site);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text, texts::someNotUploaded);
    // The file is still queued after the Cancel above, so removing it locally makes the next
    // upload fail on reading. The queue must then still hold that one entry.
    fs::remove(local + "/Index.HTM");
    ui.replies = {Reply::No, Reply::Ok};
    c.upload(site);
    EXPECT_EQ(c.queue().size(), 1u);

    ui.shown.clear();
    c.resetQueue();
    ui.replies = {Reply::Ok};
    // An index of -1 means nothing is selected. The upload then stops at the request for a
    // destination and never comes to the question about names.
    c.upload(-1);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, texts::selectDestination);
}

// Each row checks folder d and only one of its two files, which makes the controller ask about the
// folder first. Yes takes in the unchecked file, No narrows the delete to the checked file, and
// Cancel ends it there. The list of what goes is then a second question that can still stop
// everything.
TEST_F(TransferTest, DeleteAsksAboutAPartlyCheckedFolderAndShowsWhatGoes) {
    const struct {
        const char* what;
        std::deque<Reply> answers;
        bool wholeFolder;               // the list shows the folder and both files, else the one checked file
        std::vector<std::string> left;  // on the server, under d
        bool folderGone;
    } rows[] = {
        {"Yes checks the other file; files go before the folder", {Reply::Yes, Reply::Yes}, true, {}, true},
        {"No keeps the folder and deletes the checked file", {Reply::No, Reply::Yes}, false, {"f2.txt"}, false},
        {"No to the list deletes nothing", {Reply::Yes, Reply::No}, true, {"f1.txt", "f2.txt"}, false},
        {"Cancel deletes nothing and shows no list", {Reply::Cancel}, false, {"f1.txt", "f2.txt"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from the same files, because an earlier row may have deleted some of
        // them. The writes below make the missing folders again.
        fs::remove_all(root);
        writeFile(root + "/d/f1.txt", "1");
        writeFile(root + "/d/f2.txt", "2");
        writeFile(root + "/other.txt", "o");
        ui.shown.clear();
        TransferController& c = open();
        // Taken before the delete, while the items are still in the tree, and in the tree's own
        // order, since the question lists the paths in the order the server gave them.
        const std::vector<std::string> wholeFolder = subtreePaths(c, "d");
        check("d");
        check("f1.txt");
        ui.replies = row.answers;
        c.deleteChecked();
        // One dialog for each reply: two where the list is shown, one where Cancel ends it. Being
        // fatal, the check also guards the indexing of shown below.
        ASSERT_EQ(ui.shown.size(), row.answers.size());
        EXPECT_EQ(ui.shown[0].text, texts::deleteFolderQuestion("/d"));
        EXPECT_EQ(ui.shown[0].icon, Icon::Error);
        if (row.answers.size() == 2) {
            // The numbers are files, then folders: 2 and 1 when the whole folder goes, 1 and 0
            // when only f1.txt does.
            EXPECT_EQ(ui.shown[1].text, row.wholeFolder ? texts::deleteQuestion(2, 1, wholeFolder)
                                                        : texts::deleteQuestion(1, 0, {"/d/f1.txt"}));
            EXPECT_EQ(ui.shown[1].icon, Icon::Question);
            EXPECT_EQ(ui.shown[1].buttons, Buttons::YesNo);
        }
        EXPECT_EQ(fs::exists(root + "/d"), !row.folderGone);
        if (!row.folderGone) EXPECT_EQ(listFolder(root + "/d"), row.left);
        EXPECT_EQ(find(c, "other.txt") >= 0, true);
        // other.txt always counts as one. With the folder gone the tree holds 1 item; after No to
        // the folder it holds other.txt, d and f2.txt, so 3; when nothing was deleted it holds 1 +
        // 1 + 2 = 4.
        EXPECT_EQ(c.tree().size(), 1 + (row.folderGone ? 0 : 1 + row.left.size()));
    }

    // A file the server refuses to delete is reported and stays in the tree.
    writeFile(root + "/x.txt", "x");
    TransferController& c = open();
    // The file goes from the disk after the scan, so the tree still has it but the server must
    // refuse to delete it.
    fs::remove(root + "/x.txt");
    check("x.txt");
    ui.shown.clear();
    ui.replies = {Reply::Yes, Reply::Ok};
    c.deleteChecked();
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text, texts::deleteQuestion(1, 0, {"/x.txt"}));
    EXPECT_EQ(ui.shown[1].text, texts::cannotDeleteFile("x.txt", "/"));
    EXPECT_GE(find(c, "x.txt"), 0);

    // Nothing checked: nothing to ask.
    c.uncheckAll();
    ui.shown.clear();
    c.deleteChecked();
    EXPECT_TRUE(ui.shown.empty());
}

// Guards against a failed download leaving its item checked: the next delete works on every
// checked item and would then take in a file the user did not mean.
TEST_F(TransferTest, AFailedDownloadLeavesNothingArmedForTheNextDelete) {
    writeFile(root + "/gone.htm", "G");
    writeFile(root + "/keep.htm", "K");
    for (int i = 0; i < 12; ++i) writeFile(root + "/deep/more/f" + std::to_string(i) + ".htm", "F");
    TransferController& c = open();
    // It goes from the server after the scan: its download fails.
    fs::remove(root + "/gone.htm");
    check("gone.htm");
    ui.folder = local;
    // One reply for the message about the single file, one for the summary at the end.
    ui.replies = {Reply::Ok, Reply::Ok};
    c.download();
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text, texts::transferFailed + local + "/gone.htm");
    EXPECT_EQ(ui.shown[1].text, texts::someNotDownloaded);
    // This reference points into the tree, so it is used up here, before the delete below takes
    // items out.
    const TreeItem& failed = c.tree()[find(c, "gone.htm")];
    EXPECT_FALSE(failed.checked);
    EXPECT_TRUE(failed.failed);

    // Delete meant for one file touches that one only, and a list of more
    // than ten names shows the first ten and how many more there are.
    check("keep.htm");
    ui.shown.clear();
    ui.replies = {Reply::Yes};
    c.deleteChecked();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, texts::deleteQuestion(1, 0, {"/keep.htm"}));
    EXPECT_FALSE(exists(root + "/keep.htm"));
    // All twelve file names are different from each other and from the rest of the tree, so
    // finding them by name alone is enough.
    for (int i = 0; i < 12; ++i) check("f" + std::to_string(i) + ".htm");
    ui.shown.clear();
    ui.replies = {Reply::No};
    c.deleteChecked();
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& list = ui.shown[0].text;
    // rfind with position 0 tests whether the text starts with this. The expected text stops after
    // "f" because the server decides which of the twelve files comes first.
    EXPECT_EQ(list.rfind("You have selected to delete 12 files:\n/deep/more/f", 0), 0u) << list;
    // Twelve files with ten shown leaves 2 more.
    EXPECT_NE(list.find("\n... and 2 more\nAre you sure you want to delete them?\n\nYes - Delete them\nNo - Do not "
                        "delete anything"),
              std::string::npos)
        << list;
    EXPECT_EQ(listFolder(root + "/deep/more").size(), 12u);
}

// The rows build on one another: each expected tree holds the folders made by the rows before it,
// so their order cannot be changed. The path typed in decides the place. A path below the selected
// folder goes inside it, one in the same parent goes beside the selected item.
TEST_F(TransferTest, AddDirPlacesTheNewFolderBesideOrInside) {
    writeFile(root + "/a/in a.txt", "1");
    writeFile(root + "/b.txt", "2");
    TransferController& c = open(PyFtpOptions{true});
    ASSERT_EQ(shape(c), (std::vector<std::string>{"0:a", "1:in a.txt", "0:b.txt"}));
    const struct {
        const char* what;
        const char* on;
        // No value stands for the user closing the input box without an answer.
        std::optional<std::string> answer;
        // What the box offers at first: the folder's own path with a slash when a folder is
        // selected, the parent's path when a file is.
        const char* preset;
        // Null where no message may appear. Only then is the queue of replies left alone and shown
        // expected to be empty.
        const char* message;
        std::vector<std::string> tree;
    } rows[] = {
        {"inside a folder", "a", "/a/new", "/a/", nullptr, {"0:a", "1:new", "1:in a.txt", "0:b.txt"}},
        {"beside a folder goes after its contents",
         "a",
         "/side",
         "/a/",
         nullptr,
         {"0:a", "1:new", "1:in a.txt", "0:side", "0:b.txt"}},
        {"beside a file",
         "b.txt",
         "/z dir",
         "/",
         nullptr,
         {"0:a", "1:new", "1:in a.txt", "0:side", "0:b.txt", "0:z dir"}},
        {"inside a file",
         "b.txt",
         "/b.txt/x",
         "/",
         texts::invalidDirectory,
         {"0:a", "1:new", "1:in a.txt", "0:side", "0:b.txt", "0:z dir"}},
        {"another path does nothing",
         "b.txt",
         "/elsewhere/x",
         "/",
         nullptr,
         {"0:a", "1:new", "1:in a.txt", "0:side", "0:b.txt", "0:z dir"}},
        {"an existing folder",
         "a",
         "/a/new",
         "/a/",
         texts::cannotCreateDirectory,
         {"0:a", "1:new", "1:in a.txt", "0:side", "0:b.txt", "0:z dir"}},
        {"cancel", "a", std::nullopt, "/a/", nullptr, {"0:a", "1:new", "1:in a.txt", "0:side", "0:b.txt", "0:z dir"}},
        {"a backslash belongs to the name",
         "b.txt",
         "/back\\slash",
         "/",
         nullptr,
         {"0:a", "1:new", "1:in a.txt", "0:side", "0:b.txt", "0:back\\slash", "0:z dir"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ui.shown.clear();
        ui.presets.clear();
        ui.inputs = {row.answer};
        if (row.message) ui.replies = {Reply::Ok};
        c.addFolder(find(c, row.on));
        ASSERT_EQ(ui.presets.size(), 1u);
        EXPECT_EQ(ui.presets[0], row.preset);
        EXPECT_EQ(ui.asked[0].text, texts::confirmDirectory);
        if (row.message) {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text, row.message);
            EXPECT_EQ(ui.shown[0].title, texts::managerError);
        } else {
            EXPECT_TRUE(ui.shown.empty());
        }
        // The order is compared as it stands, since the place of the new item is the point. Beside
        // folder a, "0:side" lands after the contents of a; beside b.txt, "0:back\slash" lands
        // right behind the file and so ahead of "0:z dir" made earlier.
        EXPECT_EQ(shape(c), row.tree);
    }
    EXPECT_TRUE(fs::is_directory(root + "/a/new"));
    EXPECT_TRUE(fs::is_directory(root + "/side"));
    EXPECT_TRUE(fs::is_directory(root + "/z dir"));
    // On Linux a backslash is an ordinary character in a file name, so there must be one folder
    // with this name and not a folder "back" with something in it.
    EXPECT_TRUE(fs::is_directory(root + "/back\\slash"));
    EXPECT_EQ(c.tree()[find(c, "new")].entry.folder, RemoteFolder{"a"});
}

// After a folder is renamed, the items inside it still carry the path they were scanned with
// unless the rename updates them. The view and download steps below use those paths, so both would
// go to /img, which no longer exists.
TEST_F(TransferTest, RenameAndViewAndDownloadAfterARenamedFolder) {
    writeFile(root + "/img/a.htm", "A");
    writeFile(root + "/top.htm", "T");
    TransferController& c = open();
    ui.inputs = {std::string("pictures")};
    c.rename(find(c, "img"));
    EXPECT_EQ(ui.presets.back(), "img");
    EXPECT_TRUE(fs::exists(root + "/pictures/a.htm"));
    // The items inside follow the new folder name.
    EXPECT_EQ(c.tree()[find(c, "a.htm")].entry.folder, RemoteFolder{"pictures"});

    // There is no folder "gone" on the server, so the rename is refused there and the message
    // repeats the name that was typed.
    ui.inputs = {std::string("gone/x")};
    ui.replies = {Reply::Ok};
    c.rename(find(c, "top.htm"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, std::string(texts::cannotRename) + "gone/x");

    c.view(find(c, "a.htm"));
    c.view(find(c, "top.htm"));
    c.view(find(c, "pictures"));  // a folder opens nothing
    EXPECT_EQ(ui.opened,
              (std::vector<std::string>{"http://site.example/pictures/a.htm", "http://site.example/top.htm"}));

    check("pictures");
    check("a.htm");
    check("top.htm");
    ui.folder = local;
    c.download();
    // Files land directly in the chosen folder: /pictures/a.htm becomes a.htm, without a pictures
    // folder around it.
    EXPECT_EQ(readFile(local + "/a.htm"), "A");
    EXPECT_EQ(readFile(local + "/top.htm"), "T");
    for (const auto& item : c.tree()) EXPECT_FALSE(item.checked) << item.entry.name;
    // The one message still there is the failed rename from above, as shown was not cleared since.
    EXPECT_EQ(ui.shown.size(), 1u) << "no message after a complete download";

    c.selectTreeItem(find(c, "a.htm"));
    EXPECT_EQ(ui.path, "/pictures");
}

// The controller looks for the new name among the items of the same folder before it renames. A
// file there may be replaced after a question, while a clash between a file and a folder is
// refused outright. The rows share one server, and the one that replaces a file comes last because
// it uses up a.htm.
TEST_F(TransferTest, RenameOntoANameTheFolderHoldsAsksOrRefuses) {
    writeFile(root + "/a.htm", "A");
    writeFile(root + "/b.htm", "B");
    writeFile(root + "/dir/in.htm", "I");
    writeFile(root + "/other/x.htm", "X");
    TransferController& c = open();
    const struct {
        const char* what;
        const char* from;
        const char* to;
        // No value means the rename has to go through without a dialog.
        std::optional<Shown> shown;
        std::deque<Reply> replies;
        // Lists files that must exist with these contents, not everything on the server; that
        // a.htm is gone after the last row is checked separately below.
        std::map<std::string, std::string> files;  // on the server afterwards
    } rows[] = {
        {"No keeps both files",
         "a.htm",
         "b.htm",
         Shown{texts::manager, texts::renameReplaceQuestion("b.htm", "/"), Icon::Question, Buttons::YesNo},
         {Reply::No},
         {{"a.htm", "A"}, {"b.htm", "B"}}},
        {"a file may not take a folder's name",
         "a.htm",
         "dir",
         Shown{texts::managerError, texts::nameInUse("dir", "/", true), Icon::Error, Buttons::Ok},
         {Reply::Ok},
         {{"a.htm", "A"}, {"b.htm", "B"}}},
        {"nor a folder a file's",
         "dir",
         "b.htm",
         Shown{texts::managerError, texts::nameInUse("b.htm", "/", false), Icon::Error, Buttons::Ok},
         {Reply::Ok},
         {{"a.htm", "A"}, {"b.htm", "B"}, {"dir/in.htm", "I"}}},
        {"the same name in another folder is no matter", "x.htm", "b.htm", std::nullopt, {}, {{"other/b.htm", "X"}}},
        {"Yes replaces the file, which leaves the tree",
         "a.htm",
         "b.htm",
         Shown{texts::manager, texts::renameReplaceQuestion("b.htm", "/"), Icon::Question, Buttons::YesNo},
         {Reply::Yes},
         {{"b.htm", "A"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ui.shown.clear();
        ui.inputs = {std::string(row.to)};
        ui.replies = row.replies;
        c.rename(find(c, row.from));
        if (row.shown) {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].title, row.shown->title);
            EXPECT_EQ(ui.shown[0].text, row.shown->text);
            EXPECT_EQ(ui.shown[0].icon, row.shown->icon);
            EXPECT_EQ(ui.shown[0].buttons, row.shown->buttons);
        } else {
            EXPECT_TRUE(ui.shown.empty());
        }
        for (const auto& [name, bytes] : row.files) EXPECT_EQ(readFile(root + "/" + name), bytes) << name;
    }
    EXPECT_FALSE(exists(root + "/a.htm"));
    // One item for the one file left. (The listing order is the server's.)
    std::vector<std::string> got = shape(c);
    std::sort(got.begin(), got.end());
    // "0:b.htm" appears once: it is the renamed a.htm, and the item of the replaced file is gone.
    // "1:b.htm" is the former x.htm in folder other.
    EXPECT_EQ(got, (std::vector<std::string>{"0:b.htm", "0:dir", "0:other", "1:b.htm", "1:in.htm"}));
}

// Existing local files are handled in two ways. With several of them one question covers all
// before anything is fetched, and No leads to a question for each. With a single one the question
// comes only when the download reaches that file, so files ahead of it have already arrived.
TEST_F(TransferTest, ADownloadReplacesALocalFileOnlyWhenTheUserSaysSo) {
    writeFile(root + "/page.htm", "new page");
    writeFile(root + "/img.gif", "new image");
    writeFile(root + "/fresh.htm", "fresh");
    writeFile(root + "/a/index.htm", "A");
    writeFile(root + "/b/index.htm", "B");
    TransferController& c = open();
    const std::string to = local + "/";
    // The two files that are there locally already, in the server's listing order.
    const bool pageFirst = find(c, "page.htm") < find(c, "img.gif");
    const std::string first = pageFirst ? "page.htm" : "img.gif", second = pageFirst ? "img.gif" : "page.htm";
    const std::map<std::string, std::string> fresh = {{"page.htm", "new page"}, {"img.gif", "new image"}};
    const Shown both{texts::manager, texts::replaceLocalFilesQuestion(2, to, {first, second}), Icon::Question,
                     Buttons::YesNoCancel};
    const bool freshFirst = find(c, "fresh.htm") < find(c, "page.htm");
    // Both files would become index.htm in the same local folder. The message names them in tree
    // order, hence the swap when b was listed before a.
    std::vector<std::string> sameName{"/a/index.htm", "/b/index.htm"};
    if (find(c, "b") < find(c, "a")) std::swap(sameName[0], sameName[1]);
    std::map<std::string, std::string> afterStop{{"page.htm", "old"}, {"img.gif", "old"}};
    // If fresh.htm is listed before page.htm it is downloaded before the question comes up, and
    // Cancel does not take it back. Otherwise the download stops before reaching it.
    if (freshFirst) afterStop["fresh.htm"] = "fresh";
    auto one = [&](const std::string& name) {
        return Shown{texts::manager, texts::replaceLocalFileQuestion(to + name), Icon::Question, Buttons::YesNoCancel};
    };
    const struct {
        const char* what;
        std::vector<std::string> checked;
        std::vector<Shown> asked;
        std::deque<Reply> replies;
        // The complete contents expected: the names are compared with the folder's listing as
        // well, so one extra file fails the row.
        std::map<std::string, std::string> files;  // the local folder afterwards
    } rows[] = {
        {"Yes replaces all of them",
         {"page.htm", "img.gif", "fresh.htm"},
         {both},
         {Reply::Yes},
         {{"page.htm", "new page"}, {"img.gif", "new image"}, {"fresh.htm", "fresh"}}},
        {"No asks for each: Yes for one, No for the other",
         {"page.htm", "img.gif", "fresh.htm"},
         {both, one(first), one(second)},
         {Reply::No, Reply::Yes, Reply::No},
         {{first, fresh.at(first)}, {second, "old"}, {"fresh.htm", "fresh"}}},
        {"Cancel downloads nothing",
         {"page.htm", "img.gif", "fresh.htm"},
         {both},
         {Reply::Cancel},
         {{"page.htm", "old"}, {"img.gif", "old"}}},
        {"one file there already is asked about alone; Cancel stops there",
         {"page.htm", "fresh.htm"},
         {one("page.htm")},
         {Reply::Cancel},
         afterStop},
        {"two checked files of one name download nothing",
         {"a", "b"},
         {{texts::manager, texts::sameLocalName(to, sameName), Icon::Error, Buttons::Ok}},
         {Reply::Ok},
         {{"page.htm", "old"}, {"img.gif", "old"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(local);
        writeFile(local + "/page.htm", "old");
        writeFile(local + "/img.gif", "old");
        // Rows that end in Cancel or a refusal may leave items checked, and these would be added
        // to the next row's download.
        c.uncheckAll();
        for (const auto& name : row.checked) {
            check(name);
            // A checked folder's files are checked with it.
            if (name == "a" || name == "b") c.setChecked(static_cast<std::size_t>(find(c, name) + 1), true);
        }
        ui.shown.clear();
        ui.replies = row.replies;
        ui.folder = local;
        c.download();
        ASSERT_EQ(ui.shown.size(), row.asked.size());
        for (std::size_t i = 0; i < row.asked.size(); ++i) {
            EXPECT_EQ(ui.shown[i].title, row.asked[i].title);
            EXPECT_EQ(ui.shown[i].text, row.asked[i].text);
            EXPECT_EQ(ui.shown[i].icon, row.asked[i].icon);
            EXPECT_EQ(ui.shown[i].buttons, row.asked[i].buttons);
        }
        std::vector<std::string> names;
        for (const auto& [name, bytes] : row.files) {
            names.push_back(name);
            EXPECT_EQ(readFile(local + "/" + name), bytes) << name;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(listFolder(local), names);
    }
}

TEST_F(TransferTest, AbortedDownloadKeepsTheLocalFileAndStopsTheLoop) {
    // The files have to be there before open() in the next line, which starts the server and
    // scans.
    writeAbortFiles(root, local);
    expectAbortKeepsTheLocalFile(open(), ui, local);
}

// The server offers names that would lead out of the chosen folder if they were joined to its
// path. Everything is checked, so each name comes up for download, and the refused ones lead to
// one summary message in place of one each.
TEST_F(TransferTest, HostileNamesAreRefusedOnDownload) {
    HostileServer hostile("names");
    SelectedAccount account{"me", "x", "127.0.0.1:" + std::to_string(hostile.port()), "pw", ""};
    TransferController c(ui, account, ini, tmp.path(), curlSessions());
    ASSERT_TRUE(c.connect());
    c.scan();
    // "../up" is a folder by its listing but is never entered.
    for (const auto& item : c.tree()) EXPECT_EQ(item.level, 0) << item.entry.name;
    for (std::size_t i = 0; i < c.tree().size(); ++i) c.setChecked(i, true);
    ui.folder = local;
    ui.replies = {Reply::Ok};
    c.download();
    ASSERT_EQ(ui.shown.size(), 1u) << ui.shown[0].text;
    EXPECT_EQ(ui.shown[0].text, texts::someNotDownloaded);
    // Only the harmless names arrived, and nothing outside the chosen folder.
    EXPECT_EQ(listFolder(local), std::vector<std::string>{"ok.txt"});
    // Looks one level above the chosen folder, where a name starting with "../" would have put its
    // file.
    EXPECT_EQ(listFolder(tmp.path()), (std::vector<std::string>{"local", "root"}));
}

// The tree must stay usable however the scan ends: by the depth limit, by the user closing the
// window, or by a lost listing. Each row gives the fewest and the most items allowed, since some
// endings depend on timing.
TEST_F(TransferTest, ScanOfAHostileTreeEndsAndCanBeStopped) {
    using std::chrono::milliseconds;
    const struct {
        const char* what;
        const char* mode;
        // Zero means never. In the row with 5, the first four listings have each found one folder
        // "a" when the fifth is stopped, so four items stay.
        int closeAtWait;  // the progress window is closed while this listing runs (the first is the top folder's)
        int closeAtPump;  // or when the scan lets events through for this time
        std::size_t atLeast, atMost;
    } rows[] = {
        {"a folder \"a\" in every folder: the depth limit ends it", "loop", 0, 0, TransferController::maxDepth - 1,
         TransferController::maxDepth},
        {"stopped while listing the fourth folder: the four found stay", "loop", 5, 0, 4, 4},
        // (The first chance comes after the first or the second listing, as the clock goes.)
        {"stopped between two listings: what was found stays", "loop", 0, 2, 2, 3},
        {"stopped while listing the top folder: nothing", "many", 1, 0, 0, 0},
        {"100,000 entries in one folder", "many", 0, 0, 100000, 100000},
        {"a listing that drops leaves the tree empty", "drop-listing", 0, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        HostileServer hostile(row.mode);
        SelectedAccount account{"me", "x", "127.0.0.1:" + std::to_string(hostile.port()), "pw", ""};
        TransferController c(ui, account, ini, tmp.path(), curlSessions());
        ASSERT_TRUE(c.connect());
        // Set after connect(), so that only what happens during the scan is counted and the window
        // is not closed while still connecting.
        ui.waits = 0;
        ui.closeAtWait = row.closeAtWait;
        ui.pumps = 0;
        ui.closeAtPump = row.closeAtPump;
        // Events go through at most every 20 ms: slow listings let them through between any two.
        ui.waitAtLeast = milliseconds(row.closeAtPump ? 25 : 0);
        c.scan();
        // Cleared so that the connect() of the next row runs without the window being closed on
        // it.
        ui.closeAtWait = ui.closeAtPump = 0;
        ui.waitAtLeast = milliseconds(0);
        EXPECT_GE(c.tree().size(), row.atLeast);
        EXPECT_LE(c.tree().size(), row.atMost);
        EXPECT_FALSE(ui.progressOpen);
        // Going down the tree a level may rise by one step only, though it may fall by several. A
        // jump of two would mean an item whose folder is missing, which a stopped scan must not
        // leave behind.
        for (std::size_t i = 1; i < c.tree().size(); ++i) EXPECT_LE(c.tree()[i].level, c.tree()[i - 1].level + 1);
    }
}

// "-" in the account stands for an empty password, so it has to get into a server whose password
// really is empty. Sent literally it would not match.
TEST_F(TransferTest, ConnectionMessagesAndTheDashPassword) {
    // "-" logs in with an empty password.
    {
        PyFtpOptions options;
        options.password = "";
        server = std::make_unique<PyFtpServer>(root, options);
        SelectedAccount account{"me", PyFtpServer::user, server->link(), "-", ""};
        TransferController c(ui, account, ini, tmp.path(), curlSessions());
        EXPECT_TRUE(c.connect());
    }
    // A port without a server, an address that is not FTP and an empty link all end in the same
    // single message.
    for (const std::string link : {std::string("127.0.0.1:1"), std::string("http://nowhere/"), std::string("")}) {
        ui.shown.clear();
        ui.replies = {Reply::Ok};
        SelectedAccount account{"me", "x", link, "pw", ""};
        TransferController c(ui, account, ini, tmp.path(), curlSessions());
        EXPECT_FALSE(c.connect());
        ASSERT_EQ(ui.shown.size(), 1u) << link;
        EXPECT_EQ(ui.shown[0].text, texts::noConnection);
        EXPECT_EQ(ui.shown[0].icon, Icon::Error);
    }
}

// The server never finishes the login, so waiting for the session would hold up the window.
// Closing the window has to hand the running attempt over to be retired and return at once, with
// no message, since the user ended it.
TEST_F(TransferTest, ConnectingShowsAndClosingItsWindowEndsItWithoutAWord) {
    HostileServer stalled("stall-login");
    const SelectedAccount account{"me", "x", "127.0.0.1:" + std::to_string(stalled.port()), "pw", ""};
    ui.closeWhenConnecting = true;
    TransferController c(ui, account, ini, tmp.path(), curlSessions());
    EXPECT_FALSE(c.connect());
    EXPECT_EQ(ui.activities, std::vector<std::string>{texts::connecting});
    EXPECT_FALSE(ui.progressOpen);
    EXPECT_TRUE(ui.shown.empty()) << "nothing is said once cancelled";
    EXPECT_EQ(ui.retired, 1) << "the attempt ends without being waited for";
}

// Every connect() here uses a new controller, so what is remembered can only come from the ini
// file. The steps go from refusing to trusting, then to connecting without a question, and last to
// a stored fingerprint that no longer fits.
TEST_F(TransferTest, AnUnverifiedCertificateIsAskedAboutOnceAndRemembered) {
    const std::string pem = makeSelfSignedCertificate(tmp.path(), "server");
    const std::string fingerprint = opensslFingerprint(pem);
    HostileServer tls("tls", pem);
    const std::string hostPort = "127.0.0.1:" + std::to_string(tls.port());
    SelectedAccount account{"me", "x", hostPort, "pw", ""};

    // No to the certificate, then Ok to the message that there is no connection. A refusal must
    // store nothing, or the next attempt would not ask.
    ui.replies = {Reply::No, Reply::Ok};
    EXPECT_FALSE(TransferController(ui, account, ini, tmp.path(), curlSessions()).connect());
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text, texts::trustCertificate(hostPort, fingerprint));
    EXPECT_EQ(ui.shown[1].text, texts::noConnection);
    EXPECT_EQ(common::ini::readIniFile(ini).value("FTPCertificates", hostPort), std::nullopt);

    ui.shown.clear();
    ui.replies = {Reply::Yes};
    EXPECT_TRUE(TransferController(ui, account, ini, tmp.path(), curlSessions()).connect());
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(common::ini::readIniFile(ini).value("FTPCertificates", hostPort), fingerprint);

    ui.shown.clear();
    EXPECT_TRUE(TransferController(ui, account, ini, tmp.path(), curlSessions()).connect());
    EXPECT_TRUE(ui.shown.empty()) << "a remembered certificate is not asked about again";

    // Swaps the stored fingerprint for that of another certificate. To the controller this looks
    // as if the server had changed its certificate, without a second server being needed.
    common::ini::writeIniText(ini, "FTPCertificates", hostPort,
                              opensslFingerprint(makeSelfSignedCertificate(tmp.path(), "o")));
    ui.replies = {Reply::Ok};
    EXPECT_FALSE(TransferController(ui, account, ini, tmp.path(), curlSessions()).connect());
    // A changed certificate only gets a message, with no question that could accept it. The text
    // carries the fingerprint the server shows now.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, texts::certificateChanged(hostPort, fingerprint));
    EXPECT_NE(ui.shown[0].text.find(hostPort), std::string::npos);
}

// Connects once with TLS where the row asks for trust, then brings the server back on the same
// host and port without it. The connection has to end before USER is sent, because from then on
// the name and password would travel in the clear.
TEST_F(TransferTest, AServerThatMustEncryptAndNoLongerDoesIsRefusedBeforeTheLogin) {
    if (const std::string why = VsftpdServer::unavailable(); !why.empty()) GTEST_SKIP() << why;
    const std::string pem = makeSelfSignedCertificate(tmp.path(), "server");
    const struct {
        const char* what;
        VsftpdOptions::Tls tls;
        bool trust;  // the certificate is trusted first
    } rows[] = {
        {"a remembered certificate", VsftpdOptions::Tls::Explicit, true},
        {"an ftps:// link trusted before", VsftpdOptions::Tls::Implicit, true},
        {"an ftps:// link never trusted", VsftpdOptions::Tls::Implicit, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        VsftpdServer server(root, {row.tls, pem});
        const SelectedAccount account{"me", server.user(), server.link(), VsftpdServer::password, ""};
        if (row.trust) {
            ui.shown.clear();
            ui.replies = {Reply::Yes};
            EXPECT_TRUE(TransferController(ui, account, ini, tmp.path(), curlSessions()).connect());
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text, texts::trustCertificate(server.hostPort(), opensslFingerprint(pem)));
        }
        // The same host and port, now without TLS.
        server.restart({});
        // The log goes on growing across the restart, so its length here marks where the second
        // connection starts. The commands after it are cut out with substr below, as the login of
        // the first connection would otherwise be found.
        const std::string before = server.commands();
        ui.shown.clear();
        ui.replies = {Reply::Ok};
        EXPECT_FALSE(TransferController(ui, account, ini, tmp.path(), curlSessions()).connect());
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].title, texts::manager);
        EXPECT_EQ(ui.shown[0].text,
                  texts::encryptionMissing(server.hostPort(), row.trust ? texts::EncryptionPromise::TrustedCertificate
                                                                        : texts::EncryptionPromise::Link));
        EXPECT_EQ(ui.shown[0].icon, Icon::Error);
        const std::string sent = server.commands().substr(before.size());
        EXPECT_EQ(sent.find("USER"), std::string::npos) << sent;
        EXPECT_EQ(sent.find("PASS"), std::string::npos) << sent;
    }
}

// A certificate signed by a trusted authority asks nothing, so the encrypted
// login itself is what is remembered: a later answer without TLS from the
// same host and port (the server's, or one in between that strips the offer)
// is refused before the password goes out. A server that never encrypted
// stays usable without TLS.
TEST_F(TransferTest, AServerThatEncryptedWithAVerifiedCertificateMustGoOnEncrypting) {
    if (const std::string why = VsftpdServer::unavailable(); !why.empty()) GTEST_SKIP() << why;
    const SignedCertificate certificate = makeAuthoritySignedCertificate(tmp.path(), "server");
    // OpenSSL takes its trusted authorities from the file this variable names, so the test's own
    // authority counts as trusted. The object has to live until the last connection of the test,
    // which is why it stands at the top and not inside the loop.
    const ScopedEnv authorities("SSL_CERT_FILE", certificate.authority.c_str());

    PyFtpServer plain(root);
    const SelectedAccount plainAccount{"me", PyFtpServer::user, plain.link(), PyFtpServer::password, ""};
    // The second round shows that the first plain login did not leave a note that would make the
    // server count as one that must encrypt.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("a server without TLS, connection " + std::to_string(round + 1));
        EXPECT_TRUE(TransferController(ui, plainAccount, ini, tmp.path(), curlSessions()).connect());
        EXPECT_TRUE(ui.shown.empty());
    }
    EXPECT_EQ(common::ini::readIniFile(ini).value("FTPEncrypted", plain.link()), std::nullopt);

    const struct {
        const char* what;
        VsftpdOptions::Tls tls;
    } rows[] = {
        {"explicit TLS", VsftpdOptions::Tls::Explicit},
        {"an ftps:// link", VsftpdOptions::Tls::Implicit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        VsftpdServer server(root, {row.tls, certificate.pem});
        const SelectedAccount account{"me", server.user(), server.link(), VsftpdServer::password, ""};
        ui.shown.clear();
        EXPECT_TRUE(TransferController(ui, account, ini, tmp.path(), curlSessions()).connect());
        EXPECT_TRUE(ui.shown.empty()) << "a certificate that verifies asks nothing";
        const common::ini::IniDocument remembered = common::ini::readIniFile(ini);
        EXPECT_EQ(remembered.value("FTPEncrypted", server.hostPort()), "1");
        EXPECT_EQ(remembered.value("FTPCertificates", server.hostPort()), std::nullopt)
            << "nothing is pinned: the authority may renew the certificate";

        // The same host and port, now as plain FTP; the account keeps its link
        // without ftps://, as a man in the middle would see it.
        server.restart({});
        // The link no longer asks for TLS and no certificate is stored, so the note under
        // FTPEncrypted is the only thing left that can stop this login. That is why the expected
        // reason is EarlierLogin.
        const SelectedAccount downgraded{"me", server.user(), server.hostPort(), VsftpdServer::password, ""};
        const std::string before = server.commands();
        ui.shown.clear();
        ui.replies = {Reply::Ok};
        EXPECT_FALSE(TransferController(ui, downgraded, ini, tmp.path(), curlSessions()).connect());
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].title, texts::manager);
        EXPECT_EQ(ui.shown[0].text,
                  texts::encryptionMissing(server.hostPort(), texts::EncryptionPromise::EarlierLogin));
        EXPECT_EQ(ui.shown[0].icon, Icon::Error);
        EXPECT_EQ(ui.shown[0].buttons, Buttons::Ok);
        const std::string sent = server.commands().substr(before.size());
        EXPECT_EQ(sent.find("USER"), std::string::npos) << sent;
        EXPECT_EQ(sent.find("PASS"), std::string::npos) << sent;
    }
}

// A link counts as a folder when it leads to a folder inside the start folder, and its contents
// are then listed below it. Links out of the start folder, to a folder that contains the link
// itself, to a file or to nothing stay single items of the kind remoteFile.
TEST_F(TransferTest, LinksToFoldersInsideTheStartFolderAreFollowed) {
    if (const std::string why = VsftpdServer::unavailable(); !why.empty()) GTEST_SKIP() << why;
    writeFile(root + "/site/index.htm", "I");
    writeFile(root + "/site/img/logo.gif", "G");
    fs::create_directory_symlink("site", root + "/www");
    fs::create_directory_symlink(root + "/site", root + "/abs");
    fs::create_directory_symlink("..", root + "/site/back");  // the start folder itself
    fs::create_directory_symlink(".", root + "/self");
    fs::create_directory_symlink("/etc", root + "/out");
    fs::create_symlink("site/index.htm", root + "/page.htm");
    fs::create_symlink("nowhere", root + "/dangling");
    writeFile(local + "/new.htm", "N");
    VsftpdServer server(root);
    const SelectedAccount account{"me", server.user(), server.link(), VsftpdServer::password, ""};
    TransferController c(ui, account, ini, tmp.path(), curlSessions());
    ASSERT_TRUE(c.connect());
    c.scan();
    std::vector<std::string> got = shape(c);
    std::sort(got.begin(), got.end());
    const std::vector<std::string> site{"1:back", "1:img", "1:index.htm", "2:logo.gif"};
    std::vector<std::string> expected{"0:abs", "0:dangling", "0:out", "0:page.htm", "0:self", "0:site", "0:www"};
    // The contents of site show three times: under site itself, under www and under abs. With the
    // seven items at the top this makes 7 + 3 * 4 = 19.
    for (int copies = 0; copies < 3; ++copies) expected.insert(expected.end(), site.begin(), site.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    for (const char* name : {"www", "abs"}) {
        const FtpEntry& link = c.tree()[find(c, name)].entry;
        EXPECT_EQ(link.kind, remoteFolder) << name;
        EXPECT_EQ(link.target, childFolder(c.startFolder(), "site")) << name;
    }
    for (const char* name : {"out", "self", "page.htm", "dangling"})
        EXPECT_EQ(c.tree()[find(c, name)].entry.kind, remoteFile) << name;
    EXPECT_EQ(server.commands().find("/etc"), std::string::npos) << "a link is never followed outside";

    // What shows under the link is the folder it points to.
    const int www = find(c, "www");
    int logo = -1;
    // logo.gif is in the tree three times, so a search by name could return another copy. This
    // looks only at the items below www, which end at the next item of level 0.
    for (std::size_t i = static_cast<std::size_t>(www) + 1; i < c.tree().size() && c.tree()[i].level > 0; ++i)
        if (c.tree()[i].entry.name == "logo.gif") logo = static_cast<int>(i);
    ASSERT_GT(logo, www);
    c.setChecked(static_cast<std::size_t>(logo), true);
    ui.folder = local;
    c.download();
    EXPECT_EQ(readFile(local + "/logo.gif"), "G");
    ui.files = {local + "/new.htm"};
    c.addFiles();
    ui.shown.clear();
    ui.replies = {Reply::No};
    c.upload(find(c, "www"));
    ASSERT_EQ(ui.shown.size(), 1u);
    // The question names the folder the link points to, /site, and not /www, so the user sees
    // where the file will really go.
    EXPECT_EQ(ui.shown[0].text, texts::uploadQuestion(1, folderText(c.startFolder()) + "/site"));
    EXPECT_EQ(readFile(root + "/site/new.htm"), "N");
    EXPECT_EQ(c.tree()[find(c, "www") + 1].entry.name, "new.htm");

    // Delete of the link removes the link; the folder stays.
    c.uncheckAll();
    c.setChecked(static_cast<std::size_t>(find(c, "www")), true);
    ui.shown.clear();
    ui.replies = {Reply::Yes};
    c.deleteChecked();
    ASSERT_EQ(ui.shown.size(), 1u);
    // The link counts as one folder and no files, and its contents are neither listed nor asked
    // about, because they belong to site.
    EXPECT_EQ(ui.shown[0].text, texts::deleteQuestion(0, 1, {folderText(c.startFolder()) + "/www"}));
    // symlink_status looks at the link itself. Following it would report on the folder behind it
    // instead.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/www")));
    EXPECT_EQ(readFile(root + "/site/index.htm"), "I");
    EXPECT_EQ(readFile(root + "/site/img/logo.gif"), "G");
}

// Stops the whole server in the middle of an upload, so that no error comes back and only the idle
// limit can end the wait. The partial file left on the server is then removed by a later
// connection, since the stalled one has no means to do it.
TEST_F(TransferTest, AStalledUploadEndsWithinTheLimitAndItsPartialFileGoesLater) {
    if (const std::string why = VsftpdServer::unavailable(); !why.empty()) GTEST_SKIP() << why;
    // 1 GiB, large enough for the upload to be still running when the server is stopped.
    makeBigFile(local + "/big.bin", 1u << 30);
    writeFile(root + "/site/keep.htm", "K");
    VsftpdServer server(root);
    const SelectedAccount account{"me", server.user(), server.link(), VsftpdServer::password, ""};
    constexpr int limit = 5;
    // Takes the settings by value so that the limit can be changed in the copy before the session
    // is made from it.
    SessionFactory sessions = [](SessionSettings s) {
        s.idleTimeoutSeconds = limit;
        return std::make_unique<CurlFtpSession>(s);
    };
    {
        TransferController c(ui, account, ini, tmp.path(), sessions);
        ASSERT_TRUE(c.connect());
        c.scan();
        ui.files = {local + "/big.bin"};
        c.addFiles();
        // The server stops, every session with it, once the upload moves.
        std::uint64_t bytes = 0;
        auto lastMove = std::chrono::steady_clock::now(), end = lastMove;
        // The first bytes moved trigger the pause, and only those, since bytes is no longer 0
        // afterwards. Some more may still move into network buffers once the server has stopped,
        // so lastMove follows each later change as well.
        ui.watch = [&](RemoteSession& session) {
            const auto now = std::chrono::steady_clock::now();
            if (session.bytesMoved() != bytes) {
                if (bytes == 0) server.pause(true);
                bytes = session.bytesMoved();
                lastMove = now;
            }
            end = now;
        };
        // No keeps the file's name, the first Ok closes the message about the file and the second
        // the summary.
        ui.replies = {Reply::No, Reply::Ok, Reply::Ok};
        c.upload(find(c, "site"));
        // The function refers to variables of this block, so it must not stay set when the block
        // ends.
        ui.watch = nullptr;
        // The server has to run again before the next connection, which logs in and deletes the
        // partial file.
        server.pause(false);
        ASSERT_EQ(ui.shown.size(), 3u);
        EXPECT_EQ(ui.shown[1].text, std::string(texts::transferFailed) + "big.bin");
        EXPECT_EQ(ui.shown[2].text, texts::someNotUploaded);
        EXPECT_GT(bytes, 0u);
        // The failure comes with the limit of no byte moving, not with some longer wait of its own.
        EXPECT_LT(end - lastMove, testsupport::generousBound(std::chrono::seconds(limit)));
    }
    // The stopped server kept what it had received under the partial name.
    std::vector<std::string> left;
    for (const auto& name : listFolder(root + "/site"))
        if (isPartialUploadName(name)) left.push_back(name);
    ASSERT_EQ(left.size(), 1u);

    // The next connection to that folder removes it, and the tree never shows it.
    ui.shown.clear();
    TransferController again(ui, account, ini, tmp.path(), sessions);
    ASSERT_TRUE(again.connect());
    again.scan();
    EXPECT_FALSE(exists(root + "/site/" + left[0]));
    for (const auto& item : again.tree()) EXPECT_FALSE(isPartialUploadName(item.entry.name)) << item.entry.name;
}

// A partial file is removed only if the ini file records it for this server and this folder and
// its writer is no longer at work. The form of the name alone is not enough, as such a file may
// belong to a program on another computer.
TEST_F(TransferTest, PartialUploadsLeftBehindGoAtTheNextConnectionToTheirFolder) {
    writeFile(root + "/site/keep.htm", "K");
    const struct {
        const char* what;
        const char* name;
        // The row with getpid() shows that a record with this program's own id counts as left
        // behind although the program runs. Process 1 runs as long as the system does, so it
        // stands for a writer still at work.
        long process;  // the recorded writer; 0: not recorded
        bool removed;
    } rows[] = {
        {"left by a program that has ended", ".orvel-00000000000a.part", 0x7ffffffe, true},
        {"left by this program", ".orvel-00000000000b.part", static_cast<long>(getpid()), true},
        {"being written by a program that runs", ".orvel-00000000000c.part", 1, false},
        {"of our form but never recorded", ".orvel-00000000000d.part", 0, false},
        {"not of our form", ".orvel-x.part", 0, false},
    };
    for (const auto& row : rows) writeFile(root + "/site/" + row.name, "partial");
    server = std::make_unique<PyFtpServer>(root);
    const SelectedAccount account{"me", PyFtpServer::user, server->link(), PyFtpServer::password, ""};
    // Uses the same ini file as the controller below, which finds the records there when it
    // connects.
    PartialUploads record(ini);
    // Has to be the same text the controller builds for this account, the user and the base
    // address joined by "@", or none of the records would match.
    const std::string key = std::string(PyFtpServer::user) + "@" + parseLink(server->link())->baseUrl();
    for (const auto& row : rows)
        if (row.process) record.add({row.process, key, {"site"}, row.name});
    // The same names recorded for another server and another folder stay.
    record.add({0x7ffffffe, "other@ftp://127.0.0.1:1", {"site"}, rows[0].name});
    record.add({0x7ffffffe, key, {"elsewhere"}, rows[0].name});

    TransferController c(ui, account, ini, tmp.path(), curlSessions());
    ASSERT_TRUE(c.connect());
    c.scan();
    for (const auto& row : rows) EXPECT_EQ(exists(root + "/site/" + row.name), !row.removed) << row.what;
    // Partial files of our form never show; others do.
    std::vector<std::string> got = shape(c);
    std::sort(got.begin(), got.end());
    // The files ending in c.part and d.part are still on the server but hidden from the tree. Only
    // the name that does not fit the form is listed like any other file.
    EXPECT_EQ(got, (std::vector<std::string>{"0:site", "1:.orvel-x.part", "1:keep.htm"}));
    // The records of the two removed files are gone. The file of the running process is still on
    // the server, but it does not count as left behind.
    EXPECT_EQ(record.leftIn(key, {"site"}), std::vector<std::string>{});
    EXPECT_EQ(record.leftIn(key, {"elsewhere"}), std::vector<std::string>{rows[0].name});
    EXPECT_EQ(record.leftIn("other@ftp://127.0.0.1:1", {"site"}), std::vector<std::string>{rows[0].name});
}

}  // namespace ftp
