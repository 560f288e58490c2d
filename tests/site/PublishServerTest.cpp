// SPDX-License-Identifier: GPL-3.0-or-later
// Publish Changed Files against real servers (pyftpdlib, vsftpd, OpenSSH's
// server), with a scripted screen: what goes, what stays, what someone else
// changed, interruptions, deletions and names that must not reach a server.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "FtpTestServers.h"
#include "PublishServers.h"
#include "ScriptedPublishUi.h"
#include "ftp/CurlSession.h"
#include "ftp/FtpTexts.h"
#include "ftp/RemotePath.h"
#include "common/SafeFile.h"
#include "site/Publisher.h"

using namespace site;
using namespace sitetest;
using ftp::Reply;
namespace fs = std::filesystem;
namespace pt = site::publishtexts;

namespace {

// A fixed time in the past, so that a server's own clock never agrees with it by chance.
constexpr std::int64_t past = 1577934245;  // 2020-01-02 03:04:05 UTC

void setTime(const std::string& path, std::int64_t seconds) {
    const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::int64_t timeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_mtime) : -1;
}

std::vector<std::string> pathsOf(const std::vector<PlanEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.path);
    return out;
}

std::vector<PlanKind> kindsOf(const std::vector<PlanEntry>& entries) {
    std::vector<PlanKind> out;
    for (const auto& e : entries) out.push_back(e.kind);
    return out;
}

// Every file below a folder, "/" between names, sorted.
std::vector<std::string> filesBelow(const std::string& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

class PublishTest : public ::testing::TestWithParam<ServerKind> {
protected:
    ftptest::TempDir tmp;
    std::string site = tmp / "site";
    std::string root = tmp / "root";
    std::string records = tmp / "state/orvel/publish";
    std::string ini = tmp / "Orvel.ini";
    std::string home = tmp / "home";
    std::unique_ptr<ScopedEnv> homeVariable, agentVariable;
    std::unique_ptr<PublishServer> server;

    void SetUp() override { start(GetParam()); }
    void start(ServerKind kind) {
        if (const std::string why = PublishServer::unavailable(kind); !why.empty()) GTEST_SKIP() << why;
        fs::create_directories(site);
        fs::create_directories(root);
        fs::create_directories(home);
        // No key or agent of the machine's own user takes part in SFTP logins.
        homeVariable = std::make_unique<ScopedEnv>("HOME", home.c_str());
        agentVariable = std::make_unique<ScopedEnv>("SSH_AUTH_SOCK", nullptr);
        server = std::make_unique<PublishServer>(kind, root, ini);
    }
    void TearDown() override { server.reset(); }

    // A file of the site folder with its modification time.
    void local(const std::string& path, const std::string& bytes, std::int64_t time = past) {
        ftptest::writeFile(site + "/" + path, bytes);
        setTime(site + "/" + path, time);
    }
    // A file on the server, written by someone else.
    void onServer(const std::string& path, const std::string& bytes, std::int64_t time) {
        ftptest::writeFile(root + "/" + path, bytes);
        setTime(root + "/" + path, time);
        server->handOver();
    }
    std::string remote(const std::string& path) const { return ftptest::readFile(root + "/" + path); }

    struct Run {
        ScriptedPublishUi ui;
        PublishOutcome outcome;
        std::string recordPath;
        const PublishPlan& plan() const { return ui.plans.at(0); }
    };
    // One publish; script sets up the screen first.
    std::unique_ptr<Run> publish(const std::function<void(ScriptedPublishUi&)>& script = {}) {
        auto run = std::make_unique<Run>();
        if (script) script(run->ui);
        Publisher publisher(run->ui, server->account(), site, {ini, records, &ftp::openCurlSession});
        publisher.run();
        run->outcome = publisher.outcome();
        run->recordPath = publisher.recordPath();
        EXPECT_TRUE(run->ui.replies.empty()) << "a box that was expected did not come";
        return run;
    }
    PublishRecord record(const std::string& recordPath) const {
        PublishRecord r;
        std::string text;
        if (safefile::readWholeFile(recordPath, text)) {
            EXPECT_TRUE(parseRecord(text, r));
        }
        const std::string journal = recordPath.substr(0, recordPath.size() - 7) + ".journal";
        if (safefile::readWholeFile(journal, text)) applyJournal(text, r);
        return r;
    }
    std::string remoteFolder() const {
        // Where the login lands: pyftpdlib's root is "/", the others give the folder's own path.
        const auto k = server->kind();
        if (k == ServerKind::PyFtp || k == ServerKind::PyFtpList) return "/";
        return root;
    }
};

std::string printKind(const ::testing::TestParamInfo<ServerKind>& info) { return kindName(info.param); }

}  // namespace

