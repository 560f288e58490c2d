// SPDX-License-Identifier: GPL-3.0-or-later
// The background FTP session against real servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "FtpTestServers.h"
#include "SessionSteps.h"
#include "VsftpdTestServer.h"
#include "ftp/CurlFtpSession.h"

namespace ftp {

using namespace ftptest;
using namespace std::chrono_literals;

namespace {

// Runs CurlFtpSession against FTP servers on this machine and checks the results, the files left
// on both sides and, in some tests, the commands the server logged. A test builds settings,
// creates a session and calls beginConnect, then starts one operation at a time and takes its
// result from finish or abortWhenMoving before starting the next. PyFtpServer and VsftpdServer
// serve the fixture's root folder, while HostileServer acts out the behaviour named by its mode.
// Downloads and uploads use separate local folders under the same temporary folder, so exact
// folder listings reveal leftover partial files.
SessionSettings settingsFor(int port, const std::string& password = PyFtpServer::password) {
    SessionSettings s;
    s.server = *parseLink("127.0.0.1:" + std::to_string(port));
    s.user = PyFtpServer::user;
    s.password = password;
    return s;
}

class FtpSessionTest : public ::testing::Test {
protected:
    // tmp has to be declared first: members are initialised in the order of declaration, and root
    // and local are built from it.
    TempDir tmp;
    std::string root = tmp / "root";
    std::string local = tmp / "local";
    // Some tests serve or list these folders without ever writing into them, so both must exist
    // even when they stay empty.
    void SetUp() override {
        std::filesystem::create_directories(root);
        std::filesystem::create_directories(local);
    }
};

}  // namespace

TEST_F(FtpSessionTest, ListsATreeWithMlsdAndWithList) {
    writeFile(root + "/a/b/c.txt", "hello");
    writeFile(root + "/my page.htm", "page");
    // The relative target is resolved from the link's own folder, so it points at root/a whatever
    // the test's working directory is.
    std::filesystem::create_symlink("a", root + "/link to a");
    for (bool mlsd : {true, false}) {
        SCOPED_TRACE(mlsd ? "MLSD" : "LIST");
        PyFtpOptions options;
        options.noMlsd = !mlsd;
        PyFtpServer server(root, options);
        CurlFtpSession session(settingsFor(server.port()));
        session.beginConnect();
        ASSERT_TRUE(finish(session).ok);
        EXPECT_EQ(session.startFolder(), RemoteFolder{});
        // The session settings are the same in both rounds; only the server differs. The session
        // therefore has to learn from the server whether MLSD is offered.
        EXPECT_EQ(session.usesMlsd(), mlsd);

        session.beginList({});
        OpResult top = finish(session);
        ASSERT_TRUE(top.ok);
        EXPECT_EQ(names(top.entries), (std::vector<std::string>{"a", "link to a", "my page.htm"}));
        for (const auto& e : top.entries) {
            if (e.name == "a") {
                EXPECT_EQ(e.kind, remoteFolder);
            } else if (e.name == "my page.htm") {
                EXPECT_EQ(e.size, 4u);
            } else {
                // LIST shows the link as a link; MLSD follows it and shows a folder.
                EXPECT_EQ(e.link, !mlsd);
            }
        }
        // A RemoteFolder is the list of folder names from the top down: this one is /a/b, and the
        // empty one used above is the top folder itself.
        session.beginList({"a", "b"});
        OpResult deep = finish(session);
        ASSERT_TRUE(deep.ok);
        ASSERT_EQ(deep.entries.size(), 1u);
        EXPECT_EQ(deep.entries[0].name, "c.txt");
        EXPECT_EQ(deep.entries[0].size, 5u);

        session.beginList({"missing"});
        EXPECT_FALSE(finish(session).ok);
        // The connection is still usable after a refusal.
        session.beginList({"a"});
        EXPECT_TRUE(finish(session).ok);
    }
}

TEST_F(FtpSessionTest, ConnectionFailures) {
    PyFtpServer server(root);
    {
        CurlFtpSession wrongPassword(settingsFor(server.port(), "wrong"));
        wrongPassword.beginConnect();
        EXPECT_EQ(finish(wrongPassword).failure, Failure::Connect);
    }
    {
        // A port nobody listens on: take one and close it again.
        int port = 0;
        {
            HostileServer gone("dos");
            port = gone.port();
        }
        CurlFtpSession closed(settingsFor(port));
        closed.beginConnect();
        EXPECT_EQ(finish(closed).failure, Failure::Connect);
    }
    {
        // Sent as it stands, the line end would finish the PASS command early and turn "DELE x"
        // into a command of its own. Connecting with such a password has to fail.
        SessionSettings s = settingsFor(server.port(), "s3cret\r\nDELE x");
        CurlFtpSession injected(s);
        injected.beginConnect();
        EXPECT_EQ(finish(injected).failure, Failure::Connect);
    }
}

TEST_F(FtpSessionTest, BinaryRoundTripIsByteExactAndLeavesNoPartialFiles) {
    std::filesystem::create_directories(root + "/sub dir");
    // Line ends in every mixture would show a transfer in text mode, which may rewrite them. The
    // explicit length 5 keeps the final NUL, which a string built from a plain literal would lose.
    const std::string bytes = allByteValues(4096) + std::string("\r\n\n\r\0", 5);
    writeFile(local + "/up.bin", bytes);
    PyFtpServer server(root);
    CurlFtpSession session(settingsFor(server.port()));
    session.beginConnect();
    ASSERT_TRUE(finish(session).ok);

    session.beginUpload(local + "/up.bin", {"sub dir"}, "data.bin");
    ASSERT_TRUE(finish(session).ok);
    EXPECT_EQ(session.bytesMoved(), bytes.size());
    EXPECT_EQ(readFile(root + "/sub dir/data.bin"), bytes);
    // The exact listing matters as much as the contents: a temporary file left beside data.bin
    // would appear here.
    EXPECT_EQ(listFolder(root + "/sub dir"), std::vector<std::string>{"data.bin"});

    const std::string down = tmp / "down";
    std::filesystem::create_directories(down);
    writeFile(down + "/data.bin", "an older local file");
    // With the last argument left out, a local file of the same name is replaced. Passing false,
    // as the next download does, turns the same situation into Failure::Local.
    session.beginDownload({"sub dir"}, "data.bin", down);
    ASSERT_TRUE(finish(session).ok);
    EXPECT_EQ(readFile(down + "/data.bin"), bytes);
    EXPECT_EQ(listFolder(down), std::vector<std::string>{"data.bin"});
    // A download that must not replace finds the name taken: the file there stays.
    writeFile(down + "/data.bin", "came meanwhile");
    session.beginDownload({"sub dir"}, "data.bin", down, false);
    EXPECT_EQ(finish(session).failure, Failure::Local);
    EXPECT_EQ(readFile(down + "/data.bin"), "came meanwhile");
    EXPECT_EQ(listFolder(down), std::vector<std::string>{"data.bin"});

    // An upload over an existing remote file replaces it.
    writeFile(local + "/small.bin", "new");
    session.beginUpload(local + "/small.bin", {"sub dir"}, "data.bin");
    ASSERT_TRUE(finish(session).ok);
    EXPECT_EQ(readFile(root + "/sub dir/data.bin"), "new");

    // A local file that cannot be read does not start.
    session.beginUpload(local + "/missing.bin", {"sub dir"}, "x.bin");
    // ok is false for every kind of failure; started tells an operation turned down before it
    // began from one that broke off under way.
    OpResult missing = finish(session);
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.started);
    // A missing remote file fails and leaves the local folder as it was.
    session.beginDownload({"sub dir"}, "nothing.bin", down);
    EXPECT_FALSE(finish(session).ok);
    EXPECT_EQ(listFolder(down), std::vector<std::string>{"data.bin"});
}

