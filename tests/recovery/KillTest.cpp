// SPDX-License-Identifier: GPL-3.0-or-later
// Kill tests: a typist killed at random moments; its record and its page must hold its newest text on disk.
#include "recovery/OrphanRecords.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "RecoveryTestSupport.h"
#include "TypingScript.h"
#include "common/SafeFile.h"
#include "recovery/RecoveryFolder.h"

namespace recovery {

using namespace recoverytest;

namespace {

std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Kill {
    std::uint64_t seed;
    std::chrono::milliseconds after;
    std::uint64_t saveOneIn = 1000;
    bool fileBase = false;  // the record's base is the page's file
};

pid_t startTypist(const std::string& folder, const std::string& page, std::uint64_t seed, const std::string& log,
                  std::vector<std::string> options) {
    std::vector<std::string> args{ORVEL_TYPIST, folder, page, std::to_string(seed), log};
    args.insert(args.end(), options.begin(), options.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(ORVEL_TYPIST, argv.data());
        ::_exit(127);
    }
    return pid;
}

// When each edit was made, as the typist logged it (a cut last line is
// dropped); entry 0 stands for the start.
std::vector<std::int64_t> editTimes(const std::string& log) {
    std::vector<std::int64_t> madeAt{0};
    std::ifstream in(log);
    for (std::string line; std::getline(in, line) && !in.eof();) {
        std::istringstream fields(line);
        std::uint64_t n = 0;
        std::int64_t t = 0;
        if (!(fields >> n >> t) || n != madeAt.size()) break;
        madeAt.push_back(t);
    }
    return madeAt;
}

// The last edit whose record the typist had seen on disk; 0 for none.
std::uint64_t lastFlushed(const std::string& log) {
    std::uint64_t last = 0;
    std::ifstream in(log + ".flushed");
    for (std::string line; std::getline(in, line) && !in.eof();) last = std::strtoull(line.c_str(), nullptr, 10);
    return last;
}

// leftRecord tells whether the typist left a record behind.
void killAndCheck(const Kill& k, bool& leftRecord) {
    SCOPED_TRACE("seed " + std::to_string(k.seed) + ", killed after " + std::to_string(k.after.count()) +
                 " ms, a save in " + std::to_string(k.saveOneIn) + (k.fileBase ? ", the file as base" : ""));
    leftRecord = false;
    ScratchDir dir;
    const std::string folder = dir / "recovery", page = dir / "page.htm", log = dir / "typist.log";
    const std::string start = TypingScript::startText(k.seed, 300000);
    ASSERT_TRUE(common::safefile::writeFileSafely(page, start.data(), start.size()));

    std::vector<std::string> options{"saveOneIn=" + std::to_string(k.saveOneIn)};
    if (k.fileBase) options.emplace_back("fileBase");
    const pid_t pid = startTypist(folder, page, k.seed, log, options);
    ASSERT_GE(pid, 0);
    std::this_thread::sleep_for(k.after);
    ::kill(pid, SIGKILL);
    const std::int64_t killedAt = steadyNs();
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the typist ended by itself with " << WEXITSTATUS(status);

    const std::vector<std::int64_t> madeAt = editTimes(log);
    const std::size_t last = madeAt.size() - 1;
    const std::uint64_t flushed = lastFlushed(log);
    ASSERT_LE(flushed, last);

    // Replays the script: the text after every logged edit and the one after
    // the edit that may have been under way when the kill came. A recent text
    // is one held since the typist last saw its record on disk, and within
    // the time the record promises (its changes on disk within 2 s), widened
    // for a loaded or slow build: what is tested here is that no older text
    // comes back; how soon a change reaches the disk is not timed here.
    TypingScript script(k.seed, k.saveOneIn);
    std::string text = start;
    std::set<recovery::Digest> recent;
    std::set<recovery::Digest> pageMayHold{recovery::digestOf(start)};
    const std::chrono::nanoseconds promised = testsupport::generousBound(std::chrono::seconds(2));
    const std::int64_t window = killedAt - promised.count();
    for (std::size_t n = 0; n <= last + 1; ++n) {
        if (n > 0) {
            const Edit e = script.next(text.size());
            TypingScript::apply(e, text);
            if (e.kind == Edit::Save) {
                if (n <= last) pageMayHold.clear();
                pageMayHold.insert(recovery::digestOf(text));
            }
        }
        const std::int64_t until = n < last ? madeAt[n + 1] : killedAt;
        if (n >= flushed && until >= window) recent.insert(recovery::digestOf(text));
    }

    std::string onDisk;
    ASSERT_TRUE(common::safefile::readWholeFile(page, onDisk));
    EXPECT_TRUE(pageMayHold.count(recovery::digestOf(onDisk))) << "the page holds its last saved bytes";

    recovery::OrphanRecords found(folder);
    EXPECT_TRUE(found.unreadable().empty()) << found.unreadable()[0].name << ": " << found.unreadable()[0].reason;
    ASSERT_LE(found.records().size(), 1u);
    if (found.records().empty()) {
        // The document was saved (or not yet changed long enough) within the window.
        EXPECT_TRUE(recent.count(recovery::digestOf(onDisk)))
            << "no record, and the page is older than the last record on disk (edit " << flushed << ")";
    } else {
        const recovery::FoundRecord& r = found.records()[0];
        // A kill can cut the entry being written (a write of several pages
        // stops at a fatal signal): the record then gives back its text up to
        // its last whole entry (r.content.endLost), which must still be recent.
        EXPECT_TRUE(recent.count(recovery::digestOf(r.content.text)))
            << "the record holds a text older than it had on disk at edit " << flushed << " (" << last
            << " edits logged)";
        EXPECT_NE(r.file, recovery::FileState::Missing);
        // Only the typist writes the page: a record whose file changed since
        // would be one from before a save that went through.
        EXPECT_NE(r.file, recovery::FileState::Changed) << "a record older than the page is offered";
        leftRecord = true;
    }
}

TEST(RecoveryKill, ATypistKilledAtRandomLosesNothingItsRecordHadOnDisk) {
    std::mt19937 random(2024);
    int withRecord = 0;
    constexpr int kRuns = 25;
    for (std::uint64_t seed = 1; seed <= kRuns; ++seed) {
        bool leftRecord = false;
        killAndCheck({seed, std::chrono::milliseconds(20 + random() % 4000)}, leftRecord);
        withRecord += leftRecord;
        if (HasFatalFailure()) return;
    }
    // Otherwise the runs would show little of the journal.
    EXPECT_GE(withRecord, kRuns / 2) << "too few runs were killed with unsaved changes";
}

// Saves every few dozen edits, so that kills often come between a save that
// went through and the removal of the record it ended; half the rounds have
// the page's file as their records' base.
TEST(RecoveryKill, ATypistKilledAroundItsSavesIsNeverOfferedOlderText) {
    std::mt19937 random(77);
    constexpr int kRuns = 24;
    for (std::uint64_t seed = 101; seed < 101 + kRuns; ++seed) {
        bool leftRecord = false;
        killAndCheck({seed, std::chrono::milliseconds(20 + random() % 1500), 30, seed % 2 == 0}, leftRecord);
        if (HasFatalFailure()) return;
    }
}

// A kill inside the save itself, at its flush of the new bytes (the old file
// still in place) or at its flush of the folder (the file already replaced).
TEST(RecoveryKill, AKillInsideTheSaveLeavesTheNewestTextOnceAndNeverOlderText) {
    struct Case {
        const char* what;
        const char* killAt;
        bool fileBase;
        bool replaced;  // the save's commit came before the kill
    };
    const std::vector<Case> cases{
        {"before the file is replaced, a copied base", "killAt=file", false, false},
        {"before the file is replaced, the file as base", "killAt=file", true, false},
        {"after the file is replaced, a copied base", "killAt=folder", false, true},
        {"after the file is replaced, the file as base", "killAt=folder", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string folder = dir / "recovery", page = dir / "page.htm", log = dir / "typist.log";
        constexpr std::uint64_t kSeed = 5;
        const std::string start = TypingScript::startText(kSeed, 300000);
        ASSERT_TRUE(common::safefile::writeFileSafely(page, start.data(), start.size()));
        std::vector<std::string> options{"saveOneIn=200", c.killAt};
        if (c.fileBase) options.emplace_back("fileBase");
        const pid_t pid = startTypist(folder, page, kSeed, log, options);
        ASSERT_GE(pid, 0);
        int status = 0;
        const auto limit = testsupport::generousBound(std::chrono::seconds(30));
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                FAIL() << "the typist did not reach its first save within " << limit.count() << " ms";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the typist ended without its kill";

        // The text the save was writing: the script up to its first save.
        TypingScript script(kSeed, 200);
        std::string text = start;
        const std::size_t logged = editTimes(log).size() - 1;
        std::size_t edits = 0;
        for (;; ++edits) {
            const Edit e = script.next(text.size());
            if (e.kind == Edit::Save) break;
            TypingScript::apply(e, text);
        }
        ASSERT_EQ(logged, edits) << "every edit before the save is logged, the save itself is not";

        std::string onDisk;
        ASSERT_TRUE(common::safefile::readWholeFile(page, onDisk));
        EXPECT_EQ(recovery::digestOf(onDisk), recovery::digestOf(c.replaced ? text : start));
        {
            recovery::OrphanRecords found(folder);
            EXPECT_TRUE(found.unreadable().empty());
            if (c.replaced) {
                EXPECT_TRUE(found.records().empty()) << "the text was saved: nothing to offer";
            } else {
                ASSERT_EQ(found.records().size(), 1u);
                const recovery::FoundRecord& r = found.records()[0];
                EXPECT_EQ(recovery::digestOf(r.content.text), recovery::digestOf(text)) << "the text being saved";
                EXPECT_EQ(r.file, recovery::FileState::Unchanged);
                EXPECT_FALSE(r.content.endLost);
            }
        }
        if (c.replaced) {
            EXPECT_EQ(filesIn(folder), 0u) << "the record and its base went at the start";
        }
        recovery::OrphanRecords again(folder);
        EXPECT_EQ(again.records().size(), c.replaced ? 0u : 1u) << "a record is offered until it is answered";
    }
}

// A gigabyte page (sparse, with random blocks along it): the record takes
// the page's file as its base, so nothing is copied, and after a kill the
// text comes back whole.
TEST(RecoveryKill, AGigabytePageKilledAfterItsFirstEditsComesBackWhole) {
    ScratchDir dir;
    const std::string folder = dir / "recovery", page = dir / "page.htm", log = dir / "typist.log";
    struct statvfs fs {};
    ASSERT_EQ(::statvfs((dir / "").c_str(), &fs), 0);
    constexpr std::uint64_t kSize = std::uint64_t{1} << 30;
    // The page itself takes little; a base copied where the file cannot be
    // linked would take its whole size.
    if (static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize < kSize + (std::uint64_t{512} << 20))
        GTEST_SKIP() << "the scratch folder's file system has less than 1.5 GiB free for a copy of the page";
    {
        const int fd = ::open(page.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kSize)), 0);
        std::mt19937_64 random(3);
        std::string block(4096, '\0');
        for (std::uint64_t at = 0; at < kSize; at += std::uint64_t{64} << 20) {
            for (char& c : block) c = static_cast<char>(random());
            ASSERT_EQ(::pwrite(fd, block.data(), block.size(), static_cast<off_t>(at)), 4096);
        }
        ::close(fd);
    }
    constexpr std::uint64_t kSeed = 9, kEdits = 20;
    const pid_t pid =
        startTypist(folder, page, kSeed, log, {"saveOneIn=0", "fileBase", "ready=" + std::to_string(kEdits)});
    ASSERT_GE(pid, 0);
    int status = 0;
    bool ready = false;
    const auto limit = testsupport::generousBound(std::chrono::seconds(30));
    for (const auto deadline = std::chrono::steady_clock::now() + limit;
         !ready && std::chrono::steady_clock::now() < deadline;) {
        ready = ::access((log + ".ready").c_str(), F_OK) == 0;
        if (!ready && ::waitpid(pid, &status, WNOHANG) == pid) FAIL() << "the typist ended before it was ready";
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(ready) << "the typist did not load the page and make its edits within " << limit.count() << " ms";

    // Linked, not copied: the page's own inode is the base.
    struct stat pageSt {};
    ASSERT_EQ(::stat(page.c_str(), &pageSt), 0);
    bool linked = false;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        struct stat st {};
        linked = linked ||
                 (e.path().extension() == ".orvb" && ::stat(e.path().c_str(), &st) == 0 && st.st_ino == pageSt.st_ino);
    }
    EXPECT_TRUE(linked);

    recovery::Digest expected{};
    {
        std::string text;
        ASSERT_TRUE(common::safefile::readWholeFile(page, text));
        TypingScript script(kSeed, 0);
        for (std::uint64_t n = 0; n < kEdits; ++n) TypingScript::apply(script.next(text.size()), text);
        expected = recovery::digestOf(text);
    }
    recovery::OrphanRecords found(folder);
    EXPECT_TRUE(found.unreadable().empty());
    ASSERT_EQ(found.records().size(), 1u);
    EXPECT_EQ(recovery::digestOf(found.records()[0].content.text), expected);
    EXPECT_EQ(found.records()[0].file, recovery::FileState::Unchanged);
    EXPECT_FALSE(found.records()[0].content.endLost);
}

}  // namespace

}  // namespace recovery
