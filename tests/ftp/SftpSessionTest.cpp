// SPDX-License-Identifier: GPL-3.0-or-later
// The background SFTP session against OpenSSH's server on 127.0.0.1.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "SessionSteps.h"
#include "SshTestServer.h"
#include "ftp/CurlSftpSession.h"
#include "support/ChildProcesses.h"

namespace ftp {

using namespace ftptest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Fixture for the tests that drive a CurlSftpSession against a local SshServer. A test fills root,
// which its server serves, builds settings with settingsFor, then starts one begin call at a time
// and collects its outcome with finish before starting the next. Outcomes are checked from three
// sides: the session's result, the files on disk and the server's log.
class SftpSessionTest : public ::testing::Test {
protected:
    // Declared first because the three paths below are initialised from it, and members are
    // initialised in declaration order.
    TempDir tmp;
    std::string root = tmp / "root";
    std::string local = tmp / "local";
    std::string knownHosts = tmp / "known_hosts";
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so a machine that
        // cannot run the server skips these tests instead of failing them.
        if (const std::string why = SshServer::unavailable(); !why.empty()) GTEST_SKIP() << why;
        fs::create_directories(root);
        fs::create_directories(local);
    }
    // Settings for the server's user, its key listed in knownHosts (unless trust is false).
    SessionSettings settingsFor(const SshServer& server, const std::string& password = SshServer::password,
                                bool trust = true) {
        // With trust set, the whole known-hosts file is replaced by a single ed25519 line. With
        // trust false the file is left as it is, which lets a test write its own content and still
        // take the other settings from here.
        if (trust)
            writeFile(knownHosts,
                      "[127.0.0.1]:" + std::to_string(server.port()) + " " + server.hostPublicKey("ed25519") + "\n");
        SessionSettings s;
        s.server = *parseLink(server.link());
        s.user = server.user();
        s.password = password;
        // The first file does not exist, so each session built from these settings also shows that
        // a missing known-hosts file is passed over and the next one is still read.
        s.knownHostsFiles = {tmp / "missing_known_hosts", knownHosts};
        return s;
    }
    // The server's log shows no login attempt of any kind.
    static void expectNoLoginAttempt(const SshServer& server) {
        // The counts cover the server's whole log so far, so this holds only before the first
        // login attempt on that server. For the same reason it cannot be used after a successful
        // connection.
        for (const char* attempt : {"Accepted", "Failed", "Postponed", "authenticating user"})
            EXPECT_EQ(server.countInLog(attempt), 0) << attempt << " in\n" << server.log();
    }
};

}  // namespace

// Walks one server through four states of its key: unknown, accepted by the user, changed and
// revoked. The order matters, because the log counts add up and each later step builds on the
// known-hosts file left by the one before.
TEST_F(SftpSessionTest, TheHostKeyIsCheckedBeforeAnyLogin) {
    SshServer server(root);
    // Kept from before the key renewal, so that the end of the test can tell the old key from the
    // new one.
    const std::string fingerprint = server.fingerprint("ed25519");
    {
        // Unknown: refused before the login, with the key the server showed.
        CurlSftpSession unknown(settingsFor(server, SshServer::password, false));
        unknown.beginConnect();
        EXPECT_EQ(finish(unknown).failure, Failure::HostKeyUnknown);
        // The refused session still hands out the key it saw, since a caller needs it to show the
        // fingerprint and to pass the key back as accepted.
        EXPECT_EQ(hostKeyFingerprint(unknown.hostKey()), fingerprint);
        EXPECT_EQ(hostKeyKind(unknown.hostKey()), "ED25519");
        expectNoLoginAttempt(server);

        // The key the user has just accepted is trusted for that connection.
        SessionSettings accepted = settingsFor(server, SshServer::password, false);
        // No known-hosts file has been written yet at this point, so the connection can succeed
        // only through this field.
        accepted.acceptedHostKey = unknown.hostKey();
        CurlSftpSession session(accepted);
        session.beginConnect();
        EXPECT_TRUE(finish(session).ok);
        EXPECT_EQ(server.countInLog("Accepted password"), 1);
    }
    // Changed: another ed25519 key is known for the server; nothing is sent to it.
    SessionSettings s = settingsFor(server);
    // The file holds the key from before the renewal. Settings built after the renewal would list
    // the new key and the server would simply be trusted, so s has to be made first.
    const std::string oldKnown = readFile(knownHosts);
    server.renewHostKeys();
    // The accepted connection above has already logged one login, so the check below compares with
    // this count and not with zero.
    const int loginsBefore = server.countInLog("Accepted");
    CurlSftpSession changed(s);
    changed.beginConnect();
    EXPECT_EQ(finish(changed).failure, Failure::HostKeyChanged);
    EXPECT_EQ(hostKeyFingerprint(changed.hostKey()), server.fingerprint("ed25519"));
    // Guards the test itself: if the renewal had produced the same key, the refusal above would
    // prove nothing.
    EXPECT_NE(server.fingerprint("ed25519"), fingerprint);
    EXPECT_EQ(server.countInLog("Accepted"), loginsBefore);
    EXPECT_EQ(server.countInLog("Failed"), 0);
    EXPECT_EQ(server.countInLog("authenticating user"), 0);

    // A revoked key is refused even when it is also listed as known.
    writeFile(knownHosts, oldKnown + "[127.0.0.1]:" + std::to_string(server.port()) + " " +
                              server.hostPublicKey("ed25519") + "\n@revoked * " + server.hostPublicKey("ed25519") +
                              "\n");
    // The same settings serve again because they name the known-hosts file by its path, and the
    // new session finds the rewritten content there.
    CurlSftpSession revoked(s);
    revoked.beginConnect();
    // A revoked key has no failure value of its own here; it is reported like a changed one, not
    // as an unknown key the user could accept.
    EXPECT_EQ(finish(revoked).failure, Failure::HostKeyChanged);
}