TEST_F(FtpSessionTest, AbortedTransfersKeepTheOldFiles) {
    // 256u << 20 is 268435456 bytes, enough for the abort to arrive while data is still moving. A
    // transfer that finished first would not report Failure::Aborted and would fail the test.
    makeBigFile(root + "/big.bin", 256u << 20);
    writeFile(root + "/target.bin", "old remote");
    makeBigFile(local + "/big.bin", 256u << 20);
    const std::string down = tmp / "down";
    writeFile(down + "/big.bin", "old local");
    PyFtpServer server(root);
    CurlFtpSession session(settingsFor(server.port()));
    session.beginConnect();
    ASSERT_TRUE(finish(session).ok);

    session.beginDownload({}, "big.bin", down);
    EXPECT_EQ(abortWhenMoving(session).failure, Failure::Aborted);
    EXPECT_EQ(readFile(down + "/big.bin"), "old local");
    // Besides the old contents, the listing must show that the part already received is gone by
    // the time the result is out.
    EXPECT_EQ(listFolder(down), std::vector<std::string>{"big.bin"});

    // The upload aims at a name that is already taken. The old remote file can survive only if the
    // new bytes go elsewhere until they are complete, and root must hold no trace of them
    // afterwards.
    session.beginUpload(local + "/big.bin", {}, "target.bin");
    EXPECT_EQ(abortWhenMoving(session).failure, Failure::Aborted);
    EXPECT_EQ(readFile(root + "/target.bin"), "old remote");
    EXPECT_EQ(listFolder(root), (std::vector<std::string>{"big.bin", "target.bin"}));

    // The session logs in again by itself after an abort.
    session.beginList({});
    EXPECT_TRUE(finish(session).ok);
}

