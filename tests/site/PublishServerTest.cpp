// SPDX-License-Identifier: GPL-3.0-or-later
// Publish Changed Files against real servers (pyftpdlib, vsftpd, OpenSSH's
// server), with a scripted screen: what goes, what stays, what someone else
// changed, interruptions, deletions and names that must not reach a server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "FtpTestServers.h"
#include "PublishServers.h"
#include "ScriptedPublishUi.h"
#include "common/SafeFile.h"
#include "ftp/CurlSession.h"
#include "ftp/FtpTexts.h"
#include "ftp/RemotePath.h"
#include "site/PublishRecord.h"
#include "site/Publisher.h"

namespace site {

using namespace testsupport;
using namespace framework;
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

// Every file below a folder, "/" between names, sorted. A server may rename
// or remove files meanwhile: what goes while it is looked at is left out.
std::vector<std::string> filesBelow(const std::string& root) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code kindError;
        if (it->is_regular_file(kindError)) out.push_back(it->path().lexically_relative(root).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The same without the partial files of uploads under way.
std::size_t pagesBelow(const std::string& root) {
    std::size_t n = 0;
    for (const auto& path : filesBelow(root)) n += ftp::isPartialUploadName(fs::path(path).filename().string()) ? 0 : 1;
    return n;
}

class PublishTest : public ::testing::TestWithParam<ServerKind> {
protected:
    ftp::ftptest::TempDir tmp;
    std::string site = tmp / "site";
    std::string root = tmp / "root";
    std::string records = tmp / "state/orvel/publish";
    std::string ini = tmp / "Orvel.ini";
    std::string home = tmp / "home";
    std::unique_ptr<ScopedEnv> homeVariable, agentVariable;
    std::unique_ptr<PublishServer> server;

    void SetUp() override { start(GetParam()); }
    void start(ServerKind kind, const std::string& log = "") {
        if (const std::string why = PublishServer::unavailable(kind); !why.empty()) GTEST_SKIP() << why;
        fs::create_directories(site);
        fs::create_directories(root);
        fs::create_directories(home);
        // No key or agent of the machine's own user takes part in SFTP logins.
        homeVariable = std::make_unique<ScopedEnv>("HOME", home.c_str());
        agentVariable = std::make_unique<ScopedEnv>("SSH_AUTH_SOCK", nullptr);
        server = std::make_unique<PublishServer>(kind, root, ini, log);
    }
    void TearDown() override { server.reset(); }

    // A file of the site folder with its modification time.
    void local(const std::string& path, const std::string& bytes, std::int64_t time = past) {
        ftp::ftptest::writeFile(site + "/" + path, bytes);
        setTime(site + "/" + path, time);
    }
    // A file on the server, written by someone else.
    void onServer(const std::string& path, const std::string& bytes, std::int64_t time) {
        ftp::ftptest::writeFile(root + "/" + path, bytes);
        setTime(root + "/" + path, time);
        server->handOver();
    }
    std::string remote(const std::string& path) const { return ftp::ftptest::readFile(root + "/" + path); }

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
        if (common::safefile::readWholeFile(recordPath, text)) {
            EXPECT_TRUE(parseRecord(text, r));
        }
        const std::string journal = recordPath.substr(0, recordPath.size() - 7) + ".journal";
        if (common::safefile::readWholeFile(journal, text)) applyJournal(text, r);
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
    local("img/logo.gif", ftp::ftptest::allByteValues(40));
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
    EXPECT_EQ(remote("img/logo.gif"), ftp::ftptest::allByteValues(40));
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

TEST_P(PublishTest, WhatSomeoneElseChangedIsListedAndKeptUnlessTicked) {
    local("a.htm", "aaaa");
    local("b.htm", "bbbb");
    local("c.htm", "cccc");
    local("d.htm", "dddd");
    publish([](ScriptedPublishUi& ui) { ui.replies = {Reply::Ok}; });

    // On the server: a.htm rewritten at another size, b.htm with other bytes
    // of the same size and another time, c.htm removed. Here every file changes.
    onServer("a.htm", "theirs, longer", past - 100);
    onServer("b.htm", "BBBB", past - 200);
    fs::remove(root + "/c.htm");
    for (const char* name : {"a.htm", "b.htm", "c.htm", "d.htm"}) local(name, std::string("mine ") + name, past + 10);

    auto kept = publish([](ScriptedPublishUi& ui) { ui.replies = {Reply::Ok}; });
    const PublishPlan& plan = kept->plan();
    EXPECT_EQ(pathsOf(plan.uploads), std::vector<std::string>{"d.htm"});
    EXPECT_EQ(pathsOf(plan.changedOnServer), (std::vector<std::string>{"a.htm", "b.htm", "c.htm"}));
    EXPECT_EQ(kindsOf(plan.changedOnServer),
              (std::vector<PlanKind>{PlanKind::ChangedOnServer, PlanKind::ChangedOnServer, PlanKind::GoneFromServer}));
    for (const auto& e : plan.changedOnServer) EXPECT_FALSE(e.ticked) << e.path;
    EXPECT_EQ(remote("a.htm"), "theirs, longer");
    EXPECT_EQ(remote("b.htm"), "BBBB");
    EXPECT_FALSE(ftp::ftptest::exists(root + "/c.htm"));
    EXPECT_EQ(remote("d.htm"), "mine d.htm");
    EXPECT_EQ(kept->ui.shown.at(0).text, pt::published(1, 0, remoteFolder()));

    // They stay listed until the user decides; ticked, they are replaced.
    auto replaced = publish([](ScriptedPublishUi& ui) {
        ui.replies = {Reply::Ok};
        ui.decide = [](PublishPlan& plan, const std::function<bool()>&) {
            for (auto& e : plan.changedOnServer) e.ticked = e.path != "a.htm";
            return true;
        };
    });
    EXPECT_EQ(pathsOf(replaced->plan().changedOnServer), (std::vector<std::string>{"a.htm", "b.htm", "c.htm"}));
    EXPECT_EQ(remote("a.htm"), "theirs, longer");
    EXPECT_EQ(remote("b.htm"), "mine b.htm");
    EXPECT_EQ(remote("c.htm"), "mine c.htm");
    EXPECT_EQ(replaced->outcome.uploaded, (std::vector<std::string>{"b.htm", "c.htm"}));
    auto last = publish();
    EXPECT_EQ(pathsOf(last->plan().changedOnServer), std::vector<std::string>{"a.htm"});
    EXPECT_TRUE(last->plan().uploads.empty());
}

TEST_P(PublishTest, ACancelledPublishGoesOnWhereItStopped) {
    for (int i = 0; i < 6; ++i)
        local("page" + std::to_string(i) + ".htm", std::string(100000, static_cast<char>('a' + i)));
    // Cancel is pressed once two files are on the server.
    auto stopped = publish([this](ScriptedPublishUi& ui) {
        ui.replies = {Reply::Ok};
        ui.watch = [this](ftp::RemoteSession&) { return pagesBelow(root) < 2; };
    });
    // Cancel may come after the second file took its name, before its upload
    // ended: that one counts as not done, and is known as ours next time.
    const std::size_t done = stopped->outcome.uploaded.size();
    EXPECT_GE(done, 1u);
    EXPECT_LT(done, 6u);
    EXPECT_TRUE(stopped->outcome.stopped);
    ASSERT_EQ(stopped->ui.shown.size(), 1u);
    EXPECT_EQ(stopped->ui.shown[0].text, pt::stopped(done, 6));
    EXPECT_EQ(stopped->ui.shown[0].icon, ftp::Icon::Information);
    // No partial file is left, and nothing half written carries a page's name.
    for (const auto& name : filesBelow(root)) {
        EXPECT_FALSE(ftp::isPartialUploadName(name)) << name;
        EXPECT_EQ(remote(name).size(), 100000u) << name;
    }

    auto rest = publish([](ScriptedPublishUi& ui) { ui.replies = {Reply::Ok}; });
    EXPECT_EQ(rest->plan().uploads.size(), 6 - done);
    EXPECT_EQ(kindsOf(rest->plan().uploads), std::vector<PlanKind>(6 - done, PlanKind::New));
    EXPECT_TRUE(rest->plan().changedOnServer.empty());
    EXPECT_EQ(filesBelow(root).size(), 6u);
    EXPECT_TRUE(record(rest->recordPath).started.empty());
}

TEST_P(PublishTest, DeletesOnlyWhatIsAskedAndTicked) {
    local("index.htm", "home");
    local("sub/keep.gif", "GIF");
    onServer("old.htm", "old", past);
    onServer("sub/old.gif", "old gif", past);
    onServer("gone/deeper/x.txt", "x", past);
    // Not the site's to delete: a case twin of a local page, which a server
    // that ignores letter case takes for it, and an unfinished upload.
    onServer("INDEX.HTM", "twin", past);
    onServer(".orvel-0123456789ab.part", "partial", past);

    // Not asked: nothing is listed and nothing goes.
    auto plain = publish([](ScriptedPublishUi& ui) { ui.replies = {Reply::Ok}; });
    EXPECT_FALSE(plain->plan().deletionsListed);
    EXPECT_TRUE(plain->outcome.deleted.empty());
    EXPECT_TRUE(ftp::ftptest::exists(root + "/old.htm"));

    // Listed, but the box not left ticked: still nothing goes.
    auto listedOnly = publish([](ScriptedPublishUi& ui) {
        ui.decide = [](PublishPlan&, const std::function<bool()>& findDeletions) {
            EXPECT_TRUE(findDeletions());
            return true;
        };
    });
    const PublishPlan& listed = listedOnly->plan();
    EXPECT_TRUE(listed.deletionsListed);
    EXPECT_EQ(pathsOf(listed.deletions), (std::vector<std::string>{"gone/deeper/x.txt", "old.htm", "sub/old.gif"}));
    EXPECT_EQ(kindsOf(listed.deletions), std::vector<PlanKind>(3, PlanKind::Delete));
    EXPECT_TRUE(ftp::ftptest::exists(root + "/old.htm"));

    // Asked, with one entry unticked.
    auto asked = publish([](ScriptedPublishUi& ui) {
        ui.replies = {Reply::Ok};
        ui.decide = [](PublishPlan& plan, const std::function<bool()>& findDeletions) {
            EXPECT_TRUE(findDeletions());
            plan.deleteAsked = true;
            for (auto& e : plan.deletions) e.ticked = e.path != "sub/old.gif";
            return true;
        };
    });
    EXPECT_EQ(asked->outcome.deleted, (std::vector<std::string>{"gone/deeper/x.txt", "old.htm"}));
    EXPECT_EQ(asked->ui.shown.at(0).text, pt::published(0, 2, remoteFolder()));
    EXPECT_FALSE(ftp::ftptest::exists(root + "/old.htm"));
    EXPECT_FALSE(ftp::ftptest::exists(root + "/gone/deeper/x.txt"));
    EXPECT_TRUE(ftp::ftptest::exists(root + "/sub/old.gif"));
    EXPECT_EQ(remote("INDEX.HTM"), "twin");
    EXPECT_EQ(remote("index.htm"), "home");
}

INSTANTIATE_TEST_SUITE_P(Servers, PublishTest,
                         ::testing::Values(ServerKind::PyFtp, ServerKind::PyFtpList, ServerKind::Vsftpd,
                                           ServerKind::Sshd),
                         printKind);

// The cases that need one kind of server only.
class PublishOnPyFtpTest : public PublishTest {
protected:
    void SetUp() override { start(ServerKind::PyFtp); }
};

TEST_F(PublishOnPyFtpTest, AKilledServerLeavesARecordThatGoesOnWhereItStopped) {
    for (int i = 0; i < 6; ++i)
        local("page" + std::to_string(i) + ".htm", std::string(2000000, static_cast<char>('a' + i)));
    // The server dies once two files are there, in the middle of the third.
    bool killed = false;
    auto broken = publish([&](ScriptedPublishUi& ui) {
        ui.replies = {Reply::Ok};
        ui.watch = [&](ftp::RemoteSession& session) {
            if (!killed && pagesBelow(root) >= 2 && session.bytesMoved() > 0) {
                killed = true;
                server->kill();
            }
            return true;
        };
    });
    ASSERT_TRUE(killed);
    const std::size_t done = broken->outcome.uploaded.size();
    ASSERT_EQ(broken->outcome.failed.size(), 1u);
    EXPECT_EQ(broken->outcome.failed[0].why, pt::connectionLost);
    EXPECT_EQ(broken->outcome.notTried, 6 - done - 1);
    EXPECT_EQ(broken->ui.shown.at(0).text, pt::someNotPublished(broken->outcome.failed, 6 - done - 1));
    EXPECT_EQ(broken->ui.shown.at(0).icon, ftp::Icon::Error);
    // The file cut off is recorded as begun, not as published.
    const PublishRecord cut = record(broken->recordPath);
    EXPECT_EQ(cut.files.size(), done);
    EXPECT_EQ(cut.started.count(broken->outcome.failed[0].path), 1u);

    server->restart();
    auto rest = publish([](ScriptedPublishUi& ui) { ui.replies = {Reply::Ok}; });
    EXPECT_EQ(rest->plan().uploads.size(), 6 - done);
    EXPECT_TRUE(rest->plan().changedOnServer.empty());
    EXPECT_EQ(filesBelow(root).size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(remote("page" + std::to_string(i) + ".htm"), std::string(2000000, static_cast<char>('a' + i)));
}

TEST_F(PublishOnPyFtpTest, ALoginThatLandsElsewhereStartsTheRecordAfresh) {
    local("index.htm", "home");
    local("sub/page.htm", "page");
    auto first = publish([](ScriptedPublishUi& ui) { ui.replies = {Reply::Ok}; });
    {
        // As if the account's login had put it in another folder last time,
        // with the files as they are here.
        PublishRecord moved = record(first->recordPath);
        ASSERT_EQ(moved.files.size(), 2u);
        moved.remoteFolder = "/somewhere/else";
        const std::string text = recordText(moved);
        ASSERT_TRUE(common::safefile::writeFileSafely(first->recordPath, text.data(), text.size()));
        ::truncate((first->recordPath.substr(0, first->recordPath.size() - 7) + ".journal").c_str(), 0);
    }
    // Nothing of that record counts here: every file is read and is new, over the server's copy.
    auto again = publish([](ScriptedPublishUi& ui) { ui.replies = {Reply::Ok}; });
    EXPECT_EQ(pathsOf(again->plan().uploads), (std::vector<std::string>{"index.htm", "sub/page.htm"}));
    EXPECT_EQ(kindsOf(again->plan().uploads), std::vector<PlanKind>(2, PlanKind::NewOverServerFile));
    const PublishRecord r = record(again->recordPath);
    EXPECT_EQ(r.remoteFolder, "/");
    ASSERT_EQ(r.files.size(), 2u);
    EXPECT_EQ(r.files.at("index.htm").sha256, "4ea140588150773ce3aace786aeef7f4049ce100fa649c94fbbddb960f1da942");
}

// A site kept under version control: the repository's own folders (and the
// ".git" file of a linked working tree) are the site's history, never part of
// it. They are not published, and their copies on the server are not offered
// for deletion either; names that merely look alike are files like others.
TEST_F(PublishOnPyFtpTest, VersionControlFoldersAreNeitherPublishedNorDeleted) {
    local("index.htm", "home");
    local(".git/HEAD", "ref: refs/heads/main");
    local(".git/objects/ab/cdef0123", "blob");
    local("sub/.svn/entries", "12");
    local(".hg/store/data/index.htm.i", "revlog");
    local("CVS/Entries", "/index.htm/1.1///");
    local("linked/.git", "gitdir: /elsewhere/.git/worktrees/linked");
    local("linked/page.htm", "page");
    local(".gitignore", "*.bak");
    local("notes/CVS", "a file of that name");
    local("cvs/readme.txt", "another letter case");
    onServer(".git/config", "[core]", past);
    onServer("sub/.svn/wc.db", "db", past);
    onServer("old.htm", "old", past);

    auto run = publish([](ScriptedPublishUi& ui) {
        ui.replies = {Reply::Ok};
        ui.decide = [](PublishPlan& plan, const std::function<bool()>& findDeletions) {
            EXPECT_TRUE(findDeletions());
            plan.deleteAsked = true;
            for (auto& e : plan.deletions) e.ticked = true;
            return true;
        };
    });
    EXPECT_EQ(pathsOf(run->plan().uploads),
              (std::vector<std::string>{".gitignore", "cvs/readme.txt", "index.htm", "linked/page.htm", "notes/CVS"}));
    EXPECT_TRUE(run->plan().refused.empty()) << "left out without a word";
    EXPECT_EQ(pathsOf(run->plan().deletions), std::vector<std::string>{"old.htm"});
    EXPECT_EQ(filesBelow(root), (std::vector<std::string>{".git/config", ".gitignore", "cvs/readme.txt", "index.htm",
                                                          "linked/page.htm", "notes/CVS", "sub/.svn/wc.db"}));
}

TEST_F(PublishOnPyFtpTest, NamesThatCannotBeUsedOnAServerNeverReachIt) {
    const std::string log = tmp / "commands.log";
    server.reset();
    start(ServerKind::PyFtp, log);
    local("index.htm", "home");
    local("evil\r\nDELE index.htm", "x");
    local("line\nend.htm", "x");
    local(".orvel-00000000000a.part", "x");
    local("tempweb.htm", "preview");
    local("bad\nfolder/inside.htm", "x");
    fs::create_symlink("/etc/passwd", site + "/passwd.htm");
    ASSERT_EQ(::mkfifo((site + "/pipe.htm").c_str(), 0600), 0);
    // Blanks and backslashes are names like any other.
    local("with blank\\and more.htm", "odd");

    auto run = publish([](ScriptedPublishUi& ui) { ui.replies = {Reply::Ok}; });
    std::vector<std::string> refused;
    for (const auto& r : run->plan().refused) refused.push_back(r.path + ": " + r.why);
    EXPECT_EQ(refused, (std::vector<std::string>{
                           std::string(".orvel-00000000000a.part: ") + pt::partialName,
                           std::string("bad\nfolder: ") + pt::badName,
                           std::string("evil\r\nDELE index.htm: ") + pt::badName,
                           std::string("line\nend.htm: ") + pt::badName,
                           std::string("passwd.htm: ") + pt::symbolicLink,
                           std::string("pipe.htm: ") + pt::notRegular,
                           std::string("tempweb.htm: ") + pt::previewFile,
                       }));
    EXPECT_EQ(pathsOf(run->plan().uploads), (std::vector<std::string>{"index.htm", "with blank\\and more.htm"}));
    EXPECT_EQ(filesBelow(root), (std::vector<std::string>{"index.htm", "with blank\\and more.htm"}));
    const std::string commands = ftp::ftptest::readFile(log);
    EXPECT_EQ(commands.find("DELE"), std::string::npos);
    EXPECT_EQ(commands.find("evil"), std::string::npos);
    EXPECT_EQ(commands.find("passwd"), std::string::npos);
}

TEST(PublishOnHostileServerTest, ListedNamesThatAreNoPathStepAreNeverOfferedForDeletion) {
    ftp::ftptest::TempDir tmp;
    const std::string site = tmp / "site";
    ftp::ftptest::writeFile(site + "/index.htm", "home");
    for (const char* mode : {"names", "loop"}) {
        SCOPED_TRACE(mode);
        ftp::ftptest::HostileServer hostile(mode);
        ScriptedPublishUi ui;
        std::vector<std::string> offered;
        ui.decide = [&](PublishPlan& plan, const std::function<bool()>& findDeletions) {
            EXPECT_TRUE(findDeletions());
            offered = pathsOf(plan.deletions);
            return false;
        };
        const ftp::SelectedAccount account{"me", "anyone", "127.0.0.1:" + std::to_string(hostile.port()), "pw", ""};
        Publisher publisher(ui, account, site, {tmp / "Orvel.ini", tmp / "records", &ftp::openCurlSession});
        publisher.run();
        ASSERT_EQ(ui.plans.size(), 1u);
        EXPECT_TRUE(ui.shown.empty());
        if (std::string(mode) == "names")
            EXPECT_EQ(offered, (std::vector<std::string>{std::string(3000, 'L'), "back\\slash", "ok.txt"}));
        else
            EXPECT_TRUE(offered.empty()) << "a folder that holds itself ends at the depth limit";
    }
}

}  // namespace site
