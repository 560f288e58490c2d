// SPDX-License-Identifier: GPL-3.0-or-later
// Kill tests: a typist killed at random moments; its record and its page must hold what it had at most 2 s before.
#include "recovery/OrphanRecords.h"

#include <gtest/gtest.h>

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

// leftRecord tells whether the typist left a record behind.
void killAndCheck(const Kill& k, bool& leftRecord) {
    SCOPED_TRACE("seed " + std::to_string(k.seed) + ", killed after " + std::to_string(k.after.count()) +
                 " ms, a save in " + std::to_string(k.saveOneIn) + (k.fileBase ? ", the file as base" : ""));
    leftRecord = false;
    ScratchDir dir;
    const std::string folder = dir / "recovery", page = dir / "page.htm", log = dir / "typist.log";
    const std::string start = TypingScript::startText(k.seed, 300000);
    ASSERT_TRUE(safefile::writeFileSafely(page, start.data(), start.size()));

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

    // Replays the script: the text after every logged edit and the one after
    // the edit that may have been under way when the kill came.
    TypingScript script(k.seed, k.saveOneIn);
    std::string text = start;
    std::set<recovery::Digest> recent;  // texts held at some moment within 2 s of the kill
    std::set<recovery::Digest> pageMayHold{recovery::digestOf(start)};
    const std::int64_t window = killedAt - 2'000'000'000;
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
        if (until >= window) recent.insert(recovery::digestOf(text));
    }

    std::string onDisk;
    ASSERT_TRUE(safefile::readWholeFile(page, onDisk));
    EXPECT_TRUE(pageMayHold.count(recovery::digestOf(onDisk))) << "the page holds its last saved bytes";

    recovery::OrphanRecords found(folder);
    EXPECT_TRUE(found.unreadable().empty()) << found.unreadable()[0].name << ": " << found.unreadable()[0].reason;
    ASSERT_LE(found.records().size(), 1u);
    if (found.records().empty()) {
        // The document was saved (or not yet changed long enough) within the window.
        EXPECT_TRUE(recent.count(recovery::digestOf(onDisk))) << "no record, and the page is older than 2 s";
    } else {
        const recovery::FoundRecord& r = found.records()[0];
        EXPECT_FALSE(r.content.endLost);
        EXPECT_TRUE(recent.count(recovery::digestOf(r.content.text)))
            << "the record holds a text older than 2 s (" << last << " edits logged)";
        EXPECT_NE(r.file, recovery::FileState::Missing);
        // Only the typist writes the page: a record whose file changed since
        // would be one from before a save that went through.
        EXPECT_NE(r.file, recovery::FileState::Changed) << "a record older than the page is offered";
        leftRecord = true;
    }
}

TEST(RecoveryKill, ATypistKilledAtRandomLosesAtMostTwoSeconds) {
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
        ASSERT_TRUE(safefile::writeFileSafely(page, start.data(), start.size()));
        std::vector<std::string> options{"saveOneIn=200", c.killAt};
        if (c.fileBase) options.emplace_back("fileBase");
        const pid_t pid = startTypist(folder, page, kSeed, log, options);
        ASSERT_GE(pid, 0);
        int status = 0;
        for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; ++waited) {
            if (waited == 3000) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                FAIL() << "the typist did not reach its first save within 30 s";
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
        ASSERT_TRUE(safefile::readWholeFile(page, onDisk));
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
        if (c.replaced) EXPECT_EQ(filesIn(folder), 0u) << "the record and its base went at the start";
        recovery::OrphanRecords again(folder);
        EXPECT_EQ(again.records().size(), c.replaced ? 0u : 1u) << "a record is offered until it is answered";
    }
}

}  // namespace