TEST_F(FtpSessionTest, AnUploadTheServerCannotStoreLeavesTheOldFileAlone) {
    const std::string log = tmp / "commands.log";
    // The second argument makes the server log the commands it receives, which is how the test
    // sees what the session did after the refusal.
    HostileServer server("full-disk", log);
    CurlFtpSession session(settingsFor(server.port()));
    session.beginConnect();
    ASSERT_TRUE(finish(session).ok);
    writeFile(local + "/page.htm", "new");
    session.beginUpload(local + "/page.htm", {}, "page.htm");
    const OpResult r = finish(session);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, Failure::Refused);
    const std::string commands = readFile(log);
    // Deleting page.htm to make room would lose the old file although the new one was never
    // stored. The only deletion expected is that of the upload's temporary file, whose name starts
    // with ".orvel-".
    EXPECT_EQ(commands.find("DELE /page.htm"), std::string::npos) << commands;
    EXPECT_NE(commands.find("DELE /.orvel-"), std::string::npos) << commands;
}

TEST_F(FtpSessionTest, FolderAndFileCommands) {
    writeFile(root + "/a/old.htm", "x");
    PyFtpServer server(root);
    CurlFtpSession session(settingsFor(server.port()));
    session.beginConnect();
    ASSERT_TRUE(finish(session).ok);

    session.beginMakeFolder({"a"}, "new folder");
    EXPECT_TRUE(finish(session).ok);
    EXPECT_TRUE(std::filesystem::is_directory(root + "/a/new folder"));
    session.beginMakeFolder({"a"}, "new folder");
    OpResult again = finish(session);
    EXPECT_EQ(again.failure, Failure::Refused);
    // 550 is the FTP reply for a file or folder action that was not carried out; serverCode passes
    // the server's own number on beside the general failure.
    EXPECT_EQ(again.serverCode, 550);

    // A backslash is an ordinary character in a remote name, so the rename must send it unchanged.
    // Only downloads, where the name would become a local one, turn it down.
    session.beginRename({"a"}, "old.htm", "back\\slash.htm");
    EXPECT_TRUE(finish(session).ok);
    EXPECT_TRUE(exists(root + "/a/back\\slash.htm"));
    session.beginRename({"a"}, "gone.htm", "x.htm");
    EXPECT_EQ(finish(session).failure, Failure::Refused);

    session.beginDeleteFile({"a"}, "back\\slash.htm");
    EXPECT_TRUE(finish(session).ok);
    session.beginDeleteFolder({"a"}, "new folder");
    EXPECT_TRUE(finish(session).ok);
    EXPECT_EQ(listFolder(root + "/a"), std::vector<std::string>{});
    session.beginDeleteFile({"a"}, "gone.htm");
    EXPECT_EQ(finish(session).failure, Failure::Refused);

    // Names that would change the path or end the command are never sent.
    for (const std::string bad : {"..", "../a", "x\r\nDELE y", ""}) {
        // The empty name belongs here because it would leave nothing but the folder's own path to
        // delete.
        session.beginDeleteFile({}, bad);
        OpResult r = finish(session);
        EXPECT_EQ(r.failure, Failure::BadName) << bad;
        EXPECT_FALSE(r.started);
    }
    // Folder names are checked like file names, so a ".." in any part of the path cannot slip
    // through in front of a harmless last name.
    session.beginList({"..", "etc"});
    EXPECT_EQ(finish(session).failure, Failure::BadName);
}

