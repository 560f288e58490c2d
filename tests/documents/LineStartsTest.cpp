// SPDX-License-Identifier: GPL-3.0-or-later
// The line-start scan: every kind of line end, at every place a 64-byte step of the scan can split it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "documents/LineStarts.h"

namespace documents {

namespace {

// One byte at a time, as the editing control counts line ends.
std::vector<std::uint32_t> byHand(const std::string& t) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] == '\n' || (t[i] == '\r' && (i + 1 == t.size() || t[i + 1] != '\n')))
            out.push_back(static_cast<std::uint32_t>(i + 1));
    return out;
}

std::vector<std::uint32_t> scanned(const std::string& t) {
    std::vector<std::uint32_t> out(linestarts::count(t.data(), t.size()));
    EXPECT_EQ(linestarts::find(t.data(), t.size(), out.data()), out.size());
    return out;
}

}  // namespace

TEST(LineStarts, EveryLineEndKindGivesTheStartsTheControlCounts) {
    const std::string x63(63, 'x');
    const struct {
        const char* name;
        std::string text;
        std::vector<std::uint32_t> starts;
    } rows[] = {
        {"empty", "", {}},
        {"no line end", "abc", {}},
        {"LF, CR LF and a lone CR", "a\nb\r\nc\rd", {2, 5, 7}},
        {"LF CR is two line ends", "a\n\rb", {2, 3}},
        {"CR CR LF", "\r\r\n", {1, 3}},
        {"a CR last counts", "ab\r", {3}},
        {"only line ends", "\n\n\r\n\r", {1, 2, 4, 5}},
        {"CR last of a 64-byte step, LF first of the next", x63 + "\r\nz", {65}},
        {"CR last of a step, no LF after", x63 + "\rz", {64}},
        {"LF last of a step", x63 + "\n", {64}},
        {"NUL and high bytes are text", std::string("\0\xff\n\x80", 4), {3}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(scanned(r.text), r.starts);
    }
}

// Random texts of line ends and letters, every length up to three steps and beyond.
TEST(LineStarts, RandomTextsMatchTheByteByByteCount) {
    std::mt19937 random(29);
    const char alphabet[] = {'\r', '\n', 'a', '\r', '\n', 'b', 'c', 'd'};
    for (int round = 0; round < 3000; ++round) {
        std::string t(static_cast<std::size_t>(random() % 300), ' ');
        const int lineEnds = static_cast<int>(random() % 8) + 1;  // some texts are almost all line ends
        for (char& c : t)
            c = alphabet[random() % 8 < static_cast<unsigned>(lineEnds) ? random() % 2 : 2 + random() % 6];
        SCOPED_TRACE(round);
        EXPECT_EQ(scanned(t), byHand(t));
    }
}

TEST(LineStarts, LineLengthLeavesOutItsLineEnd) {
    const std::string t = "ab\r\ncd\ref\n\n";
    EXPECT_EQ(linestarts::lineLength(t.data(), 0, 4), 2u);   // CR LF
    EXPECT_EQ(linestarts::lineLength(t.data(), 4, 7), 2u);   // lone CR
    EXPECT_EQ(linestarts::lineLength(t.data(), 7, 10), 2u);  // LF
    EXPECT_EQ(linestarts::lineLength(t.data(), 10, 11), 0u);
    EXPECT_EQ(linestarts::lineLength(t.data(), 11, 11), 0u);
    EXPECT_TRUE(linestarts::crLfAcross('\r', '\n'));
    EXPECT_FALSE(linestarts::crLfAcross('\n', '\r'));
}

}  // namespace documents
