// SPDX-License-Identifier: GPL-3.0-or-later
// The image tag, bullet lists, the media tag's place and the table text.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "authoring/InsertionText.h"
#include "authoring/LinkText.h"

namespace authoring {

using namespace std::string_literals;

// Pins, byte for byte, the HTML that the authoring commands insert: picture tags, bullet lists, an
// embedded media tag and tables. Most tests run a table of rows through one function and print the
// row's description on failure, so a failing row doesn't stop the rest. The functions called are
// pure from the tests' side: options and text go in, a string or an offset comes out, and no
// document is needed. Table size is judged separately from the text, and the last test builds a
// table only once its size has been accepted.
TEST(ImageTag, OptionalPiecesAppearOnlyWhenFilled) {
    ImageTagOptions o;
    o.image = "img/b.gif";
    o.alt = "Logo";
    o.border = 2;
    o.hspace = "5";
    o.width = "32";
    o.height = "16";
    // An alignment is a complete attribute, such as Align = "LEFT", and goes into the tag
    // unchanged, which is why the rows below spell it out whole.
    o.alignment = imageAlignments().front();
    EXPECT_EQ(imageTag(o),
              "<IMG SRC=\"img/b.gif\"  ALT = \"Logo\" BORDER = 2 HSPACE = 5 WIDTH = 32 HEIGHT = 16 Align = \"LEFT\">");

    // The options are filled by position: image, alt, border, hspace, vspace, width, height,
    // alignment. BORDER is written even at 0, while a space that is empty or counts as zero is
    // left out. Width and height stand or fall together: "0" with "9" writes neither. Numbers that
    // are written keep their typed form, so "007" stays HSPACE = 007.
    const struct {
        const char* what;
        ImageTagOptions options;
        const char* tag;
    } rows[] = {
        {"nothing but the picture",
         {"a.gif", "", 0, "", "", "", "", "Align = \"TOP\""},
         "<IMG SRC=\"a.gif\" BORDER = 0 Align = \"TOP\">"},
        {"width without height",
         {"a.gif", "", 0, "", "", "32", "", "Align = \"TOP\""},
         "<IMG SRC=\"a.gif\" BORDER = 0 Align = \"TOP\">"},
        {"zero spaces and a zero width",
         {"a.gif", "", 1, "0", "00", "0", "9", "Align = \"TOP\""},
         "<IMG SRC=\"a.gif\" BORDER = 1 Align = \"TOP\">"},
        {"vertical space only",
         {"a.gif", "", 6, "", "3", "", "", "Align = \"BASELINE\""},
         "<IMG SRC=\"a.gif\" BORDER = 6 VSPACE = 3 Align = \"BASELINE\">"},
        {"numbers as typed",
         {"a b.gif", "x", 0, "007", "1", "10", "20", "Align = \"TOP\""},
         "<IMG SRC=\"a b.gif\"  ALT = \"x\" BORDER = 0 HSPACE = 007 VSPACE = 1 WIDTH = 10 HEIGHT = 20 Align = "
         "\"TOP\">"},
    };
    for (const auto& r : rows) EXPECT_EQ(imageTag(r.options), r.tag) << r.what;
}

// Each line break in the selection closes one item, up to six, and empty items make up the rest.
// With "x\ntail" one break gives one filled item, "tail" stays as loose text, and five empty items
// follow. Lines after the sixth pass through without tags.
TEST(BulletText, PlainListsMakeSixItemsFromTheSelectedLines) {
    const BulletOptions plain;
    const struct {
        const char* what;
        // These are std::string and not const char* because the last row holds a NUL byte, at
        // which a C string would end.
        std::string selection;
        std::string items;  // between "<UL>\n" and "</UL>\n"
    } rows[] = {
        {"nothing selected", "", "<LI></LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n"},
        {"two lines", "Apples\nPears\n",
         "<LI>Apples</LI>\n<LI>Pears</LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n"},
        {"no line break", "a", "a<LI></LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n"},
        {"text after the last line break", "x\ntail",
         "<LI>x</LI>\ntail<LI></LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n"},
        {"CR LF keeps its CR in the item", "a\r\nb\r\n",
         "<LI>a\r</LI>\n<LI>b\r</LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n"},
        {"only the first six lines", "1\n2\n3\n4\n5\n6\n7\n8\n",
         "<LI>1</LI>\n<LI>2</LI>\n<LI>3</LI>\n<LI>4</LI>\n<LI>5</LI>\n<LI>6</LI>\n7\n8\n"},
        {"empty lines and a NUL byte", "\n\0\n"s,
         "<LI></LI>\n<LI>\0</LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n"s},
    };
    for (const auto& r : rows) {
        const BulletInsertion list = bulletList(plain, r.selection);
        EXPECT_EQ(list.text, "<UL>\n" + r.items + "</UL>\n") << r.what;
        // The flag is false because the returned text already contains the selected lines. Compare
        // the single picture bullet, whose text leaves the selection out and sets the flag.
        EXPECT_FALSE(list.beforeSelection);
    }
    // A single item wraps the whole selection even without a line break, unlike the list, where
    // "a" alone stays outside the items.
    const BulletInsertion item = bulletItem(plain, "Pears");
    EXPECT_EQ(item.text, "<LI>Pears</LI>\n");
    EXPECT_FALSE(item.beforeSelection);
}

// With a picture the list has no UL tags and takes nothing from the selection: it is the same line
// six times, each with a line end. The single item is that line without the line end.
TEST(BulletText, PictureBulletsRepeatOneLine) {
    BulletOptions o;
    o.useCustom = true;
    o.picture = "pics/dot.gif";
    o.frame = true;
    o.text = "*";
    const std::string line =
        "<IMG SRC=\"pics/dot.gif\" ALT = \"*\" BORDER = 1 WIDTH = 24 HEIGHT = 24 ALIGN=\"TOP\"> - <BR><BR>";
    std::string six;
    for (int k = 0; k < 6; ++k) six += line + "\n";
    EXPECT_EQ(bulletList(o, "ignored\n").text, six);
    EXPECT_FALSE(bulletList(o, "").beforeSelection);
    const BulletInsertion item = bulletItem(o, "stays");
    EXPECT_EQ(item.text, line);
    EXPECT_TRUE(item.beforeSelection);

    // Without the frame BORDER falls to 0 but is still written, whereas an empty text removes the
    // ALT attribute altogether.
    o.frame = false;
    o.text.clear();
    EXPECT_EQ(bulletItem(o, "").text,
              "<IMG SRC=\"pics/dot.gif\" BORDER = 0 WIDTH = 24 HEIGHT = 24 ALIGN=\"TOP\"> - <BR><BR>");
}

// Picture bullets need both the switch and a picture name. Either one alone gives plain items, and
// the frame and text settings then have no effect.
TEST(BulletText, UseCustomBulletWithoutAPictureGivesPlainBullets) {
    BulletOptions o;
    o.useCustom = true;
    o.frame = true;
    o.text = "alt";
    EXPECT_FALSE(usesPictureBullets(o));
    EXPECT_EQ(bulletItem(o, "x").text, "<LI>x</LI>\n");
    // The 14 characters are "<UL>\n" (5) and one empty item (9), enough to tell a plain list from
    // a picture list.
    EXPECT_EQ(bulletList(o, "").text.substr(0, 14), "<UL>\n<LI></LI>");
    o.picture = "b.gif";
    EXPECT_TRUE(usesPictureBullets(o));
    o.useCustom = false;
    EXPECT_FALSE(usesPictureBullets(o));
}

// The body tag is searched for in upper case, then in lower case, and the head end serves only if
// neither is found. The offset is the one just past that line's end: in the framed page 7 + 7 + 8
// + 7 = 29.
TEST(MediaText, TheTagGoesAfterTheLineOfTheBodyOrHeadTag) {
    const struct {
        const char* what;
        std::string text;
        // Two results must be kept apart: 0 means a tag was found but no line end follows it, so
        // the text's start is used, while an empty optional means that there is no tag to go by.
        std::optional<std::size_t> point;
    } rows[] = {
        {"a framed page", "<HTML>\n<HEAD>\n</HEAD>\n<BODY>\ntext", 29},
        {"the body tag is looked for first", "</HEAD>\n<BODY BGCOLOR=x>\r\nx", 26},
        {"a lower-case body tag", "<html><body>\nx", 13},
        {"the upper-case body tag before a lower-case one", "<body>\n<BODY>\nx", 14},
        {"only a head end", "<HEAD></HEAD>\nrest", 14},
        {"a lower-case head end", "</head>  \n", 10},
        {"no line end after the body tag", "</HEAD>\n<BODY>", 0},
        {"a mixed-case body tag is not seen", "<Body>\n</HEAD>\nx", 15},
        {"neither tag", "<P>plain\n", std::nullopt},
        {"empty text", "", std::nullopt},
        {"a NUL byte before the body", "\0<BODY>\n"s, 8},
    };
    for (const auto& r : rows) EXPECT_EQ(mediaInsertPoint(r.text), r.point) << r.what;
    EXPECT_EQ(mediaTag("music/Song.MID"),
              "<EMBED SRC=\"music/Song.MID\" AUTOSTART=TRUE LOOP=TRUE VOLUME=60 HIDDEN=TRUE>");
}

// The options are, by position, rows, columns, cell padding, cell spacing, border, heading, bold
// and underline. The heading is a row on top of the counted ones, so two rows with a heading give
// three TR lines.
TEST(TableText, HeadingBoldAndUnderlineRules) {
    TableOptions o{"2", "2", "3", "2", "1", true, true, false};
    EXPECT_EQ(tableText(o),
              "<TABLE BORDER=1 CELLSPACING=2 CELLPADDING=3 >\n<TR><TD><B> H1 </B></TD><TD><B> H2 </B></TD></TR>\n"
              "<TR><TD>11</TD><TD>12</TD></TR>\n<TR><TD>21</TD><TD>22</TD></TR>\n</TABLE>\n");

    // Border, spacing and padding are copied as typed, even "abc" or nothing, while rows and
    // columns are read as numbers and count as 0 when negative or not numeric. A cell's text is
    // its row number followed by its column number, so row 1, column 12 reads 112 and row 10,
    // column 1 reads 101.
    const struct {
        const char* what;
        TableOptions options;
        std::string text;
    } rows[] = {
        {"empty boxes", {}, "<TABLE BORDER= CELLSPACING= CELLPADDING= >\n</TABLE>\n"},
        {"bold and underline need the heading",
         {"1", "1", "", "", "", false, true, true},
         "<TABLE BORDER= CELLSPACING= CELLPADDING= >\n<TR><TD>11</TD></TR>\n</TABLE>\n"},
        {"underlined heading inside bold",
         {"", "2", "0", "0", "0", true, true, true},
         "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 >\n<TR><TD><B><U> H1 </U></B></TD><TD><B><U> H2 "
         "</U></B></TD></TR>\n</TABLE>\n"},
        {"a heading without columns",
         {"", "", "", "", "", true, false, false},
         "<TABLE BORDER= CELLSPACING= CELLPADDING= >\n<TR></TR>\n</TABLE>\n"},
        {"ten rows of one column",
         {"10", "1", "", "", "", false, false, false},
         "<TABLE BORDER= CELLSPACING= CELLPADDING= >\n<TR><TD>11</TD></TR>\n<TR><TD>21</TD></TR>\n"
         "<TR><TD>31</TD></TR>\n<TR><TD>41</TD></TR>\n<TR><TD>51</TD></TR>\n<TR><TD>61</TD></TR>\n"
         "<TR><TD>71</TD></TR>\n<TR><TD>81</TD></TR>\n<TR><TD>91</TD></TR>\n<TR><TD>101</TD></TR>\n</TABLE>\n"},
        {"typed 12 counts as 12",
         {"1", "12", "", "", "", false, false, false},
         "<TABLE BORDER= CELLSPACING= CELLPADDING= >\n<TR><TD>11</TD><TD>12</TD><TD>13</TD><TD>14</TD><TD>15</TD>"
         "<TD>16</TD><TD>17</TD><TD>18</TD><TD>19</TD><TD>110</TD><TD>111</TD><TD>112</TD></TR>\n</TABLE>\n"},
        {"negative counts give no rows",
         {"-3", "2", "-3", "12", "abc", true, false, false},
         "<TABLE BORDER=abc CELLSPACING=12 CELLPADDING=-3 >\n<TR><TD> H1 </TD><TD> H2 </TD></TR>\n</TABLE>\n"},
        {"text counts 0",
         {"abc", "x1", "", "", "", true, false, false},
         "<TABLE BORDER= CELLSPACING= CELLPADDING= >\n<TR></TR>\n</TABLE>\n"},
    };
    for (const auto& r : rows) {
        EXPECT_TRUE(tableSizeAccepted(r.options)) << r.what;
        EXPECT_EQ(tableText(r.options), r.text) << r.what;
    }
}

// A box is read like a leading integer: blanks are skipped, a sign is accepted and reading stops
// at the first other character, so "5x" is 5. No digits at all means 0. Only a number outside the
// range of long long gives no value.
TEST(TableText, BoxNumbersAndTheSizeLimit) {
    const struct {
        const char* text;
        std::optional<long long> value;
    } numbers[] = {{"", 0},
                   {"   ", 0},
                   {"7", 7},
                   {" 12 ", 12},
                   {"-3", -3},
                   {"+4", 4},
                   {"abc", 0},
                   {"5x", 5},
                   {"-", 0},
                   {"00012", 12},
                   {"12345678901234567890", std::nullopt},
                   {"-99999999999999999999", std::nullopt},
                   {"9223372036854775807", 9223372036854775807LL}};
    for (const auto& n : numbers) EXPECT_EQ(boxNumber(n.text), n.value) << n.text;

    // The table's cells count, not its rows or columns alone: a long list of
    // one column is fine, a thousand by a thousand (some 15 MB) is not.
    const struct {
        const char* rows;
        const char* columns;
        bool heading;
        // Cells are body rows plus the heading row, times the columns, with at least one column
        // counted: 99999 rows and a heading give 100000. The pair of 99999999999 would multiply to
        // about 10^22, beyond long long, so 100001 is expected in place of the product.
        std::optional<long long> cells;
    } sizes[] = {
        {"1001", "1", false, 1001},
        {"100000", "1", false, 100000},
        {"1", "100000", false, 100000},
        {"99999", "1", true, 100000},
        {"100000", "1", true, 100001},
        {"1000", "1000", false, 1000000},
        {"250", "400", false, 100000},
        {"250", "401", false, 100250},
        // Rows without cells still cost their lines.
        {"100000", "0", false, 100000},
        {"100001", "-5", false, 100001},
        {"0", "100000", true, 100000},
        {"-7", "100001", false, 0},
        {"99999999999", "99999999999", false, 100001},
        {"12345678901234567890", "1", false, std::nullopt},
        {"1", "12345678901234567890", false, std::nullopt},
    };
    for (const auto& z : sizes) {
        TableOptions o;
        o.rows = z.rows;
        o.columns = z.columns;
        o.heading = z.heading;
        const std::string what = std::string(z.rows) + " x " + z.columns + (z.heading ? " and a heading" : "");
        EXPECT_EQ(tableCells(o), z.cells) << what;
        // A box that can't be read as a number has no cell count and must be refused just like a
        // count over the limit.
        EXPECT_EQ(tableSizeAccepted(o), z.cells && *z.cells <= mostTableCells) << what;
        // Refused sizes are never built here. The bound is close: 100000 rows of one column take
        // about 25 bytes each, some 2.49 million in all.
        if (tableSizeAccepted(o)) EXPECT_LE(tableText(o).size(), 2'500'000u) << what;
    }
}

}  // namespace authoring