TEST_F(FtpSessionTest, HostileNamesAreListedButNeverBecomeLocalPaths) {
    HostileServer server("names");
    CurlFtpSession session(settingsFor(server.port()));
    session.beginConnect();
    ASSERT_TRUE(finish(session).ok);
    // This server offers no MLSD, so the names below come through the LIST parser, which keeps
    // them exactly as listed.
    EXPECT_FALSE(session.usesMlsd());
    session.beginList({});
    OpResult listing = finish(session);
    ASSERT_TRUE(listing.ok);
    EXPECT_EQ(names(listing.entries),
              (std::vector<std::string>{"../up", "../x", std::string(3000, 'L'), "a/b", "back\\slash", "ok.txt"}));
    // Listing and downloading follow different rules: these names may be shown, but each holds a
    // separator or a step upwards that would matter in a local path.
    for (const std::string bad : {"../x", "a/b", "back\\slash"}) {
        session.beginDownload({}, bad, local);
        OpResult r = finish(session);
        EXPECT_EQ(r.failure, Failure::BadName) << bad;
    }
    EXPECT_EQ(listFolder(local), std::vector<std::string>{});
    // Joined to the local folder, "../x" would land directly in tmp, beside "local". Checking
    // local alone would miss that, so tmp is listed too.
    EXPECT_EQ(listFolder(tmp.path()), (std::vector<std::string>{"local", "root"}));
}

