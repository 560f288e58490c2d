// SPDX-License-Identifier: GPL-3.0-or-later
// Recent-file list order and captions.
#include <gtest/gtest.h>

#include "documents/RecentFiles.h"

namespace documents {

namespace {

// Ten distinct paths fill the list, so noting an eleventh must push one out. Index 0 holds "/f1",
// which the tests count as entry 1.
RecentFiles full() {
    std::array<std::string, 10> e;
    for (int i = 0; i < 10; ++i) e[i] = "/f" + std::to_string(i + 1);
    return RecentFiles(e);
}

// Copied into a vector so that one comparison checks both the order and the length against a row's
// expected list.
std::vector<std::string> entries(const RecentFiles& r) { return {r.entries().begin(), r.entries().end()}; }

}  // namespace

TEST(RecentFiles, NotingMovesOrPushes) {
    const struct {
        const char* name;
        std::string path;
        // What note() must return: false when the path is already at the top, true when the order
        // or the contents change.
        bool changed;
        std::vector<std::string> expected;
    } rows[] = {
        {"new_path_drops_entry_10",
         "/new",
         true,
         {"/new", "/f1", "/f2", "/f3", "/f4", "/f5", "/f6", "/f7", "/f8", "/f9"}},
        {"entry_3_moves_to_top", "/f3", true, {"/f3", "/f1", "/f2", "/f4", "/f5", "/f6", "/f7", "/f8", "/f9", "/f10"}},
        {"entry_10_moves_to_top",
         "/f10",
         true,
         {"/f10", "/f1", "/f2", "/f3", "/f4", "/f5", "/f6", "/f7", "/f8", "/f9"}},
        {"entry_1_changes_nothing",
         "/f1",
         false,
         {"/f1", "/f2", "/f3", "/f4", "/f5", "/f6", "/f7", "/f8", "/f9", "/f10"}},
        // Letter case tells files apart on this file system.
        {"case_differs_is_new", "/F3", true, {"/F3", "/f1", "/f2", "/f3", "/f4", "/f5", "/f6", "/f7", "/f8", "/f9"}},
    };
    for (const auto& row : rows) {
        // A fresh list for each row, since note() reorders it in place.
        RecentFiles r = full();
        EXPECT_EQ(r.note(row.path), row.changed) << row.name;
        EXPECT_EQ(entries(r), row.expected) << row.name;
    }
}

TEST(RecentFiles, EmptyListFillsFromTheTop) {
    RecentFiles r;
    r.note("/a");
    r.note("/b");
    EXPECT_EQ(r.entry(1), "/b");
    EXPECT_EQ(r.entry(2), "/a");
    // Two notes fill entries 1 and 2; an unfilled entry reads as an empty string, and its caption
    // keeps the number and dash.
    EXPECT_EQ(r.entry(3), "");
    EXPECT_EQ(r.caption(1), "1 - /b");
    EXPECT_EQ(r.caption(10), "10 - ");
}

}  // namespace documents