TEST_P(PublishTest, UploadsWhatIsNewOrChangedAndNothingElse) {
    local("index.htm", "<html>home</html>");
    local("about.htm", "<html>about us</html>", past + 1);
    local("img/logo.gif", ftptest::allByteValues(40));
    local("deep/a/b/c.txt", "deep");
    local("empty.txt", "");

    // The first publish uploads everything, with the local times where the server takes them.
    auto first = publish([](ScriptedPublishUi& ui) { ui.replies = {Reply::Ok}; });
    ASSERT_EQ(first->ui.plans.size(), 1u);
    EXPECT_EQ(pathsOf(first->plan().uploads),
              (std::vector<std::string>{"about.htm", "deep/a/b/c.txt", "empty.txt", "img/logo.gif", "index.htm"}));
    EXPECT_EQ(kindsOf(first->plan().uploads), std::vector<PlanKind>(5, PlanKind::New));
    EXPECT_TRUE(first->plan().changedOnServer.empty());
    EXPECT_EQ(filesBelow(root), filesBelow(site));
    EXPECT_EQ(remote("img/logo.gif"), ftptest::allByteValues(40));
    EXPECT_EQ(remote("empty.txt"), "");
    ASSERT_EQ(first->ui.shown.size(), 1u);
    EXPECT_EQ(first->ui.shown[0].title, pt::title);
    EXPECT_EQ(first->ui.shown[0].text, pt::published(5, 0, remoteFolder()));
    EXPECT_EQ(first->ui.shown[0].icon, ftp::Icon::Information);
    EXPECT_EQ(timeOf(root + "/about.htm") == past + 1, server->takesTimes());
    PublishRecord r = record(first->recordPath);
    ASSERT_EQ(r.files.size(), 5u);
    EXPECT_TRUE(r.started.empty());
    EXPECT_EQ(r.timesRefused, !server->takesTimes());
    const PublishedFile& about = r.files.at("about.htm");
    EXPECT_EQ(about.size, 21u);
    EXPECT_EQ(about.modifiedNs, (past + 1) * 1000000000);
    EXPECT_EQ(about.sha256, "6bceef0d20c02948f9b132489ca2d001cc79228c57b84f9692a44edeeb1fe451");
    EXPECT_EQ(about.timeSet, server->takesTimes());
    EXPECT_EQ(about.remote.size, 21);
    EXPECT_EQ(about.remote.modified, timeOf(root + "/about.htm"));

    // Nothing changed: nothing to upload, and no box.
    auto second = publish();
    EXPECT_TRUE(second->plan().uploads.empty());
    EXPECT_TRUE(second->plan().changedOnServer.empty());
    EXPECT_TRUE(second->ui.shown.empty());

    // One changed file (of the same size), one new file, one only touched.
    local("about.htm", "<html>ABOUT US</html>", past + 2);
    local("img/new.png", "PNG");
    setTime(site + "/index.htm", past + 3);
    const std::int64_t indexOnServer = timeOf(root + "/index.htm");
    auto third = publish([](ScriptedPublishUi& ui) { ui.replies = {Reply::Ok}; });
    EXPECT_EQ(pathsOf(third->plan().uploads), (std::vector<std::string>{"about.htm", "img/new.png"}));
    EXPECT_EQ(kindsOf(third->plan().uploads), (std::vector<PlanKind>{PlanKind::Changed, PlanKind::New}));
    EXPECT_EQ(remote("about.htm"), "<html>ABOUT US</html>");
    EXPECT_EQ(remote("img/new.png"), "PNG");
    EXPECT_EQ(timeOf(root + "/index.htm"), indexOnServer) << "a touched file is not uploaded again";
    EXPECT_EQ(third->ui.shown.at(0).text, pt::published(2, 0, remoteFolder()));
    // The touched file's new time is kept, so the next publish does not read it again.
    EXPECT_EQ(record(third->recordPath).files.at("index.htm").modifiedNs, (past + 3) * 1000000000);
}

INSTANTIATE_TEST_SUITE_P(Servers, PublishTest,
                         ::testing::Values(ServerKind::PyFtp, ServerKind::PyFtpList, ServerKind::Vsftpd,
                                           ServerKind::Sshd),
                         printKind);
