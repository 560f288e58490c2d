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
};

// leftRecord tells whether the typist left a record behind.
void killAndCheck(const Kill& k, bool& leftRecord) {
    SCOPED_TRACE("seed " + std::to_string(k.seed) + ", killed after " + std::to_string(k.after.count()) + " ms");
    leftRecord = false;
    ScratchDir dir;
    const std::string folder = dir / "recovery", page = dir / "page.htm", log = dir / "typist.log";
    const std::string start = TypingScript::startText(k.seed, 300000);
    ASSERT_TRUE(common::safefile::writeFileSafely(page, start.data(), start.size()));

    const std::string seed = std::to_string(k.seed);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl(ORVEL_TYPIST, ORVEL_TYPIST, folder.c_str(), page.c_str(), seed.c_str(), log.c_str(), nullptr);
        ::_exit(127);
    }
    std::this_thread::sleep_for(k.after);
    ::kill(pid, SIGKILL);
    const std::int64_t killedAt = steadyNs();
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the typist ended by itself with " << WEXITSTATUS(status);

    // When each edit was made, as the typist logged it (a cut last line is dropped).
    std::vector<std::int64_t> madeAt{0};
    std::ifstream in(log);
    for (std::string line; std::getline(in, line) && !in.eof();) {
        std::istringstream fields(line);
        std::uint64_t n = 0;
        std::int64_t t = 0;
        if (!(fields >> n >> t) || n != madeAt.size()) break;
        madeAt.push_back(t);
    }
    const std::size_t last = madeAt.size() - 1;

    // Replays the script: the text after every logged edit and the one after
    // the edit that may have been under way when the kill came.
    TypingScript script(k.seed);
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
    ASSERT_TRUE(common::safefile::readWholeFile(page, onDisk));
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

}  // namespace

}  // namespace recovery
