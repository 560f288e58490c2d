// SPDX-License-Identifier: GPL-3.0-or-later
// Window and control numbering shared by documents and previews.
#include <gtest/gtest.h>

#include "documents/WindowNumbering.h"

namespace documents {

namespace {

// Takes the next numbers for a document (one control) or a preview (eight above its base).
WindowNumbers add(WindowNumbering& numbering, bool preview = false) {
    const WindowNumbers n = numbering.next();
    numbering.take(n, preview ? n.control + WindowNumbering::previewControls : n.control);
    return n;
}

}  // namespace

TEST(WindowNumbering, OneAboveTheLastWindowAndReusedAfterClosing) {
    WindowNumbering numbering;
    const WindowNumbers first = add(numbering);
    EXPECT_EQ(first.window, 13);
    EXPECT_EQ(first.control, 226);
    const WindowNumbers second = add(numbering);
    EXPECT_EQ(second.window, 14);
    EXPECT_EQ(second.control, 227);
    numbering.release(13);
    const WindowNumbers third = add(numbering);
    EXPECT_EQ(third.window, 15);
    EXPECT_EQ(third.control, 228);
    numbering.release(15);
    EXPECT_EQ(numbering.next().window, 15);  // a closed last window's numbers come back
    numbering.release(14);
    EXPECT_TRUE(numbering.empty());
    EXPECT_EQ(numbering.next().window, 13);
    EXPECT_EQ(numbering.next().control, 226);
}

TEST(WindowNumbering, PreviewReservesEightControls) {
    WindowNumbering numbering;
    add(numbering);
    const WindowNumbers preview = add(numbering, true);
    EXPECT_EQ(preview.window, 14);
    EXPECT_EQ(preview.control, 227);  // its base, given to no control; the browser takes 235
    const WindowNumbers next = add(numbering);
    EXPECT_EQ(next.window, 15);
    EXPECT_EQ(next.control, 236);
}

}  // namespace documents
