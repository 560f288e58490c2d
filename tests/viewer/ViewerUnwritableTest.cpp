// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer beside a "Pathlet.ini" it cannot rewrite (a read-only folder, a full disk): each request is taken once.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "viewer/ViewerChild.h"
#include "viewer/ViewerFixture.h"
#include "viewer/ViewerWindow.h"

namespace viewer {

using namespace viewertest;
using viewer::Viewer;

namespace {

// In the child: how the folder is made unwritable, and the folder.
constexpr const char* howVariable = "PATHLET_TEST_UNWRITABLE_HOW";
constexpr const char* folderVariable = "PATHLET_TEST_UNWRITABLE_FOLDER";

const std::string helpPage =
    "<HTML><BODY><A NAME=\"TOP\"></A><H1>Top</H1><A NAME=\"a\"></A><P>a</P><A NAME=\"b\"></A><P>b</P></BODY></HTML>\n";

std::string key(const std::string& folder, const char* name) {
    return common::pathletini::PathletIni::read(folder + "Pathlet.ini").text(name, "<absent>");
}

// Turns the folder's writability off and on again, as the user it runs as.
struct Writability {
    std::function<void()> off;
    std::function<void()> on;
};

Writability writability(const std::string& how, const std::string& folder) {
    const std::string ini = folder + "Pathlet.ini";
    const std::string filler = folder + "filler";
    if (how == "read-only")
        return {[=] {
                    ASSERT_EQ(::chmod(ini.c_str(), 0444), 0);
                    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
                },
                [=] {
                    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
                    ASSERT_EQ(::chmod(ini.c_str(), 0644), 0);
                }};
    return {[=] {
                // Fill the small file system to its last byte.
                FILE* f = std::fopen(filler.c_str(), "wb");
                ASSERT_NE(f, nullptr);
                const std::string block(4096, 'x');
                while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
                }
                std::fclose(f);
                ASSERT_FALSE(ProgramFolder::read(filler).empty());
            },
            [=] { std::filesystem::remove(filler); }};
}

bool waitFor(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QTest::qWait(10);
    }
    return true;
}

// The viewer below polls ten times a second; a poll it owes comes well within this.
const int pollDeadlineMs = static_cast<int>(testsupport::generousBound(std::chrono::milliseconds(100)).count());

// Lets the viewer's own timer poll for a while and polls by hand as well.
void pollForAWhile(Viewer& v) {
    QTest::qWait(1000);
    for (int i = 0; i < 5; ++i) v.poll();
}

// The child's part: the viewer, its polls and the file, as the user who may not write it.
void runViewerAgainstUnwritableFile(const std::string& how, const std::string& folder) {
    const Writability w = writability(how, folder);
    RecordedPrompts prompts;
    // Polls ten times a second, so a request taken again and again would show quickly.
    Viewer v({folder, PATHLET_BROWSER_MODULE, "", 100}, prompts);

    // A request waits at start and the started marks cannot be stored.
    w.off();
    const std::string atStart = ProgramFolder::read(folder + "Pathlet.ini");
    ASSERT_EQ(v.start(), Viewer::StartResult::Running);
    ASSERT_EQ(v.shownAddresses().size(), 1u);
    pollForAWhile(v);
    EXPECT_EQ(v.shownAddresses().size(), 1u) << "the waiting request is taken once, at start";
    EXPECT_EQ(ProgramFolder::read(folder + "Pathlet.ini"), atStart) << "the file could not be written";
    EXPECT_EQ(v.window()->status().toStdString(), "Loading Help orvel3hlp.htm");

    // Writable again: the next poll stores the marks, without taking the request once more.
    w.on();
    ASSERT_TRUE(waitFor([&] { return key(folder, "LASTTIME") == "999"; }, pollDeadlineMs)) << "stored at a later poll";
    EXPECT_EQ(key(folder, "HANDLE"), std::to_string(v.window()->winId()));
    EXPECT_EQ(v.shownAddresses().size(), 1u);

    // A request written while the viewer runs, whose taken mark cannot be stored.
    common::pathletini::update(folder + "Pathlet.ini", [](common::pathletini::PathletIni& ini) {
        ini.set({{"LASTHELP", "#b"}, {"LASTTIME", "50"}});
    });
    w.off();
    pollForAWhile(v);
    ASSERT_EQ(v.shownAddresses().size(), 2u) << "the request is taken once";
    EXPECT_EQ(v.shownAddresses().back().fragment(), "b");
    EXPECT_EQ(v.window()->status().toStdString(), "LASTHELP #b");
    EXPECT_EQ(key(folder, "LASTTIME"), "50");

    w.on();
    ASSERT_TRUE(waitFor([&] { return key(folder, "LASTTIME") == "999"; }, pollDeadlineMs));
    EXPECT_EQ(v.shownAddresses().size(), 2u);
    EXPECT_FALSE(v.ended());
    EXPECT_TRUE(prompts.calls.empty());
    v.end();
}

}  // namespace

TEST(ViewerUnwritable, EachRequestIsTakenOnceAndMarkedWhenTheFileCanBeWrittenAgain) {
    if (const char* how = std::getenv(howVariable)) {
        runViewerAgainstUnwritableFile(how, std::getenv(folderVariable));
        return;
    }
    const bool root = ::geteuid() == 0;
    bool fullDiskLeftOut = false;
    for (const std::string how : {"read-only", "full disk"}) {
        ProgramFolder folder;
        // The child, maybe the nobody user, must reach the folders.
        ASSERT_EQ(::chmod(folder.root.c_str(), 0755), 0);
        const std::string home = folder.root + "/home";
        std::filesystem::create_directory(home);
        bool mounted = false;
        if (how == "full disk") {
            // A tmpfs is the one full disk that root cannot write past.
            mounted = root && ::mount("tmpfs", folder.path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") == 0;
            if (!mounted) {
                ASSERT_FALSE(root) << "root could not mount a small file system";
                fullDiskLeftOut = true;
                continue;
            }
        }
        ProgramFolder::write(folder.path + "orvel3hlp.htm", helpPage);
        folder.setIni("HelpFile = orvel3hlp.htm\r\nTitle = Orvel V3.0\r\nLASTHELP = #a\r\nLASTTIME = 50\r\n");
        if (root) {
            for (const std::string& p : {folder.path, folder.path + "orvel3hlp.htm", folder.path + "Pathlet.ini", home})
                ASSERT_EQ(::chown(p.c_str(), nobodyUser, nobodyGroup), 0) << p;
        }

        const ChildResult child =
            runTestInChild(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
                               std::string(".") + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                           {std::string(howVariable) + "=" + how, std::string(folderVariable) + "=" + folder.path},
                           home, folder.root + "/child.log");
        EXPECT_TRUE(child.exited && child.code == 0) << how << ":\n" << child.output;

        std::error_code ec;
        std::filesystem::permissions(folder.path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
        if (mounted) ::umount2(folder.path.c_str(), MNT_DETACH);
    }
    if (fullDiskLeftOut) GTEST_SKIP() << "the full disk case needs root, to mount a small file system";
}

}  // namespace viewer