TEST_F(FtpSessionTest, BrokenServersEndWithAFailureInTime) {
    // Lines that cannot be parsed are skipped, so "garbage" is a successful listing with no
    // entries. A dropped connection, a stall and a listing without end each have a failure of
    // their own, and none of them hands over the entries read so far.
    const struct {
        const char* mode;
        bool listingOk;
        Failure failure;
        std::size_t entries;
    } rows[] = {
        {"dos", true, Failure::None, 3},
        {"many", true, Failure::None, 100000},
        {"garbage", true, Failure::None, 0},
        {"drop-listing", false, Failure::Transfer, 0},
        {"stall-listing", false, Failure::Timeout, 0},
        {"endless", false, Failure::ListingTooLong, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        HostileServer server(row.mode);
        SessionSettings s = settingsFor(server.port());
        s.idleTimeoutSeconds = 2;
        // The limit lies between two rows: the 100000 entries of "many" fit below 200000 and must
        // all arrive, while "endless" has to be cut off.
        s.maxListingEntries = 200000;
        CurlFtpSession session(s);
        session.beginConnect();
        ASSERT_TRUE(finish(session).ok);
        // The clock starts after the login, so only the listing counts towards the time limit
        // checked below.
        const auto started = std::chrono::steady_clock::now();
        session.beginList({});
        OpResult r = finish(session, 60s, row.mode);
        if (row.failure == Failure::Timeout) {
            EXPECT_LT(std::chrono::steady_clock::now() - started, testsupport::generousBound(2s))
                << "a stalled listing ends at its idle limit";
        }
        EXPECT_EQ(r.ok, row.listingOk);
        if (!row.listingOk) {
            EXPECT_NE(r.failure, Failure::None);
        }
        EXPECT_EQ(r.failure, row.failure);
        EXPECT_EQ(r.entries.size(), row.entries);
        if (std::string(row.mode) == "dos") {
            EXPECT_EQ(names(r.entries), (std::vector<std::string>{"big.bin", "my folder", "read me.txt"}));
            for (const auto& e : r.entries) {
                if (e.name == "big.bin") {
                    // 5000000000 does not fit in 32 bits, so this follows a large size all the way
                    // from the server's line to the result.
                    EXPECT_EQ(e.size, 5000000000ULL);
                }
            }
        }
    }
}

TEST_F(FtpSessionTest, StallsAndDropsDuringLoginAndTransfer) {
    {
        HostileServer server("stall-login");
        SessionSettings s = settingsFor(server.port());
        s.idleTimeoutSeconds = 2;
        CurlFtpSession session(s);
        // Here the clock starts before beginConnect, because the login itself is what stalls.
        const auto started = std::chrono::steady_clock::now();
        session.beginConnect();
        OpResult r = finish(session, 60s, "the stalled login");
        EXPECT_FALSE(r.ok);
        EXPECT_LT(std::chrono::steady_clock::now() - started, testsupport::generousBound(2s));
    }
    {
        HostileServer server("drop-transfer");
        // The download will aim at this very file. When the server drops the connection midway,
        // the old contents must stay and no partial file may lie beside them.
        writeFile(local + "/data.bin", "keep me");
        CurlFtpSession session(settingsFor(server.port()));
        session.beginConnect();
        ASSERT_TRUE(finish(session).ok);
        session.beginDownload({}, "data.bin", local);
        EXPECT_FALSE(finish(session).ok);
        EXPECT_EQ(readFile(local + "/data.bin"), "keep me");
        EXPECT_EQ(listFolder(local), std::vector<std::string>{"data.bin"});
    }
}

TEST_F(FtpSessionTest, TlsCertificatesAreTrustedOnlyByTheirFingerprint) {
    const std::string pem = makeSelfSignedCertificate(tmp.path(), "server");
    // The expected fingerprint is computed from the certificate file, apart from the session, so
    // the comparison below does not test the session against itself.
    const std::string fingerprint = opensslFingerprint(pem);
    ASSERT_FALSE(fingerprint.empty());
    HostileServer server("tls", pem);

    {
        // settingsFor sets no trusted fingerprint, so even a first contact is refused. The session
        // still reports the fingerprint it saw, which is the value a later session needs in
        // trustedFingerprint to connect.
        CurlFtpSession untrusted(settingsFor(server.port()));
        untrusted.beginConnect();
        EXPECT_EQ(finish(untrusted).failure, Failure::CertificateUntrusted);
        EXPECT_EQ(untrusted.certificateFingerprint(), fingerprint);
    }
    {
        SessionSettings s = settingsFor(server.port());
        s.trustedFingerprint = fingerprint;
        CurlFtpSession trusted(s);
        trusted.beginConnect();
        ASSERT_TRUE(finish(trusted).ok);
        trusted.beginList({});
        EXPECT_EQ(names(finish(trusted).entries), std::vector<std::string>{"secret.bin"});
        // The data connection is encrypted too, and checked the same way.
        trusted.beginDownload({}, "secret.bin", local);
        ASSERT_TRUE(finish(trusted).ok);
        EXPECT_EQ(readFile(local + "/secret.bin"), allByteValues(4096));
    }
    {
        SessionSettings s = settingsFor(server.port());
        // A fingerprint that is set but does not match gives CertificateChanged, not the
        // CertificateUntrusted of a first contact, so a caller can tell a new server from one
        // whose certificate was replaced.
        s.trustedFingerprint = opensslFingerprint(makeSelfSignedCertificate(tmp.path(), "other"));
        ASSERT_NE(s.trustedFingerprint, fingerprint);
        CurlFtpSession changed(s);
        changed.beginConnect();
        EXPECT_EQ(finish(changed).failure, Failure::CertificateChanged);
    }
    {
        // "ftps://" speaks TLS from the first byte, checked the same way.
        HostileServer implicit("tls-implicit", pem);
        SessionSettings s = settingsFor(implicit.port());
        s.server = *parseLink("ftps://127.0.0.1:" + std::to_string(implicit.port()));
        CurlFtpSession first(s);
        first.beginConnect();
        EXPECT_EQ(finish(first).failure, Failure::CertificateUntrusted);
        s.trustedFingerprint = fingerprint;
        CurlFtpSession trusted(s);
        trusted.beginConnect();
        ASSERT_TRUE(finish(trusted).ok);
        trusted.beginList({});
        EXPECT_EQ(names(finish(trusted).entries), std::vector<std::string>{"secret.bin"});
    }
    {
        // Once trusted, the files must be encrypted too.
        HostileServer clearData("tls-clear-data", pem);
        SessionSettings s = settingsFor(clearData.port());
        s.trustedFingerprint = fingerprint;
        CurlFtpSession session(s);
        session.beginConnect();
        // The failure comes from beginConnect already, before any listing or file is asked for, so
        // no file data has moved in the clear by then.
        EXPECT_EQ(finish(session).failure, Failure::DataEncryptionMissing);
    }
    {
        // A server without TLS is reached in plain FTP.
        HostileServer plain("dos");
        CurlFtpSession session(settingsFor(plain.port()));
        session.beginConnect();
        EXPECT_TRUE(finish(session).ok);
        // Without TLS there is no certificate, and the empty fingerprint lets a caller recognise a
        // plain connection.
        EXPECT_TRUE(session.certificateFingerprint().empty());
    }
}

TEST_F(FtpSessionTest, FtpsToVsftpdRequiringSessionReuseMovesFilesEveryRound) {
    // unavailable returns the reason why vsftpd cannot be used here, or an empty string when it
    // can; the reason becomes the skip message.
    if (const std::string why = VsftpdServer::unavailable(); !why.empty()) GTEST_SKIP() << why;
    const std::string pem = makeSelfSignedCertificate(tmp.path(), "server");
    std::filesystem::create_directories(local + "/down");
    for (const auto tls : {VsftpdOptions::Tls::Explicit, VsftpdOptions::Tls::Implicit}) {
        SCOPED_TRACE(tls == VsftpdOptions::Tls::Explicit ? "explicit TLS" : "implicit TLS");
        VsftpdServer server(root, {tls, pem, true});
        SessionSettings s;
        s.server = *parseLink(server.link());
        s.user = server.user();
        s.password = VsftpdServer::password;
        s.trustedFingerprint = opensslFingerprint(pem);
        CurlFtpSession session(s);
        session.beginConnect();
        ASSERT_TRUE(finish(session).ok);
        // The paths start from the folder reported after login, since this server need not place
        // the user at the top.
        const RemoteFolder home = session.startFolder();
        // An upload's data connection never reads, so a TLS 1.3 ticket it was
        // given goes unread, and the next data connection cannot resume the session.
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            // The argument grows with the round, so a file left over from the round before would
            // not match.
            const std::string bytes = allByteValues(64 + round);
            writeFile(local + "/up.bin", bytes);
            // The order matters: the download opens its data connection straight after an
            // upload's, which is the case described above, and the listing then needs yet another
            // one.
            session.beginUpload(local + "/up.bin", home, "page.bin");
            ASSERT_TRUE(finish(session).ok);
            session.beginDownload(home, "page.bin", local + "/down");
            ASSERT_TRUE(finish(session).ok);
            EXPECT_EQ(readFile(local + "/down/page.bin"), bytes);
            session.beginList(home);
            const OpResult listing = finish(session);
            ASSERT_TRUE(listing.ok);
            EXPECT_EQ(names(listing.entries), std::vector<std::string>{"page.bin"});
        }
    }
}