// The server can show three kinds of key, so the session has to ask for a kind it has on record.
// With only the ECDSA key known, being shown the ed25519 key would make a known server look
// unknown.
TEST_F(SftpSessionTest, AServerWithSeveralKeysIsAskedForTheKindThatIsKnown) {
    SshOptions options;
    options.keyTypes = {"ecdsa", "ed25519", "rsa"};
    SshServer server(root, options);
    const std::string name = "[127.0.0.1]:" + std::to_string(server.port());
    // One known-hosts line and what the connection must make of it. The line is in plain form; the
    // loop hashes it before use.
    struct Case {
        const char* what;
        std::string known;
        Failure failure;
        const char* shownKind;
    };
    const std::vector<Case> cases = {
        {"only the ed25519 key, hashed as ssh writes it", name + " " + server.hostPublicKey("ed25519"), Failure::None,
         "ED25519"},
        {"only the ECDSA key", name + " " + server.hostPublicKey("ecdsa"), Failure::None, "ECDSA"},
        {"another ed25519 key", name + " " + firstLine(makeClientKey(tmp / "other", "ed25519") + ".pub"),
         Failure::HostKeyChanged, "ED25519"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(knownHosts, c.known + "\n");
        // ssh-keygen -H replaces the host names in the file with hashes, so in all three cases the
        // entry must be found by hashing the name and port, not by comparing text.
        ASSERT_EQ(std::system(("ssh-keygen -q -H -f '" + knownHosts + "' >/dev/null 2>&1").c_str()), 0);
        // Trust is false so that settingsFor does not overwrite the hashed file with a plain
        // ed25519 line.
        SessionSettings s = settingsFor(server, SshServer::password, false);
        CurlSftpSession session(s);
        session.beginConnect();
        const OpResult r = finish(session);
        EXPECT_EQ(r.failure, c.failure);
        // The key is available after a successful connection too, not just after a refusal.
        EXPECT_EQ(hostKeyKind(session.hostKey()), c.shownKind);
    }
}

// The known-hosts file has an ECDSA key for this server, which now has only an ed25519 one. No key
// of the same kind contradicts it, so the answer is unknown; a different key of the same kind
// would count as changed.
TEST_F(SftpSessionTest, AKnownKindTheServerNoLongerHasIsAskedAboutAsUnknown) {
    SshServer server(root);  // ed25519 only
    SessionSettings s = settingsFor(server, SshServer::password, false);
    writeFile(knownHosts, "[127.0.0.1]:" + std::to_string(server.port()) + " " +
                              firstLine(makeClientKey(tmp / "old", "ecdsa") + ".pub") + "\n");
    CurlSftpSession session(s);
    session.beginConnect();
    EXPECT_EQ(finish(session).failure, Failure::HostKeyUnknown);
    EXPECT_EQ(hostKeyFingerprint(session.hostKey()), server.fingerprint("ed25519"));
}

TEST_F(SftpSessionTest, PasswordFirstThenKeyFilesAsSshWould) {
    const std::string keys = tmp / "keys";
    const std::string ed25519 = makeClientKey(keys, "ed25519");
    const std::string rsa = makeClientKey(keys, "rsa");
    // An encrypted key cannot be used without the agent; it is passed over.
    const std::string locked = keys + "/id_locked";
    // This key's public half is authorized below, so its case fails because the file is encrypted
    // and not because the server would turn the key down.
    ASSERT_EQ(std::system(("ssh-keygen -q -t ed25519 -N 'pass phrase' -f '" + locked + "'").c_str()), 0);
    SshOptions options;
    // The plain ed25519 key is left out on purpose of the cases: in the second one the missing
    // file and the ed25519 key both have to be passed over before the RSA key gets in.
    options.authorizedKeys = {firstLine(rsa + ".pub"), firstLine(locked + ".pub")};
    // libssh2 1.10 signs RSA logins with SHA-1, which OpenSSH takes only when told to.
    options.acceptSha1Rsa = true;
    SshServer server(root, options);
    // A null accepted means that no login is expected, and the loop then skips the check of the
    // accepted method.
    struct Case {
        const char* what;
        std::string password;
        std::vector<std::string> identities;
        bool ok;
        const char* accepted;  // the method the server's log accepts
        int failedPasswords;
    };
    const std::vector<Case> cases = {
        {"the password", SshServer::password, {ed25519, rsa}, true, "Accepted password", 0},
        {"a wrong password, then the key files in turn",
         "wrong",
         {keys + "/missing", ed25519, rsa},
         true,
         "Accepted publickey",
         1},
        {"no password (\"-\"): the key files only", "", {rsa}, true, "Accepted publickey", 0},
        {"an encrypted key file without an agent", "", {locked}, false, nullptr, 0},
        {"a wrong password and no key that fits", "wrong", {ed25519}, false, nullptr, 1},
        {"nothing to log in with", "", {}, false, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One server runs through all the cases and its log keeps growing, so each case is judged
        // by the increase. The wrong password of the second case, for example, is still in the log
        // when the third expects no further failure.
        const int acceptedBefore = c.accepted ? server.countInLog(c.accepted) : 0;
        const int failedBefore = server.countInLog("Failed password");
        SessionSettings s = settingsFor(server, c.password);
        s.identityFiles = c.identities;
        CurlSftpSession session(s);
        session.beginConnect();
        const OpResult r = finish(session);
        EXPECT_EQ(r.ok, c.ok);
        // Running out of ways to log in is reported as Connect, whatever was tried: an encrypted
        // key, a wrong password or nothing at all.
        if (!c.ok) EXPECT_EQ(r.failure, Failure::Connect);
        if (c.accepted) EXPECT_EQ(server.countInLog(c.accepted), acceptedBefore + 1);
        EXPECT_EQ(server.countInLog("Failed password"), failedBefore + c.failedPasswords);
        if (c.ok) {
            // The start folder is the server's real path, so root is resolved first; a symbolic
            // link in the temporary path would otherwise make the two differ.
            EXPECT_EQ(session.startFolder(), splitServerPath(fs::canonical(root).string()));
            session.beginList(session.startFolder());
            EXPECT_TRUE(finish(session).ok);
        }
    }
    // Nothing of the password reaches the server's log.
    EXPECT_EQ(server.log().find(SshServer::password), std::string::npos);
}

TEST_F(SftpSessionTest, TheAgentIsAskedWhenThePasswordIsRefused) {
    const std::string key = makeClientKey(tmp / "agent keys", "ed25519");
    SshOptions options;
    options.authorizedKeys = {firstLine(key + ".pub")};
    SshServer server(root, options);
    const std::string socket = tmp / "agent.sock";
    // The agent puts itself in the background and prints its process id, which is caught in a file
    // because the test has to end it later. A fixed socket path lets ssh-add and the session find
    // it.
    ASSERT_EQ(std::system(("ssh-agent -a '" + socket + "' > '" + tmp.path() + "agent.env'").c_str()), 0);
    const std::string env = readFile(tmp / "agent.env");
    const auto at = env.find("SSH_AGENT_PID=");
    ASSERT_NE(at, std::string::npos);
    // The agent and the variable that names it go with the test.
    struct Agent {
        // The destructor runs on each way out of the test from here on, failed ASSERTs included,
        // so the agent does not outlive the test and later tests do not see its socket.
        pid_t pid;
        ~Agent() {
            unsetenv("SSH_AUTH_SOCK");
            kill(pid, SIGTERM);
        }
    } agent{static_cast<pid_t>(std::atoi(env.c_str() + at + 14))};
    ASSERT_GT(agent.pid, 0);
    ASSERT_EQ(std::system(("SSH_AUTH_SOCK='" + socket + "' ssh-add -q '" + key + "' 2>/dev/null").c_str()), 0);
    fs::remove(key);  // only the agent has it now
    // The ssh-add command had the variable for itself alone; the session runs in this process and
    // needs it in this environment.
    setenv("SSH_AUTH_SOCK", socket.c_str(), 1);
    SessionSettings s = settingsFor(server, "wrong");
    s.useAgent = true;
    CurlSftpSession session(s);
    session.beginConnect();
    EXPECT_TRUE(finish(session).ok);
    // One refused password and one accepted key show both the order and that the agent was what
    // let the session in.
    EXPECT_EQ(server.countInLog("Failed password"), 1);
    EXPECT_EQ(server.countInLog("Accepted publickey"), 1);
}

// One long run over a single session. Its steps build on each other: the uploaded data.bin is
// downloaded, replaced, renamed and deleted, so moving a step changes what the later ones find.
TEST_F(SftpSessionTest, OneConnectionListsTransfersAndChangesTheTree) {
    writeFile(root + "/a/b/c.txt", "hello");
    writeFile(root + "/my page.htm", "page");
    writeFile(root + "/~/tilde.txt", "a folder really named ~");
    // 5 GiB is 5,368,709,120 bytes, more than 32 bits can hold, so a size cut to 32 bits would
    // show up in the listing.
    makeBigFile(root + "/huge.iso", 5ull << 30);
    fs::create_directory_symlink("a", root + "/link to a");
    // The explicit length of 5 keeps the closing zero byte, which a plain string literal would
    // lose. The mixed line ends reveal any text conversion on the way.
    const std::string bytes = allByteValues(4096) + std::string("\r\n\n\r\0", 5);
    writeFile(local + "/up.bin", bytes);
    SshServer server(root);
    CurlSftpSession session(settingsFor(server));
    session.beginConnect();
    ASSERT_TRUE(finish(session).ok);
    const RemoteFolder home = session.startFolder();

    session.beginList(home);
    OpResult top = finish(session);
    ASSERT_TRUE(top.ok);
    EXPECT_EQ(names(top.entries), (std::vector<std::string>{"a", "huge.iso", "link to a", "my page.htm", "~"}));
    for (const auto& e : top.entries) {
        SCOPED_TRACE(e.name);
        // A link to a folder is listed as a file with its link flag set; the listing does not
        // follow it to find out what it points to.
        EXPECT_EQ(e.kind, e.name == "a" || e.name == "~" ? remoteFolder : remoteFile);
        EXPECT_EQ(e.link, e.name == "link to a");
        if (e.name == "huge.iso") EXPECT_EQ(e.size, 5ull << 30);
        if (e.name == "link to a") EXPECT_EQ(e.linkTarget, "a");
    }
    session.beginList(childFolder(childFolder(home, "a"), "b"));
    OpResult deep = finish(session);
    ASSERT_TRUE(deep.ok);
    ASSERT_EQ(names(deep.entries), std::vector<std::string>{"c.txt"});
    EXPECT_EQ(deep.entries[0].size, 5u);
    // A refused command must leave the session usable: the steps after this one, and after each
    // later refusal, go on with the same connection.
    session.beginList(childFolder(home, "missing"));
    EXPECT_EQ(finish(session).failure, Failure::Refused);

    // Every byte value there and back; an existing local file is replaced only when complete.
    session.beginUpload(local + "/up.bin", childFolder(home, "a"), "data.bin");
    ASSERT_TRUE(finish(session).ok);
    EXPECT_EQ(readFile(root + "/a/data.bin"), bytes);
    const std::string down = tmp / "down";
    writeFile(down + "/data.bin", "an older local file");
    session.beginDownload(childFolder(home, "a"), "data.bin", down);
    ASSERT_TRUE(finish(session).ok);
    EXPECT_EQ(readFile(down + "/data.bin"), bytes);
    // Nothing but the finished file may remain, so a temporary file left behind by the download
    // would fail here.
    EXPECT_EQ(listFolder(down), std::vector<std::string>{"data.bin"});
    // An upload over an existing file replaces it, and leaves no partial file.
    writeFile(local + "/small.bin", "new");
    session.beginUpload(local + "/small.bin", childFolder(home, "a"), "data.bin");
    ASSERT_TRUE(finish(session).ok);
    EXPECT_EQ(readFile(root + "/a/data.bin"), "new");
    EXPECT_EQ(listFolder(root + "/a"), (std::vector<std::string>{"b", "data.bin"}));
    // A folder named "~" at the login folder is not the login folder itself.
    session.beginDownload(childFolder(home, "~"), "tilde.txt", down);
    ASSERT_TRUE(finish(session).ok);
    EXPECT_EQ(readFile(down + "/tilde.txt"), "a folder really named ~");

    // Folders and names with blanks, quotes and backslashes.
    const RemoteFolder a = childFolder(home, "a");
    session.beginMakeFolder(a, "new \"folder\\");
    EXPECT_TRUE(finish(session).ok);
    EXPECT_TRUE(fs::is_directory(root + "/a/new \"folder\\"));
    // Making a folder that already exists is a refusal, not a silent success.
    session.beginMakeFolder(a, "new \"folder\\");
    EXPECT_EQ(finish(session).failure, Failure::Refused);
    session.beginRename(a, "data.bin", "it's renamed.bin");
    EXPECT_TRUE(finish(session).ok);
    EXPECT_EQ(readFile(root + "/a/it's renamed.bin"), "new");
    session.beginRename(a, "gone.bin", "x.bin");
    EXPECT_EQ(finish(session).failure, Failure::Refused);
    session.beginDeleteFolder(home, "a");
    EXPECT_EQ(finish(session).failure, Failure::Refused);  // not empty
    session.beginDeleteFile(a, "it's renamed.bin");
    EXPECT_TRUE(finish(session).ok);
    session.beginDeleteFolder(a, "new \"folder\\");
    EXPECT_TRUE(finish(session).ok);
    // Folder b has been there from the start, so finding it alone shows that the refused deletion
    // of a removed nothing and that the other steps cleaned up after themselves.
    EXPECT_EQ(listFolder(root + "/a"), std::vector<std::string>{"b"});
    session.beginDeleteFile(a, "gone.bin");
    EXPECT_EQ(finish(session).failure, Failure::Refused);

    // A name that would reach another folder is never asked for, nor written locally.
    writeFile(root + "/escape.txt", "outside");
    server.handOver();
    // Taken literally, "../escape.txt" in folder a means escape.txt in root on the server, and
    // tmp/escape.txt next to the download folder. The two checks after the loop look at exactly
    // these places.
    for (const std::string bad : {"../escape.txt", "b/c.txt", "..", ""}) {
        SCOPED_TRACE(bad);
        session.beginDownload(a, bad, down);
        const OpResult r = finish(session);
        EXPECT_EQ(r.failure, Failure::BadName);
        // The name is turned down before the operation starts, which sets this apart from a
        // refusal by the server.
        EXPECT_FALSE(r.started);
        session.beginDeleteFile(a, bad);
        EXPECT_EQ(finish(session).failure, Failure::BadName);
    }
    EXPECT_FALSE(exists(tmp / "escape.txt"));
    EXPECT_TRUE(exists(root + "/escape.txt"));

    // All of it over the one login.
    EXPECT_EQ(server.countInLog("Accepted password"), 1);
}

// Both directions replace an existing file, so an abort midway must leave the old content and no
// partial file. The 256 MiB sizes give the abort time to arrive while bytes are still moving.
TEST_F(SftpSessionTest, AbortedTransfersKeepTheOldFiles) {
    makeBigFile(root + "/big.bin", 256u << 20);
    writeFile(root + "/target.bin", "old remote");
    makeBigFile(local + "/big.bin", 256u << 20);
    const std::string down = tmp / "down";
    writeFile(down + "/big.bin", "old local");
    SshServer server(root);
    CurlSftpSession session(settingsFor(server));
    session.beginConnect();
    ASSERT_TRUE(finish(session).ok);
    const RemoteFolder home = session.startFolder();

    session.beginDownload(home, "big.bin", down);
    EXPECT_EQ(abortWhenMoving(session).failure, Failure::Aborted);
    EXPECT_EQ(readFile(down + "/big.bin"), "old local");
    EXPECT_EQ(listFolder(down), std::vector<std::string>{"big.bin"});

    session.beginUpload(local + "/big.bin", home, "target.bin");
    EXPECT_EQ(abortWhenMoving(session).failure, Failure::Aborted);
    EXPECT_EQ(readFile(root + "/target.bin"), "old remote");
    // The listing covers the server's side: an upload that had written to a temporary name and
    // left it there would appear as a third entry.
    EXPECT_EQ(listFolder(root), (std::vector<std::string>{"big.bin", "target.bin"}));

    // libcurl drops the connection after an abort and logs in again by itself.
    session.beginList(home);
    EXPECT_TRUE(finish(session).ok);
}

// Covers both time limits: the connect timeout against a server that does not speak, and the idle
// timeout against one that stops after the login.
TEST_F(SftpSessionTest, SilentAndStalledServersEndInTime) {
    makeBigFile(root + "/big.bin", 512u << 20);
    SshServer server(root);
    {
        // A server that takes the connection and never says a word.
        const int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        // The port in addr is still zero, so the system picks a free one; getsockname below reads
        // it back for the settings.
        ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // No accept follows. The system completes the TCP connection from the backlog by itself,
        // so the client is connected and waits for an SSH greeting that does not come.
        ASSERT_EQ(listen(silent, 4), 0);
        getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &size);
        SessionSettings s = settingsFor(server);
        s.server.port = ntohs(addr.sin_port);
        s.connectTimeoutSeconds = 2;
        CurlSftpSession session(s);
        const auto start = std::chrono::steady_clock::now();
        session.beginConnect();
        EXPECT_EQ(finish(session, 60s, "the connection to a silent server").failure, Failure::Timeout);
        // The 60 s given to finish only keep the test from hanging; this tighter bound is what
        // shows that the 2 s timeout ended the attempt.
        EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::generousBound(2s));
        close(silent);
    }
    // A server that stops answering in the middle of a download, a command or a listing.
    const std::string down = tmp / "down";
    fs::create_directories(down);
    // Each entry starts one operation and pauses the server, leaving the wait for the timeout to
    // the loop below.
    const std::vector<std::pair<const char*, std::function<void(RemoteSession&)>>> stalls = {
        {"download",
         [&](RemoteSession& session) {
             session.beginDownload(session.startFolder(), "big.bin", down);
             const auto moving = std::chrono::steady_clock::now() + 20s;
             while (session.busy() && session.bytesMoved() == 0 && std::chrono::steady_clock::now() < moving)
                 std::this_thread::sleep_for(1ms);
             // Makes sure that the pause hits a running download. If no byte had moved, the case
             // would be testing a stall at the start instead.
             ASSERT_GT(session.bytesMoved(), 0u);
             server.pauseSessions(true);
         }},
        {"command",
         [&](RemoteSession& session) {
             // The session is already logged in, so pausing first means that the command goes out
             // and gets no answer.
             server.pauseSessions(true);
             session.beginMakeFolder(session.startFolder(), "new");
         }},
        {"listing",
         [&](RemoteSession& session) {
             server.pauseSessions(true);
             session.beginList(session.startFolder());
         }},
    };
    // In a child process: libcurl leaves the SSH session of a connection it
    // drops while the server does not answer unfreed, which is not ours to report.
    testsupport::runInChild(
        [&] {
            for (const auto& [what, stall] : stalls) {
                SCOPED_TRACE(what);
                SessionSettings s = settingsFor(server);
                s.idleTimeoutSeconds = 2;
                CurlSftpSession session(s);
                session.beginConnect();
                ASSERT_TRUE(finish(session).ok);
                // Taken before the stall, so for the download the time until its first bytes
                // counts towards the bound as well.
                const auto start = std::chrono::steady_clock::now();
                stall(session);
                EXPECT_EQ(finish(session, 60s, "the stalled operation").failure, Failure::Timeout);
                EXPECT_LT(std::chrono::steady_clock::now() - start, testsupport::generousBound(2s));
                // The next case logs in to the same server, so it has to be answering again by
                // then.
                server.pauseSessions(false);
                // The folder was made empty before the loop, so this shows that the timed-out
                // download took its partial file away.
                EXPECT_EQ(listFolder(down), std::vector<std::string>{});
            }
        },
        std::chrono::seconds(120));
}

}  // namespace ftp
