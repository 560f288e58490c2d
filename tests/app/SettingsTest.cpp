// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up settings, main-window placement, colour text and chooser filters.
#include <gtest/gtest.h>

#include "app/StartupSettings.h"
#include "framework/FilterList.h"

namespace app {

// Checks that an INI document turns into start-up settings, that a stored window geometry turns
// into a usable placement, and that colours and chooser filters convert to their text forms. The
// settings tests parse a string held in memory, pass it to readStartupSettings and compare the
// returned struct, so no file on disk is involved. The placement test runs one body over a table
// of rows with a fixed screen size. Nothing is shared between the tests, so they can run in any
// order.
TEST(StartupSettings, EmptyFileGivesEveryDefault) {
    const StartupSettings s = settings::readStartupSettings(common::ini::IniDocument::parse(""));
    const framework::EditorSettings& e = s.editor;
    EXPECT_EQ(e.viewSpace, 0);
    EXPECT_EQ(e.viewEol, 0);
    EXPECT_EQ(e.lineWrap, 0);
    EXPECT_EQ(e.backColour, 15658751);
    EXPECT_EQ(e.fontName, "Courier New");
    EXPECT_EQ(e.textColour, 0);
    EXPECT_EQ(e.fontSize, 16);
    EXPECT_EQ(e.caretLineColour, 15658751);
    EXPECT_EQ(e.commentColour, 47872);
    EXPECT_EQ(e.quoteColour, 16711680);
    EXPECT_EQ(e.tagColour, 255);
    EXPECT_EQ(s.dictionary, "None");
    EXPECT_EQ(s.tagCase, 0);
    EXPECT_EQ(s.fileCase, 0);
    // The three typing switches are compared as one list, so a failure prints them together. Only
    // the matching-tag switch is on by default.
    EXPECT_EQ((std::vector<int>{s.typing.closeTags, s.typing.showMatchingTag, s.typing.offerNames}),
              (std::vector<int>{0, 1, 0}));
    for (const auto& f : s.recentFiles) EXPECT_EQ(f, "");
    EXPECT_EQ(s.window.width, 0);
    EXPECT_EQ(s.window.height, 0);
}

TEST(StartupSettings, EveryKeyIsReadFromItsGroup) {
    // From Color onwards the numbers in the Colors group differ from one another, so two swapped
    // keys would show up in the comparison below. File1 and File10 leave the eight entries between
    // them unset.
    const std::string file =
        "[Files]\r\nFile1 = /w/a.htm\r\nFile10 = /w/j b.txt\r\n"
        "[Tags]\r\nTagCase = 1\r\nFileCase = 1\r\n"
        "[Typing]\r\nCloseTags = 1\r\nMatchingTag = 0\r\nOfferNames = 1\r\n"
        "[Colors]\r\nDefVWS = 1\r\nDefEOL = 1\r\nDefWrap = 1\r\nBack = 1\r\nFont = DejaVu Sans Mono\r\n"
        "Color = 2\r\nSize = 11\r\nCaret = 3\r\nComment = 4\r\nQuote = 5\r\nTag = 6\r\n"
        "[Spelling]\r\nDict = ../dict/en.dic\r\n"
        "[Window]\r\nDefHeight = 400\r\nDefWidth = 700\r\nDefX = 10\r\nDefY = 20\r\n";
    const StartupSettings s = settings::readStartupSettings(common::ini::IniDocument::parse(file));
    EXPECT_EQ(s.recentFiles[0], "/w/a.htm");
    // Keys count from 1 and the array from 0, so File10 lands at index 9. A gap stays an empty
    // entry; later files do not move up to fill it.
    EXPECT_EQ(s.recentFiles[1], "");
    EXPECT_EQ(s.recentFiles[9], "/w/j b.txt");
    EXPECT_EQ(s.tagCase, 1);
    EXPECT_EQ(s.fileCase, 1);
    EXPECT_EQ((std::vector<int>{s.typing.closeTags, s.typing.showMatchingTag, s.typing.offerNames}),
              (std::vector<int>{1, 0, 1}));
    const framework::EditorSettings& e = s.editor;
    EXPECT_EQ((std::vector<int>{e.viewSpace, e.viewEol, e.lineWrap, e.backColour, e.textColour, e.fontSize,
                                e.caretLineColour, e.commentColour, e.quoteColour, e.tagColour}),
              (std::vector<int>{1, 1, 1, 1, 2, 11, 3, 4, 5, 6}));
    EXPECT_EQ(e.fontName, "DejaVu Sans Mono");
    EXPECT_EQ(s.dictionary, "../dict/en.dic");
    EXPECT_EQ(s.window.height, 400);
    EXPECT_EQ(s.window.width, 700);
    EXPECT_EQ(s.window.x, 10);
    EXPECT_EQ(s.window.y, 20);
}

// A key that is present but not a number gives 0, while an absent key gives its default: Back =
// red reads as 0 and not 15658751, and the missing Tag reads as 255. The size of -5 comes through
// unchanged, so reading applies no lower limit and code using the size can meet a negative one.
TEST(StartupSettings, NonNumericColourReadsAsZeroAndMissingKeyAsDefault) {
    const StartupSettings s =
        settings::readStartupSettings(common::ini::IniDocument::parse("[Colors]\nBack = red\nSize = -5\n"));
    EXPECT_EQ(s.editor.backColour, 0);
    EXPECT_EQ(s.editor.fontSize, -5);
    EXPECT_EQ(s.editor.tagColour, 255);
}

struct PlacementRow {
    const char* name;
    // Initialised in the order x, y, width, height, whereas the expected placement starts with
    // width and height and ends with x and y.
    framework::WindowGeometry stored;
    settings::Placement expected;
};

class MainWindowPlacement : public ::testing::TestWithParam<PlacementRow> {};

TEST_P(MainWindowPlacement, FollowsTheLimits) {
    const auto& row = GetParam();
    const settings::Placement p = settings::placeMainWindow(row.stored, 1024, 768, 1024, 740);
    EXPECT_EQ(p.width, row.expected.width);
    EXPECT_EQ(p.height, row.expected.height);
    EXPECT_EQ(p.centred, row.expected.centred);
    // A centred placement has no position to compare, so the zeros given for x and y in those rows
    // are fillers that are not checked.
    if (!p.centred) {
        EXPECT_EQ(p.x, row.expected.x);
        EXPECT_EQ(p.y, row.expected.y);
    }
}

// Sizes and position are judged separately. A width or height below 100 is replaced by 600 or 300,
// so 99 is replaced and 100 kept, and larger ones are cut to 1024 by 740. A position of zero or
// less on either axis centres the window, as does one too near the far edge: x may reach 1024 -
// 100 = 924, and 925 centres. The smallest int is written as -2147483647 - 1 because 2147483648
// does not fit an int. Row names become test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, MainWindowPlacement,
    ::testing::Values(PlacementRow{"nothing_stored", {0, 0, 0, 0}, {600, 300, true, 0, 0}},
                      PlacementRow{"stored_kept", {50, 60, 700, 500}, {700, 500, false, 50, 60}},
                      PlacementRow{"small_sizes_replaced", {50, 60, 99, 99}, {600, 300, false, 50, 60}},
                      PlacementRow{"size_100_kept", {50, 60, 100, 100}, {100, 100, false, 50, 60}},
                      PlacementRow{"x_zero_centres", {0, 60, 700, 500}, {700, 500, true, 0, 0}},
                      PlacementRow{"y_zero_centres", {60, 0, 700, 500}, {700, 500, true, 0, 0}},
                      PlacementRow{"negative_x_centres", {-20, 60, 700, 500}, {700, 500, true, 0, 0}},
                      PlacementRow{"x_beyond_display", {925, 60, 700, 500}, {700, 500, true, 0, 0}},
                      PlacementRow{"x_at_limit_kept", {924, 60, 700, 500}, {700, 500, false, 924, 60}},
                      PlacementRow{"y_beyond_display", {60, 669, 700, 500}, {700, 500, true, 0, 0}},
                      PlacementRow{
                          "huge_values", {2147483647, 2147483647, 2147483647, 2147483647}, {1024, 740, true, 0, 0}},
                      PlacementRow{"larger_than_the_room_is_cut", {40, 50, 40000, 40000}, {1024, 740, false, 40, 50}},
                      PlacementRow{"height_of_the_room_kept", {40, 50, 1024, 740}, {1024, 740, false, 40, 50}},
                      PlacementRow{"negative_sizes", {5, 5, -400, -2147483647 - 1}, {600, 300, false, 5, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// A colour number holds red in its lowest byte and blue in its third, the reverse of the HTML
// order. For example 15658751 is 0xEEEEFF, so red is FF, green EE and blue EE, which gives FFEEEE;
// 47872 is 0xBB00, which is green alone. fromRgb goes the other way and must give the same number
// back.
TEST(ColourText, SixUpperCaseHexDigitsRedGreenBlue) {
    EXPECT_EQ(framework::colour::toHtmlHex(0), "000000");
    EXPECT_EQ(framework::colour::toHtmlHex(255), "FF0000");
    EXPECT_EQ(framework::colour::toHtmlHex(47872), "00BB00");
    EXPECT_EQ(framework::colour::toHtmlHex(16711680), "0000FF");
    EXPECT_EQ(framework::colour::toHtmlHex(15658751), "FFEEEE");
    EXPECT_EQ(framework::colour::fromRgb(255, 238, 238), 15658751);
}

// The input alternates description and pattern, split by bars. In the result the semicolons
// between patterns become spaces and the pattern *.* becomes a plain *, which also matches names
// without a dot. A description without a bracketed pattern, such as Dictionary, gets one, and an
// empty list gives no filters.
TEST(ChooserFilters, DocumentListConverts) {
    EXPECT_EQ(
        framework::filters::toToolkitFilters("Text (*.txt)|*.txt|HTML (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*"),
        (std::vector<std::string>{"Text (*.txt)", "HTML (*.htm *.html)", "All Files (*)"}));
    EXPECT_EQ(framework::filters::toToolkitFilters("Dictionary|*.dic"),
              (std::vector<std::string>{"Dictionary (*.dic)"}));
    EXPECT_TRUE(framework::filters::toToolkitFilters("").empty());
}

}  // namespace app