TEST_F(FtpSessionTest, ADataConnectionRefusedForItsTlsSessionIsTriedOnceMoreOnANewConnection) {
    const std::string pem = makeSelfSignedCertificate(tmp.path(), "server");
    const struct {
        const char* mode;
        bool ok;
    } rows[] = {
        {"tls-522", true},          // refused on the first connection only
        {"tls-522-always", false},  // refused every time: one retry, not more
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        // Each mode gets its own log, so the commands counted below belong to one session only.
        const std::string log = tmp / (std::string(row.mode) + ".log");
        HostileServer server(row.mode, {pem, log});
        SessionSettings s = settingsFor(server.port());
        s.trustedFingerprint = opensslFingerprint(pem);
        CurlFtpSession session(s);
        session.beginConnect();
        ASSERT_TRUE(finish(session).ok);
        session.beginDownload({}, "secret.bin", local);
        const OpResult r = finish(session);
        EXPECT_EQ(r.ok, row.ok);
        std::istringstream commands(readFile(log));
        int retrs = 0, logins = 0;
        for (std::string line; std::getline(commands, line);) {
            // rfind with position 0 can match only at the start of the line, so this counts lines
            // that begin with the command.
            retrs += line.rfind("RETR ", 0) == 0 ? 1 : 0;
            logins += line.rfind("PASS ", 0) == 0 ? 1 : 0;
        }
        // Both rows expect the same counts: one RETR and one PASS for the first try, and one more
        // of each for the second. A retry on the old connection would leave logins at 1, and an
        // unlimited one in "tls-522-always" would push both past 2.
        EXPECT_EQ(retrs, 2);
        EXPECT_EQ(logins, 2) << "the second try comes on a connection of its own";
        EXPECT_EQ(listFolder(local), row.ok ? std::vector<std::string>{"secret.bin"} : std::vector<std::string>{});
        if (row.ok) {
            EXPECT_EQ(readFile(local + "/secret.bin"), allByteValues(4096));
        }
        // The first row leaves secret.bin in local, but the second expects an empty folder, so
        // local is emptied and made again between rows.
        std::filesystem::remove_all(local);
        std::filesystem::create_directories(local);
    }
}

}  // namespace ftp
