// SPDX-License-Identifier: GPL-3.0-or-later
// The record of text waiting for styles: ranges kept in step with inserted and deleted text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/UnstyledRanges.h"

namespace editor {

using editor::UnstyledRanges;
using Ranges = std::vector<UnstyledRanges::Range>;

namespace {

// The same record as one flag per byte, the plain way.
struct Model {
    // One flag for each byte of the text, so the size of the vector is the length of the text.
    // Ranges are worked out from the flags on request, so they cannot overlap, touch or fall out
    // of order.
    std::vector<bool> waits;
    void add(long from, long to) {
        for (long i = from; i < to; ++i) waits[static_cast<std::size_t>(i)] = true;
    }
    void remove(long from, long to) {
        for (long i = from; i < to; ++i) waits[static_cast<std::size_t>(i)] = false;
    }
    void inserted(long at, long length) {
        // New bytes wait only when they land inside a waiting stretch.
        const auto u = static_cast<std::size_t>(at);
        // Both neighbours must wait, and the two bounds checks come first so that neither flag is
        // read outside the vector at the start or end of the text. With [10,20) waiting, inserting
        // at 15 looks at bytes 14 and 15 and grows the range; at 10 or 20 one neighbour is clear,
        // so the new bytes stay clear.
        const bool inside = at > 0 && u < waits.size() && waits[u - 1] && waits[u];
        waits.insert(waits.begin() + at, static_cast<std::size_t>(length), inside);
    }
    // Erasing closes the gap, so stretches on both sides of the deleted bytes become neighbours
    // and come out as one range: deleting 20 to 30 between [10,20) and [30,40) leaves [10,30).
    void deleted(long at, long length) { waits.erase(waits.begin() + at, waits.begin() + at + length); }
    Ranges ranges() const {
        Ranges out;
        for (std::size_t i = 0; i < waits.size(); ++i) {
            if (!waits[i]) continue;
            // The end of a range is exclusive, so it equals i exactly when the byte before was
            // flagged too; then the last range grows by one instead of a new one starting.
            if (!out.empty() && out.back().to == static_cast<long>(i))
                ++out.back().to;
            else
                out.push_back({static_cast<long>(i), static_cast<long>(i) + 1});
        }
        return out;
    }
};

// Comparing text makes a failed check print both lists in readable form. No ranges give an empty
// string.
std::string show(const Ranges& rs) {
    std::string s;
    for (const auto& r : rs) s += "[" + std::to_string(r.from) + "," + std::to_string(r.to) + ")";
    return s;
}

}  // namespace

TEST(UnstyledRanges, KeepsOrderedSeparateRangesThroughEdits) {
    // Builds the two ranges anew for every row, so no row sees the edits of another.
    const auto start = [] {
        UnstyledRanges u;
        u.add(10, 20);
        u.add(30, 40);
        return u;
    };
    const struct {
        const char* name;
        void (*apply)(UnstyledRanges&);
        Ranges expected;
    } rows[] = {
        {"adding_a_touching_range_joins_it", [](UnstyledRanges& u) { u.add(20, 25); }, {{10, 25}, {30, 40}}},
        {"adding_across_both_joins_them", [](UnstyledRanges& u) { u.add(15, 35); }, {{10, 40}}},
        {"an_empty_add_changes_nothing", [](UnstyledRanges& u) { u.add(5, 5); }, {{10, 20}, {30, 40}}},
        {"removing_the_middle_splits", [](UnstyledRanges& u) { u.remove(12, 18); }, {{10, 12}, {18, 20}, {30, 40}}},
        {"removing_across_ends_trims", [](UnstyledRanges& u) { u.remove(15, 35); }, {{10, 15}, {35, 40}}},
        {"removing_everything", [](UnstyledRanges& u) { u.remove(0, 100); }, {}},
        {"inserting_before_moves_both", [](UnstyledRanges& u) { u.inserted(5, 3); }, {{13, 23}, {33, 43}}},
        {"inserting_inside_grows_that_one", [](UnstyledRanges& u) { u.inserted(15, 3); }, {{10, 23}, {33, 43}}},
        {"inserting_at_a_start_moves_it", [](UnstyledRanges& u) { u.inserted(10, 3); }, {{13, 23}, {33, 43}}},
        {"inserting_at_an_end_leaves_it", [](UnstyledRanges& u) { u.inserted(20, 3); }, {{10, 20}, {33, 43}}},
        {"deleting_inside_shrinks", [](UnstyledRanges& u) { u.deleted(12, 5); }, {{10, 15}, {25, 35}}},
        {"deleting_a_whole_range_drops_it", [](UnstyledRanges& u) { u.deleted(5, 20); }, {{10, 20}}},
        {"deleting_the_gap_joins_them", [](UnstyledRanges& u) { u.deleted(20, 10); }, {{10, 30}}},
        {"deleting_after_everything", [](UnstyledRanges& u) { u.deleted(50, 10); }, {{10, 20}, {30, 40}}},
    };
    for (const auto& r : rows) {
        UnstyledRanges u = start();
        r.apply(u);
        EXPECT_EQ(show(u.ranges()), show(r.expected)) << r.name;
    }
    UnstyledRanges u = start();
    // The size counts bytes, not ranges: 10 in [10,20) and 10 in [30,40).
    EXPECT_EQ(u.first(), 10);
    EXPECT_EQ(u.size(), 20);
    // Positions 9 and 20 lie just outside the first range, 20 being its exclusive end, while 10
    // and 19 are its first and last bytes.
    EXPECT_EQ(u.find(9), nullptr);
    ASSERT_NE(u.find(10), nullptr);
    EXPECT_EQ(u.find(19)->to, 20);
    EXPECT_EQ(u.find(20), nullptr);
    EXPECT_EQ(u.find(39)->from, 30);
}

TEST(UnstyledRanges, AgreesWithAFlagPerByteOverRandomEdits) {
    // A fixed seed repeats the same edits, so a reported round and operation can be reached again.
    std::mt19937 rng(20240516);
    for (int round = 0; round < 20; ++round) {
        UnstyledRanges u;
        Model m;
        m.waits.assign(200, false);
        for (int op = 0; op < 300; ++op) {
            const long n = static_cast<long>(m.waits.size());
            // The position may be n itself, the end of the text, where the length can only be 0.
            // Elsewhere the length is cut to n - at, so adding, removing and deleting stay inside
            // the text.
            const long at = std::uniform_int_distribution<long>(0, n)(rng);
            const long len = std::uniform_int_distribution<long>(0, std::min(30L, n - at))(rng);
            switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
            case 0:
                u.add(at, at + len);
                m.add(at, at + len);
                break;
            case 1:
                u.remove(at, at + len);
                m.remove(at, at + len);
                break;
            case 2:
                // One more than the drawn length, so an insertion always adds at least a byte.
                u.inserted(at, len + 1);
                m.inserted(at, len + 1);
                break;
            default:
                u.deleted(at, len);
                m.deleted(at, len);
                break;
            }
            // Checked after each operation, so the message names the first edit at which the two
            // records part.
            ASSERT_EQ(show(u.ranges()), show(m.ranges())) << "round " << round << ", operation " << op;
        }
    }
}

// Many scattered edits far from the window (a replace-all) must not make every
// later edit walk thousands of ranges: the closest ones are merged, which only
// ever adds bytes to restyle.
TEST(UnstyledRanges, ManyRangesAreMergedIntoFewerThatCoverThemAll) {
    UnstyledRanges u;
    const long count = 5000;
    // Ranges of 3 bytes lie 98 bytes apart, or 91 where i % 7 falls from 6 back to 0 (609 to 700),
    // so some neighbours are closer than others.
    for (long i = 0; i < count; ++i) u.add(i * 100 + (i % 7), i * 100 + (i % 7) + 3);
    EXPECT_LE(u.ranges().size(), UnstyledRanges::maxRanges);
    for (long i = 0; i < count; ++i) {
        const long p = i * 100 + (i % 7);
        ASSERT_NE(u.find(p), nullptr) << p;
        // The end is exclusive, so p + 2 is the last byte that was added.
        ASSERT_NE(u.find(p + 2), nullptr) << p;
    }
    // Strictly less, because ranges that touch must already have been joined.
    for (std::size_t i = 1; i < u.ranges().size(); ++i) ASSERT_LT(u.ranges()[i - 1].to, u.ranges()[i].from);
}

}  // namespace editor
