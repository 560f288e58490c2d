// SPDX-License-Identifier: GPL-3.0-or-later
// The memory rule for loading files: what a file needs, what the machine has, the longest line.
#include <gtest/gtest.h>

#include <string>

#include "documents/LoadBudget.h"

using namespace loadbudget;

TEST(LoadBudget, MemAvailableIsReadFromMeminfo) {
    const struct {
        const char* name;
        const char* text;
        std::optional<std::uint64_t> bytes;
    } rows[] = {
        {"ordinary", "MemTotal:       24000000 kB\nMemFree:  100 kB\nMemAvailable:   21990232 kB\nBuffers: 1 kB\n",
         std::uint64_t{21990232} * 1024},
        {"last line without a line end", "MemFree: 1 kB\nMemAvailable: 7 kB", std::uint64_t{7} * 1024},
        {"missing", "MemTotal: 5 kB\nMemFree: 1 kB\n", std::nullopt},
        {"not a number", "MemAvailable: lots kB\n", std::nullopt},
        {"another unit", "MemAvailable: 7 MB\n", std::nullopt},
        {"a key that only starts alike", "MemAvailableX: 7 kB\n", std::nullopt},
        {"too large to count in bytes", "MemAvailable: 99999999999999999999 kB\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(memAvailableFrom(r.text), r.bytes);
    }
    EXPECT_TRUE(memAvailable().has_value()) << "this machine has a /proc/meminfo";
}

// A file fits when what it needs, the reserve kept aside, is at most what is
// free; the longest line counts for its layout.
TEST(LoadBudget, AFileFitsWhenItsTextStylesAndLongestLineFitBesideTheReserve) {
    const std::uint64_t gib = std::uint64_t{1} << 30;
    EXPECT_EQ(bytesNeeded(gib), static_cast<std::uint64_t>(bytesPerByte * gib));
    EXPECT_EQ(bytesNeeded(gib, MiB), static_cast<std::uint64_t>(bytesPerByte * gib + layoutBytesPerByte * MiB));
    const std::uint64_t need = bytesNeeded(3 * gib);
    EXPECT_TRUE(fits(need, need + reserve));
    EXPECT_FALSE(fits(need, need + reserve - 1));
    EXPECT_FALSE(fits(0, reserve)) << "nothing at all fits where only the reserve is free";
    EXPECT_FALSE(fits(bytesNeeded(UINT64_MAX), UINT64_MAX)) << "no overflow for absurd sizes";
    EXPECT_EQ(typingRoom(0), 64u * 1024);
    EXPECT_EQ(typingRoom(160 * MiB), 10 * MiB);
    EXPECT_EQ(typingRoom(std::uint64_t{4} << 30), 64 * MiB);
}

TEST(LoadBudget, LongestLineCountsLinesEndedByLfCrOrBoth) {
    const std::string longRun(5000, 'x');
    const struct {
        const char* name;
        std::string text;
        std::uint64_t longest;
    } rows[] = {
        {"empty", "", 0},
        {"no line end", "abcdef", 6},
        {"LF", "ab\nabcd\nabc", 4},
        {"CR LF", "ab\r\nabcd\r\n", 5},  // a short line's CR may count: at most one byte
        {"lone CRs in a long stretch", longRun + "\r" + longRun + "x\r" + "ab", 5001},
        {"CR LF in a long stretch", longRun + "\r\n" + longRun, 5000},
        {"one long line, then short ones", longRun + "\nab\ncd", 5000},
        {"trailing line end", "abc\n", 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        LongestLine whole;
        whole.feed(r.text.data(), r.text.size());
        EXPECT_EQ(whole.longest(), r.longest);
        // The same text handed over in pieces of 7 bytes.
        LongestLine pieces;
        for (std::size_t at = 0; at < r.text.size(); at += 7)
            pieces.feed(r.text.data() + at, std::min<std::size_t>(7, r.text.size() - at));
        EXPECT_LE(pieces.longest(), r.longest + 1);
        EXPECT_GE(pieces.longest(), r.longest);
    }
}
