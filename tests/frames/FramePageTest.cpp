// SPDX-License-Identifier: GPL-3.0-or-later
// The frameset page: size texts, frame lines, rebalancing and whole pages for both layouts.
#include "frames/FramePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frames {

namespace {

// Everything before the first frameset, with the default title. A test that sets another title
// changes a copy.
const std::string pageTop = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                            "<HTML>\n"
                            "<HEAD>\n"
                            "<TITLE>Page Title</TITLE>\n"
                            "</HEAD>\n"
                            "<!-- Page Made With Orvel v3 -->\n";
// Closes the outer frameset only. A nested one is closed inside the expected text of its row.
const std::string pageEnd = "</FRAMESET>\n</HTML>\n";

// The blank before ">" belongs to the line even without NORESIZE, so the default tail keeps it.
std::string frame(int k, const std::string& src = "", const std::string& tail = " SCROLLING=NO >") {
    return "<FRAME SRC=\"" + src + "\" NAME=\"PANEL" + std::to_string(k) + "\"" + tail + "\n";
}

// Panels are numbered from 1. Those not listed keep their defaults: enabled, size 0 and no page.
FrameOptions with(Layout layout, std::initializer_list<int> disabled = {}) {
    FrameOptions o;
    o.layout = layout;
    for (int k : disabled) o.panel(k).enabled = false;
    return o;
}

std::vector<int> sizes(const FrameOptions& o) {
    std::vector<int> out;
    for (const FramePanel& p : o.panels) out.push_back(p.size);
    return out;
}

}  // namespace

TEST(FramePage, TheDialogAsItOpens) {
    // Written out in full, without the helpers above, so a mistake in them cannot hide one in the
    // page. Panels 4 and 5 are the outer columns and the nested rows of 1, 2 and 3 fill the middle
    // one.
    const std::vector<std::string> lines = {
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
        "<HTML>",
        "<HEAD>",
        "<TITLE>Page Title</TITLE>",
        "</HEAD>",
        "<!-- Page Made With Orvel v3 -->",
        "<FRAMESET COLS = \"*,*,*\">",
        "<FRAME SRC=\"\" NAME=\"PANEL4\" SCROLLING=NO >",
        "<FRAMESET ROWS = \"*,*,*\">",
        "<FRAME SRC=\"\" NAME=\"PANEL1\" SCROLLING=NO >",
        "<FRAME SRC=\"\" NAME=\"PANEL2\" SCROLLING=NO >",
        "<FRAME SRC=\"\" NAME=\"PANEL3\" SCROLLING=NO >",
        "</FRAMESET>",
        "<FRAME SRC=\"\" NAME=\"PANEL5\" SCROLLING=NO >",
        "</FRAMESET>",
        "</HTML>",
    };
    std::string expected;
    for (const std::string& l : lines) expected += l + "\n";
    EXPECT_EQ(buildFramePage(FrameOptions{}), expected);
}

TEST(FramePage, SizeTexts) {
    FrameOptions o;
    o.panel(1).size = 20;
    o.panel(2).size = 0;
    o.panel(3).size = 120;
    o.panel(3).pixels = true;
    o.panel(4).size = 35;
    o.panel(4).enabled = false;
    o.panel(5).size = 1000;
    // Size 0 becomes "*", pixels are written without a sign, and a disabled panel gives nothing
    // even with a size of 35. No limit is applied here, so 1000 comes out as it is.
    EXPECT_EQ(panelSizeText(o, 1), "20%");
    EXPECT_EQ(panelSizeText(o, 2), "*");
    EXPECT_EQ(panelSizeText(o, 3), "120");
    EXPECT_EQ(panelSizeText(o, 4), "");
    EXPECT_EQ(panelSizeText(o, 5), "1000%");
    EXPECT_EQ(panelPercent(o, 1), 20);
    // -1 marks a panel without a percentage, whether it is in pixels or disabled.
    EXPECT_EQ(panelPercent(o, 3), -1);
    EXPECT_EQ(panelPercent(o, 4), -1);
}

