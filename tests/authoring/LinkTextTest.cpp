// SPDX-License-Identifier: GPL-3.0-or-later
// Jump to Target rules, the generated navigation texts and the texts of the links dialog.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "authoring/LinkText.h"

namespace authoring {

using namespace std::string_literals;

namespace {

// A line as the editor's line reader gives it.
std::string lineOf(const std::string& text) { return text + "          "; }

}  // namespace

// The name runs from the first # after the first link tag to the next quote, even when that # lies
// outside the tag: "See #3 "here"" yields "3 " with its blank. A missing quote or an empty name
// gives no value, and the search doesn't go on to a later link.
TEST(JumpToTarget, TheFirstInPageLinkOfTheLineNamesTheTarget) {
    const struct {
        const char* what;
        std::string line;
        std::optional<std::string> name;
    } rows[] = {
        {"a link", "See <A HREF=\"#Intro\">Intro</A>\r\n", "Intro"},
        {"lower-case tag", "<a href=\"#Low\">x</a>\n", "Low"},
        {"only the first link counts", "<A HREF=\"#One\">1</A> <A HREF=\"#Two\">2</A>\n", "One"},
        {"the first # after the link", "<A HREF=\"page.htm\">See #3 \"here\"</A>\n", "3 "},
        {"no closing quote on the line", "<A HREF=\"#open\r\n", std::nullopt},
        {"an empty name", "<A HREF=\"#\">top</A>\n", std::nullopt},
        {"no link", "text #x \"y\"\n", std::nullopt},
        {"a link without #", "<A HREF=\"page.htm\">x</A>\n", std::nullopt},
        {"NUL bytes around", "\0<A HREF=\"#a\0b\">\0\n"s, "a\0b"s},
    };
    // The ten blanks from lineOf are part of the input, so the rows without a name also show that
    // the padding is never mistaken for one.
    for (const auto& r : rows) EXPECT_EQ(jumpLinkName(lineOf(r.line)), r.name) << r.what;
}

// Both distances are counted from the start of the earlier item. The quote may be at most 14 bytes
// after the tag's "<": seven for "<A NAME" and seven blanks still pass, eight do not. The name may
// begin at most 4 bytes after the quote. No closing quote is required, which is why "Intro" also
// matches "Introduction". A tag that fails doesn't end the search, as later tags on the line are
// tried too.
TEST(JumpToTarget, TheQuoteAndNameDistanceRules) {
    const struct {
        const char* what;
        std::string line;
        bool holds;
    } rows[] = {
        {"the target", "<A NAME=\"Intro\"></A>\n", true},
        {"a longer name that begins with the link's", "<A NAME=\"Introduction\"></A>\n", true},
        {"lower-case tag", "<a name=\"Intro\"></a>\n", true},
        {"the name keeps its case", "<A NAME=\"intro\"></A>\n", false},
        {"quote 14 bytes after the tag", "<A NAME       \"Intro\">\n", true},
        {"quote 15 bytes after the tag", "<A NAME        \"Intro\">\n", false},
        {"name 4 bytes after the quote", "<A NAME=\"   Intro\">\n", true},
        {"name 5 bytes after the quote", "<A NAME=\"    Intro\">\n", false},
        {"a second target on the line", "<A NAME=\"Other\"></A><A NAME=\"Intro\"></A>\n", true},
        {"a second target after a tag whose quote is far", "<A NAME                  =\"x\"><A NAME=\"Intro\">\n",
         true},
        {"only links", "<A HREF=\"#Intro\">Intro</A>\n", false},
        {"a cut-off tag", "<A NAME", false},
        {"the tag at the end of the line", "text <A NAME=\"In\n", false},
    };
    for (const auto& r : rows) EXPECT_EQ(lineHoldsTarget(lineOf(r.line), "Intro"), r.holds) << r.what;
}

// CR LF, LF and a lone CR each end a line, and the first line that holds the target wins.
TEST(JumpToTarget, FindsTheFirstLineHoldingTheTarget) {
    const struct {
        const char* what;
        std::string text;
        std::string name;
        // Offset of the line's start and not of the tag: "two <A NAME" gives 5, although the tag
        // itself begins at 9.
        std::optional<std::size_t> start;
    } rows[] = {
        {"CR LF lines", "one\r\ntwo <A NAME=\"b\">\r\nthree", "b", 5},
        {"LF lines, the first match wins", "<A NAME=\"x\">\n<A NAME=\"b\">\n<A NAME=\"b\">\n", "b", 13},
        {"a lone CR ends a line", "a\r<A NAME=\"x\">", "x", 2},
        {"the last line without a line end", "a\nb\n<A NAME=\"end\">", "end", 4},
        {"the line's ten blanks count on the last line", "a\n<A NAME=\"end", "end  ", 2},
        {"and the line end stops a name elsewhere", "<A NAME=\"end\n\n", "end  ", std::nullopt},
        {"the link's own line", "<A HREF=\"#x\">\n", "x", std::nullopt},
        {"no target", "<A NAME=\"a\">\n<A NAME=\"b\">", "c", std::nullopt},
        {"NUL bytes", "\0\n\0<a name=\"n\">"s, "n", 2},
        {"empty text", "", "x", std::nullopt},
    };
    // The text goes in without lineOf because the search pads each line itself. That is how "end
    // " with two blanks can match a last line that stops at "end", while a line end in the same
    // place prevents the match.
    for (const auto& r : rows) EXPECT_EQ(findTargetLine(r.text, r.name), r.start) << r.what;
}

TEST(HelpTexts, ContentsSectionAndPageFromTheTargets) {
    const std::vector<std::string> targets = {"A", "B"};
    const std::string lines = "<A HREF = \"#A\" >A</A><BR>\n<A HREF = \"#B\" >B</A><BR>\n<BR><BR>\n";
    EXPECT_EQ(helpContents(targets), lines);
    EXPECT_EQ(helpSection(targets),
              "<A NAME =\"NewTarget\"></A>\n<HR>\n<H2>New Section Heading</H2>\nInformation about section.<BR><BR>\n" +
                  lines);
    EXPECT_EQ(helpPage(targets),
              "<A NAME =\"A\"></A>\n<HR>\n<H2>New Section A</H2>\nInformation about A.<BR><BR>\n" + lines +
                  "<A NAME =\"B\"></A>\n<HR>\n<H2>New Section B</H2>\nInformation about B.<BR><BR>\n" + lines);

    // Contents and section still write their closing breaks when there are no targets. A page is
    // made up of one part per target, so with none it is empty.
    EXPECT_EQ(helpContents({}), "<BR><BR>\n");
    EXPECT_EQ(helpSection({}), "<A NAME =\"NewTarget\"></A>\n<HR>\n<H2>New Section Heading</H2>\nInformation about "
                               "section.<BR><BR>\n<BR><BR>\n");
    EXPECT_EQ(helpPage({}), "");

    // The calculated length must equal the built text byte for byte, because it stands in for the
    // text when that is too big to build. An empty name, one with a NUL byte and one of 300
    // characters would expose a count based on C strings or on a fixed name size.
    for (const std::vector<std::string>& set :
         {std::vector<std::string>{}, targets, std::vector<std::string>{"", "x\0y"s, std::string(300, 'q')}})
        EXPECT_EQ(helpPageLength(set), helpPage(set).size());
    // The length of a page too large to build.
    EXPECT_GT(helpPageLength(std::vector<std::string>(100000, "s12345")), longestHelpPage);
}

TEST(LinkDialogTexts, TargetsAndTextLinks) {
    EXPECT_EQ(targetText("Intro"), "<A NAME=\"Intro\"></A><BR>");

    // A page link gets a # before its name and an external page does not. External text that is
    // already an opening tag is used as it stands, which keeps extra attributes such as TARGET.
    // With neither there is no opening and so nothing to link with.
    const struct {
        const char* what;
        std::string external;
        std::optional<std::string> pageLink;
        std::optional<std::string> opening;
    } rows[] = {
        {"a page link", "", "Top", "<A HREF=\"#Top\">"},
        {"an external page", "pages/b.htm", std::nullopt, "<A HREF=\"pages/b.htm\">"},
        {"the external field wins over a page link", "b.htm", "Top", "<A HREF=\"b.htm\">"},
        {"a typed opening", "<A HREF=\"x.htm\" TARGET=\"_blank\">", "Top", "<A HREF=\"x.htm\" TARGET=\"_blank\">"},
        {"neither", "", std::nullopt, std::nullopt},
    };
    for (const auto& r : rows) EXPECT_EQ(linkOpening(r.external, r.pageLink), r.opening) << r.what;
    EXPECT_TRUE(externalGivesOpening("b.htm"));
    EXPECT_FALSE(externalGivesOpening(""));

    // The opening is passed in ready-made, so only the displayed text and the closing tag are
    // added. Empty text still gives a complete pair of tags.
    EXPECT_EQ(textLink("<A HREF=\"#Top\">", "Back to top"), "<A HREF=\"#Top\">Back to top</A>");
    EXPECT_EQ(textLink("<A HREF=\"#Top\">", ""), "<A HREF=\"#Top\"></A>");
}

TEST(LinkDialogTexts, ImageLinksWriteTheSizeOnlyWhenBothAreAboveZero) {
    ImageLinkOptions o;
    o.opening = "<A HREF=\"#Top\">";
    o.image = "images/b.gif";
    o.alt = "Logo";
    o.border = 0;
    o.width = "32";
    o.height = "32";
    o.alignment = linkAlignments().front();
    o.displayed = "Home";
    EXPECT_EQ(imageLink(o),
              "<A HREF=\"#Top\"> <IMG SRC = \"images/b.gif\" ALT = \"Logo\"  BORDER =0  WIDTH =32  HEIGHT =32 Align "
              "=\"LEFT\">Home</A>");

    // Width and height are written only if both count above zero, so "00" with "5" writes neither.
    // The typed form is kept, as "007" shows, and a 20-digit width too big for long long still
    // counts as above zero.
    const struct {
        const char* width;
        const char* height;
        bool sized;
    } sizes[] = {{"", "", false},    {"0", "32", false}, {"32", "", false},  {"", "16", false},
                 {"00", "5", false}, {"7", "5", true},   {"007", "1", true}, {"12345678901234567890", "3", true}};
    // The options from the first check are reused, so opening, picture, alt text and displayed
    // text stay the same while size, border and alignment change.
    for (const auto& s : sizes) {
        o.width = s.width;
        o.height = s.height;
        o.border = 6;
        o.alignment = linkAlignments().back();
        // The part carries its own leading and trailing blank. Dropping it therefore leaves
        // exactly one blank between BORDER =6 and Align, and keeping it gives two before WIDTH.
        const std::string sizePart = std::string(" WIDTH =") + s.width + "  HEIGHT =" + s.height + " ";
        EXPECT_EQ(imageLink(o), "<A HREF=\"#Top\"> <IMG SRC = \"images/b.gif\" ALT = \"Logo\"  BORDER =6 " +
                                    (s.sized ? sizePart : std::string()) + "Align =\"BASELINE\">Home</A>")
            << s.width << " x " << s.height;
    }
}

// The order matters as well as the wording, since other tests take the first and last entries by
// position. The two alignment lists differ in spacing, Align =" for links and Align = " for
// images, and can't be swapped.
TEST(LinkDialogTexts, TheChoiceLists) {
    EXPECT_EQ(linkAlignments(),
              (std::vector<std::string>{"Align =\"LEFT\"", "Align =\"RIGHT\"", "Align =\"TOP\"", "Align =\"MIDDLE\"",
                                        "Align =\"CENTER\"", "Align =\"BOTTOM\"", "Align =\"ABS MIDDLE\"",
                                        "Align =\"ABS BOTTOM\"", "Align =\"TEXTTOP\"", "Align =\"BASELINE\""}));
    // ASSERT, because the lines below index up to 7 and a shorter list would be read past its end.
    ASSERT_EQ(imageAlignments().size(), 10u);
    EXPECT_EQ(imageAlignments()[0], "Align = \"LEFT\"");
    EXPECT_EQ(imageAlignments()[7], "Align = \"ABS BOTTOM\"");
    // An entry's position equals the border width it names, from 0 to 6.
    EXPECT_EQ(borderItems(), (std::vector<std::string>{"0 Border", "1 Border", "2 Border", "3 Border", "4 Border",
                                                       "5 Border", "6 Border"}));
}

}  // namespace authoring
