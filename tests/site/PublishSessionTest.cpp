// SPDX-License-Identifier: GPL-3.0-or-later
// What a publish asks of a session, against each server: the facts of files
// (MLST in one request where the server offers it, one file at a time
// elsewhere) and uploads that give the file its time where the server lets them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "PublishServers.h"
#include "ftp/AccountSession.h"
#include "ftp/CurlSession.h"
#include "ftp/FtpLink.h"
#include "ftp/RemotePath.h"

namespace site {

using namespace sitetest;
using namespace testsupport;
using namespace framework;
namespace fs = std::filesystem;

namespace {

// Runs the same two tests against four kinds of server and compares what a session reports with
// what lies in the served folder. SetUp() dates a page to a fixed time, starts the server and
// connects a session to it. A test then begins one operation at a time and waits for its result in
// finish(), before it begins the next. The files are read straight from disk, not through the
// session, so a wrong report cannot confirm itself.
constexpr std::int64_t past = 1577934245;  // 2020-01-02 03:04:05 UTC

struct FileOnDisk {
    std::int64_t size;
    std::int64_t modified;
};

// Whole seconds only. A failed stat gives -1 for both, a size no file has.
FileOnDisk statOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {-1, -1};
    return {st.st_size, st.st_mtime};
}

class PublishSessionTest : public ::testing::TestWithParam<ServerKind> {
protected:
    ftp::ftptest::TempDir tmp;
    std::string root = tmp / "root";
    std::unique_ptr<ScopedEnv> homeVariable, agentVariable;
    std::unique_ptr<PublishServer> server;
    std::unique_ptr<ftp::RemoteSession> session;

    void SetUp() override {
        // Comes before anything is made; the skip leaves SetUp and the test body does not run.
        if (const std::string why = PublishServer::unavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
        fs::create_directories(root);
        fs::create_directories(tmp / "home");
        // Both variables are set before the server and the session exist, so neither sees the real
        // home folder or a running SSH agent; nullptr unsets the variable.
        homeVariable = std::make_unique<ScopedEnv>("HOME", (tmp / "home").c_str());
        agentVariable = std::make_unique<ScopedEnv>("SSH_AUTH_SOCK", nullptr);
        ftp::ftptest::writeFile(root + "/sub/page.htm", "twelve bytes");
        // Access time, then modification time, with 0 nanoseconds, so statOf gives exactly past.
        const struct timespec times[2] = {{past, 0}, {past, 0}};
        ::utimensat(AT_FDCWD, (root + "/sub/page.htm").c_str(), times, 0);
        fs::create_directories(root + "/sub/folder.htm");
        server = std::make_unique<PublishServer>(GetParam(), root, tmp / "Orvel.ini");
        // Called once the page and the folder are both there, as it is for files already written.
        server->handOver();
        const auto account = server->account();
        ftp::SessionSettings settings;
        settings.server = *ftp::parseLink(account.link);
        settings.user = account.name;
        settings.password = account.password;
        // The same file PublishServer wrote the host key to, since it lies beside the Orvel.ini
        // path given above.
        if (settings.server.scheme == ftp::LinkScheme::Sftp) settings.knownHostsFiles = {tmp / "known_hosts"};
        session = ftp::openCurlSession(settings);
        session->beginConnect();
        ASSERT_TRUE(finish().ok);
    }
    void TearDown() override {
        // GoogleTest calls TearDown after a skip too; both pointers are then empty and reset does
        // nothing. Otherwise the session ends while its server is still up.
        session.reset();
        server.reset();
    }
    // Polls every millisecond until the session is idle. After 60 s it records a failure and
    // aborts the operation, and still waits for busy() to turn false before it takes the result.
    ftp::OpResult finish() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (session->busy()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "an operation did not end within 60 s";
                session->abort();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return session->result();
    }
    ftp::RemoteFolder folder(const std::string& name) const {
        ftp::RemoteFolder f = session->startFolder();
        f.push_back(name);
        return f;
    }
};

// GoogleTest takes letters, digits and underscores in these names and wants them unique, which the
// texts of kindName() keep to.
std::string printKind(const ::testing::TestParamInfo<ServerKind>& info) { return kindName(info.param); }

}  // namespace

TEST_P(PublishSessionTest, TheFactsOfFilesAreThoseOnDiskAndAbsenceIsNoFailure) {
    const FileOnDisk page = statOf(root + "/sub/page.htm");
    // The answers come in the order of the names, one for each: the page asked for twice is
    // answered twice, and the name with a line break, which would split an FTP command, still has
    // its place.
    session->beginStatFiles(folder("sub"), {"page.htm", "missing.htm", "folder.htm", "page.htm", "bad\r\nname"});
    ftp::OpResult r = finish();
    ASSERT_TRUE(r.ok);
    const ftp::FileFacts there{true, page.size, page.modified}, absent{};
    // An ASSERT, because the lines below index up to facts[4].
    ASSERT_EQ(r.facts.size(), 5u);
    EXPECT_EQ(r.facts[0], there);
    EXPECT_EQ(r.facts[1], absent);
    // A folder where a file is asked about: FTP tells of no file, SFTP of the
    // folder's own size; either way it is no copy that was published.
    if (GetParam() == ServerKind::Sshd)
        EXPECT_EQ(r.facts[2].size, statOf(root + "/sub/folder.htm").size);
    else
        EXPECT_EQ(r.facts[2], absent);
    EXPECT_EQ(r.facts[3], there);
    EXPECT_EQ(r.facts[4], absent) << "a name no server may see is not asked about";
    // A folder that is not there is no failure either, nor is an empty list.
    session->beginStatFiles(folder("nowhere"), {"page.htm"});
    r = finish();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.facts, std::vector<ftp::FileFacts>{absent});
    session->beginStatFiles(folder("sub"), {});
    EXPECT_TRUE(finish().ok);
}