TEST(FramePage, FrameLines) {
    FrameOptions o;
    // The first entry is the page of panel 1. An empty entry still gives a frame line, with an
    // empty SRC.
    o.pages = {"top.htm", "nav/menu.htm", "", "a b.htm", ""};
    o.panel(4).scroll = true;
    o.panel(2).fixed = true;
    o.panel(5).enabled = false;
    EXPECT_EQ(frameLine(o, 1), frame(1, "top.htm"));
    EXPECT_EQ(frameLine(o, 2), frame(2, "nav/menu.htm", " SCROLLING=NO NORESIZE>"));
    EXPECT_EQ(frameLine(o, 3), frame(3));
    EXPECT_EQ(frameLine(o, 4), frame(4, "a b.htm", " SCROLLING=YES >"));
    // A disabled panel has no line at all, not even an empty frame.
    EXPECT_EQ(frameLine(o, 5), "");
    o.panel(3).scroll = o.panel(3).fixed = true;
    EXPECT_EQ(frameLine(o, 3), frame(3, "", " SCROLLING=YES NORESIZE>"));
}

TEST(FramePage, Rebalancing) {
    const struct {
        const char* name;
        std::vector<int> before;  // sizes of panels 1 to 5
        std::vector<int> pixelPanels;
        std::vector<int> disabledPanels;
        int changed;
        // The changed panel keeps its size and its two partners share what is left of 100. For 61
        // against 25 and 25, 39 is left and the partners hold 50, a difference of -11. Half of
        // that, cut to -5, takes the first partner to 20, and the second gets the remaining 19.
        std::vector<int> after;
        // One bit for each panel whose size was written, the lowest bit for panel 1: 0b00110 means
        // panels 2 and 3. The changed panel appears too when it was limited to 100, as in 0b00111.
        unsigned written;
    } rows[] = {
        {"20 into panel 1 of zeros", {20, 0, 0, 0, 0}, {}, {4, 5}, 1, {20, 40, 40, 0, 0}, 0b00110},
        {"60 against 25 and 25", {60, 25, 25, 0, 0}, {}, {}, 1, {60, 20, 20, 0, 0}, 0b00110},
        {"odd difference truncates toward zero", {61, 25, 25, 0, 0}, {}, {}, 1, {61, 20, 19, 0, 0}, 0b00110},
        {"panel 2 adjusts 1 and 3", {20, 50, 41, 0, 0}, {}, {}, 2, {15, 50, 35, 0, 0}, 0b00101},
        {"panel 3 adjusts 1 and 2", {10, 10, 30, 0, 0}, {}, {}, 3, {35, 35, 30, 0, 0}, 0b00011},
        {"panel 4 adjusts 2 and 5, not 1 and 3", {30, 10, 30, 40, 10}, {}, {}, 4, {30, 30, 30, 40, 30}, 0b10010},
        {"panel 5 adjusts 2 and 4", {30, 0, 30, 10, 50}, {}, {}, 5, {30, 20, 30, 30, 50}, 0b01010},
        {"above 100 is limited to 100", {150, 30, 30, 0, 0}, {}, {}, 1, {100, 0, 0, 0, 0}, 0b00111},
        {"one partner in pixels: the other takes all", {30, 200, 5, 0, 0}, {2}, {}, 1, {30, 200, 70, 0, 0}, 0b00100},
        {"one partner disabled: the other takes all", {30, 5, 5, 0, 0}, {}, {3}, 1, {30, 70, 5, 0, 0}, 0b00010},
        {"changed panel in pixels counts as 0", {300, 10, 10, 0, 0}, {1}, {}, 1, {300, 50, 50, 0, 0}, 0b00110},
        {"neither partner in percent", {30, 5, 5, 0, 0}, {2}, {3}, 1, {30, 5, 5, 0, 0}, 0},
        {"a large partner never leaves the other negative", {0, 1000, 0, 0, 0}, {}, {}, 1, {0, 100, 0, 0, 0}, 0b00110},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FrameOptions o;
        for (int k = 1; k <= panelCount; ++k) o.panel(k).size = row.before[static_cast<std::size_t>(k - 1)];
        for (int k : row.pixelPanels) o.panel(k).pixels = true;
        for (int k : row.disabledPanels) o.panel(k).enabled = false;
        // The sizes are changed in place, so this call must come before they are compared.
        EXPECT_EQ(rebalancePercentages(o, row.changed), row.written);
        // All five sizes are compared, so a panel outside the changed one's line must keep its
        // value.
        EXPECT_EQ(sizes(o), row.after);
    }
}

TEST(FramePage, LayoutsWithDisabledPanels) {
    const struct {
        const char* name;
        FrameOptions options;
        // The part between the common top and the final closing lines. The middle place of the
        // outer list stays while any panel of the nested set is enabled. Panel 2 alone there is
        // written as a plain frame, whereas panel 3 alone in the columns layout keeps its nested
        // frameset.
        std::string frames;
    } rows[] = {
        {"rows, all five", with(Layout::rows),
         "<FRAMESET ROWS = \"*,*,*\">\n" + frame(1) + "<FRAMESET COLS = \"*,*,*\">\n" + frame(4) + frame(2) + frame(5) +
             "</FRAMESET>\n" + frame(3)},
        {"rows without 4 and 5", with(Layout::rows, {4, 5}),
         "<FRAMESET ROWS = \"*,*,*\">\n" + frame(1) + frame(2) + frame(3)},
        {"rows without 1", with(Layout::rows, {1, 4, 5}), "<FRAMESET ROWS = \"*,*\">\n" + frame(2) + frame(3)},
        {"rows without 2, nested columns keep their middle row", with(Layout::rows, {2}),
         "<FRAMESET ROWS = \"*,*,*\">\n" + frame(1) + "<FRAMESET COLS = \"*,*\">\n" + frame(4) + frame(5) +
             "</FRAMESET>\n" + frame(3)},
        {"rows without 2, 4 and 5", with(Layout::rows, {2, 4, 5}), "<FRAMESET ROWS = \"*,*\">\n" + frame(1) + frame(3)},
        {"columns without 1 and 3", with(Layout::columns, {1, 3}),
         "<FRAMESET COLS = \"*,*,*\">\n" + frame(4) + frame(2) + frame(5)},
        {"columns without 2, nested rows keep their middle column", with(Layout::columns, {2}),
         "<FRAMESET COLS = \"*,*,*\">\n" + frame(4) + "<FRAMESET ROWS = \"*,*\">\n" + frame(1) + frame(3) +
             "</FRAMESET>\n" + frame(5)},
        {"columns without 2, 1 and 3", with(Layout::columns, {1, 2, 3}),
         "<FRAMESET COLS = \"*,*\">\n" + frame(4) + frame(5)},
        {"columns without 4 and 5", with(Layout::columns, {4, 5}),
         "<FRAMESET COLS = \"*\">\n<FRAMESET ROWS = \"*,*,*\">\n" + frame(1) + frame(2) + frame(3) + "</FRAMESET>\n"},
        {"columns with only 3", with(Layout::columns, {1, 2, 4, 5}),
         "<FRAMESET COLS = \"*\">\n<FRAMESET ROWS = \"*\">\n" + frame(3) + "</FRAMESET>\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The outer closing tag comes from pageEnd, so a row holds a closing tag just when it has
        // a nested frameset.
        EXPECT_EQ(buildFramePage(row.options), pageTop + row.frames + pageEnd);
    }
}

TEST(FramePage, SizesScrollingFixedAndPages) {
    // Rows without 4 and 5, 20 typed into panel 1: 20%,40%,40%.
    FrameOptions rows = with(Layout::rows, {4, 5});
    rows.panel(1).size = 20;
    // Setting a size does not move the others; this call turns 20, 0, 0 into 20, 40, 40 before the
    // page is built.
    rebalancePercentages(rows, 1);
    EXPECT_EQ(buildFramePage(rows),
              pageTop + "<FRAMESET ROWS = \"20%,40%,40%\">\n" + frame(1) + frame(2) + frame(3) + pageEnd);

    // Pixels without "%", the middle row's own size in the outer list, scroll and fixed per panel.
    FrameOptions o = with(Layout::rows);
    o.title = "Site";
    o.panel(3).size = 120;
    o.panel(3).pixels = true;
    // Panel 2 gives its 60% to the middle row of the outer list. In the nested columns the same
    // panel is written as "*", next to the 25% of panel 4.
    o.panel(2).size = 60;
    o.panel(4).size = 25;
    o.panel(4).scroll = true;
    o.panel(2).fixed = true;
    o.pages = {"", "nav/menu.htm", "", "../side.htm", ""};
    std::string top = pageTop;
    // 10 is the length of "Page Title".
    top.replace(top.find("Page Title"), 10, "Site");
    // No rebalancing was done, so the sizes are written as they were set, whether or not they add
    // up to 100.
    EXPECT_EQ(buildFramePage(o), top + "<FRAMESET ROWS = \"*,60%,120\">\n" + frame(1) +
                                     "<FRAMESET COLS = \"25%,*,*\">\n" + frame(4, "../side.htm", " SCROLLING=YES >") +
                                     frame(2, "nav/menu.htm", " SCROLLING=NO NORESIZE>") + frame(5) + "</FRAMESET>\n" +
                                     frame(3) + pageEnd);
}

}  // namespace frames