TEST_P(PublishSessionTest, AnUploadTakesItsTimeWhereTheServerLetsIt) {
    ftp::ftptest::writeFile(tmp / "local.htm", "local bytes");
    // All three uploads use this one name, one after the other, so it must be free again after
    // each.
    const std::string partial = ftp::partialUploadName(42);
    for (bool withTime : {true, false}) {
        SCOPED_TRACE(withTime ? "with a time" : "without one");
        const std::string name = withTime ? "timed.htm" : "untimed.htm";
        session->beginUploadWithTime(tmp / "local.htm", folder("sub"), name, partial,
                                     withTime ? std::optional<std::int64_t>(past) : std::nullopt);
        const ftp::OpResult r = finish();
        ASSERT_TRUE(r.ok);
        const FileOnDisk onDisk = statOf(root + "/sub/" + name);
        EXPECT_EQ(ftp::ftptest::readFile(root + "/sub/" + name), "local bytes");
        EXPECT_EQ(r.timeSet, withTime && server->takesTimes());
        // Holds both ways: a file that was given no time carries that of its writing, which is not
        // past, so false is compared with false.
        EXPECT_EQ(onDisk.modified == past, withTime && server->takesTimes());
        ASSERT_EQ(r.facts.size(), 1u);
        // "local bytes" is 11 bytes long. The time is taken from the disk, so this holds whether
        // or not it was set.
        EXPECT_EQ(r.facts[0], (ftp::FileFacts{true, 11, onDisk.modified})) << "what the server reports";
        EXPECT_FALSE(ftp::ftptest::exists(root + "/sub/" + partial));
        // Asked again later, the server tells the same.
        session->beginStatFiles(folder("sub"), {name});
        EXPECT_EQ(finish().facts, std::vector<ftp::FileFacts>{r.facts[0]});
    }
    // Over a file that is there, as the transfer window's uploads do.
    session->beginUploadWithTime(tmp / "local.htm", folder("sub"), "page.htm", partial, past + 60);
    const ftp::OpResult over = finish();
    ASSERT_TRUE(over.ok);
    // The page held 12 bytes and gets 11, so a leftover of the old content would show as one byte
    // too many.
    EXPECT_EQ(ftp::ftptest::readFile(root + "/sub/page.htm"), "local bytes");
    EXPECT_EQ(over.timeSet, server->takesTimes());
}

INSTANTIATE_TEST_SUITE_P(Servers, PublishSessionTest,
                         ::testing::Values(ServerKind::PyFtp, ServerKind::PyFtpList, ServerKind::Vsftpd,
                                           ServerKind::Sshd),
                         printKind);

}  // namespace site
