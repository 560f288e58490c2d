// SPDX-License-Identifier: GPL-3.0-or-later
// What the Styles dialog's OK makes of a page: the block with its reserved part, and the background tag.
#include "styles/StylesPage.h"

#include <gtest/gtest.h>

#include <string>

namespace styles {

namespace {

// Runs pages through the style functions the way the dialog's OK does and compares the resulting
// text byte for byte. The block tests read a block or take the defaults, locate its place, build
// the new block and put it in, all through okWithoutChanges. The background tests call the tag
// functions directly, on a PlacedPage that carries the text and the caret together and is edited
// in place. Pages are assembled from a few shared string pieces, so an expected page differs from
// its input only in the part under test.
StyleSet defaults() {
    StyleSet set;
    defaultStyleSet(set);
    return set;
}

// The page OK writes (before the case filter): what the dialog shows after
// opening on `page`, unchanged, put back as the dialog's block.
struct OkResult {
    bool hadBlock = false;
    StyleSet shown;
    std::string text;
};

// Follows the order of a real OK: read the set, fall back to the defaults, locate the place, build
// the block, put it in. The background tag comes last because it edits the page that already holds
// the new block.
OkResult okWithoutChanges(const std::string& page, bool useImage = false) {
    OkResult r;
    r.hadBlock = readStyleBlock(page, r.shown);
    // Anything a failed read may have left in the set is replaced here. That is why the truncated
    // page below, with its H1 rule of 40 pixels, still ends up with a plain default block.
    if (!r.hadBlock) defaultStyleSet(r.shown);
    if (useImage) r.shown.useBackgroundImage = true;
    const StylePlace place = locateStylePlace(page);
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and this function
    // returns a result.
    EXPECT_EQ(place.error, PlaceError::none);
    // The place was located in this same text and has to be used with it. It also supplies what
    // surrounds the rules: the title prefix in front and the reserved part behind.
    PlacedPage placed = putStyleBlock(page, 0, place, stylesDialogBlock(r.shown, place.titlePrefix, place.reserved));
    if (r.shown.useBackgroundImage) putBackgroundTag(placed, r.shown.backgroundImage);
    r.text = placed.text;
    return r;
}

// The block goes between the title line and the head end with nothing added, so it has to bring
// its own last newline. The truncated block below has none, and there the head end tag follows on
// the same line.
std::string head(const std::string& block) { return "<HTML>\n<HEAD>\n<TITLE>T</TITLE>\n" + block + "</HEAD>\n"; }

// Has no newline at its end, so a page comparison also shows that none was added there.
const std::string body = "<BODY>\n<P>Text</P>\n</BODY></HTML>";

}  // namespace

TEST(StylesBlock, ReservedPartOrTheDefaultTail) {
    const StyleSet set = defaults();
    // Empty prefix and empty tail give the bare rules, the common start of the expected blocks
    // below.
    const std::string rules = buildStyleBlock(set, "", "");
    EXPECT_EQ(stylesDialogBlock(set, "", ""), rules + "<!RESERVED -- place custom body settings here -->\n</STYLE>\n");
    // A reserved part that isn't empty is appended as it stands. Its own end tag, here in small
    // letters, closes the block, and neither the placeholder line nor a second end tag follows.
    EXPECT_EQ(stylesDialogBlock(set, "", "<!R mine -->\nP { COLOR: #FF0000; }\n</style>\n"),
              rules + "<!R mine -->\nP { COLOR: #FF0000; }\n</style>\n");
    // A search from the back that starts at 0 can match only at index 0, so this asks whether the
    // block begins with the title directly followed by the style tag.
    EXPECT_EQ(stylesDialogBlock(set, "<TITLE>Dummy Title</TITLE>\n", "").rfind("<TITLE>Dummy Title</TITLE>\n<STYLE", 0),
              0u);
}

TEST(StylesBlock, OkOnPagesOfEveryKind) {
    // The reserved part runs from the marker line through the end tag, so it closes the block it
    // is appended to.
    const std::string reserved = "<!RESERVED -- place custom body settings here -->\nP.note { COLOR: #FF0000; }\n"
                                 "</STYLE>\n";
    const std::string written = buildStyleBlock(defaults(), "", reserved);

    {
        SCOPED_TRACE("no block: the defaults, the body weight unset");
        const OkResult r = okWithoutChanges(head("") + body);
        EXPECT_FALSE(r.hadBlock);
        EXPECT_EQ(r.text, head(stylesDialogBlock(defaults(), "", "")) + body);
        // An unset weight is written as the property name with nothing after the colon, not left
        // out.
        EXPECT_NE(r.text.find("TEXT-DECORATION: NONE; FONT-WEIGHT: }\n"), std::string::npos);
    }
    {
        SCOPED_TRACE("a block the dialog wrote: the same rules again, the reserved part as it was");
        const std::string page = head(written) + body;
        const OkResult r = okWithoutChanges(page);
        EXPECT_TRUE(r.hadBlock);
        // Compared with the input page itself: OK on a page the dialog wrote must change no byte,
        // or each further OK would alter the page again.
        EXPECT_EQ(r.text, page);
    }
    {
        SCOPED_TRACE("the fixed Blank Page block: its values in the dialog's spelling");
        const OkResult r = okWithoutChanges(head(fixedDefaultBlock("")) + body);
        EXPECT_TRUE(r.hadBlock);
        // The values are checked one by one because the page comparison below builds its expected
        // text from the same set. A value read wrongly would stand on both sides there and go
        // unnoticed.
        EXPECT_EQ(r.shown.rule(StyleElement::ALink).size, "12");
        EXPECT_EQ(r.shown.rule(StyleElement::ALink).backColour, 0);
        EXPECT_EQ(r.shown.rule(StyleElement::Body).weight, unsetChoice);
        EXPECT_EQ(r.text, head(stylesDialogBlock(r.shown, "", "")) + body);
        // Ties the spelling to a literal: size "12" is held without its unit and written as 12PX.
        EXPECT_NE(r.text.find("A:LINK  { FONT-SIZE:12PX; COLOR: #2A2286; TEXT-DECORATION: NONE; FONT-WEIGHT: BOLD; }"),
                  std::string::npos);
    }
    {
        SCOPED_TRACE("a truncated block: no block read, the new one goes in front and nothing is lost");
        // The start tag and half a rule, with neither a closing brace nor an end tag.
        const std::string old = "<STYLE TYPE=\"TEXT/CSS\">\nH1  { FONT-SIZE:40PX; COLOR: #FF0000; ";
        const OkResult r = okWithoutChanges(head(old) + body);
        EXPECT_FALSE(r.hadBlock);
        // The old remains stay directly behind the new block, so the user's text is still there to
        // repair by hand.
        EXPECT_EQ(r.text, head(stylesDialogBlock(defaults(), "", "") + old) + body);
    }
    {
        SCOPED_TRACE("a nested block: read through, replaced up to the first end tag line");
        const std::string inner = "<STYLE TYPE=\"TEXT/CSS\">\nH2  { FONT-SIZE:33PX; COLOR: #000000; }\n</STYLE>\n";
        // Gives two start tags, one rule and two end tag lines.
        const std::string page = head("<STYLE TYPE=\"TEXT/CSS\">\n" + inner + "</STYLE>\n") + body;
        const OkResult r = okWithoutChanges(page);
        EXPECT_TRUE(r.hadBlock);
        EXPECT_EQ(r.shown.rule(StyleElement::H2).size, "33");
        // The replaced stretch runs from the outer start tag to the inner end tag. The outer end
        // tag line is therefore left over behind the new block.
        EXPECT_EQ(r.text, head(stylesDialogBlock(r.shown, "", "") + "</STYLE>\n") + body);
    }
    {
        SCOPED_TRACE("unknown rules: the known ones are read, the reserved part keeps the user's own");
        const std::string page =
            head("<STYLE TYPE=\"TEXT/CSS\">\nDIV.box { BORDER: 1PX; }\nH3  { FONT-SIZE:17PX; COLOR: #00FF00; }\n" +
                 reserved) +
            body;
        const OkResult r = okWithoutChanges(page);
        EXPECT_EQ(r.shown.rule(StyleElement::H3).size, "17");
        EXPECT_EQ(r.shown.rule(StyleElement::H3).foreColour, 0x00FF00);
        // Looks only for the reserved part, so the test leaves open what becomes of the DIV.box
        // line.
        EXPECT_NE(r.text.find(reserved), std::string::npos);
    }
}

TEST(StylesBackground, TheBodyStartTagLine) {
    EXPECT_EQ(backgroundTagLine("img/back.gif"), "<BODY BACKGROUND=\"img/back.gif\">\n");
    // An empty name still gives the attribute, with an empty value.
    EXPECT_EQ(backgroundTagLine(""), "<BODY BACKGROUND=\"\">\n");
    // The quotes are chosen by the name: one that contains a double quote is put in single quotes,
    // or it would end the value early.
    EXPECT_EQ(backgroundTagLine("it\"s.gif"), "<BODY BACKGROUND='it\"s.gif'>\n");

    // Only the BACKGROUND attribute changes or is added; every other byte stays.
    const std::string top = "<HTML>\n<HEAD>\n<TITLE>T</TITLE>\n</HEAD>\n";
    // Holds the newline as well, so it stands for a whole line. Rows where the tag shares its line
    // with other text spell the tag out instead.
    const std::string tag = "<BODY BACKGROUND=\"b.gif\">\n";
    // The rows cover finding the tag, changing it and making one where none exists. A new tag
    // needs a line start: after "<HEAD></HEAD> <P>x" it goes on the next line, and after a head
    // end on the last line a newline is added first. With <Body>, <body> and <BODY> on one page,
    // only the third changes, as exact upper case wins over position.
    const struct {
        const char* name;
        std::string page;
        std::string expected;
    } rows[] = {
        {"a tag on its own line", top + "<BODY>\n<P>x</P>", top + tag + "<P>x</P>"},
        {"an earlier background among other attributes",
         top + "<BODY TEXT=\"#000000\" BACKGROUND=\"old.gif\" LINK=\"#0000FF\">\n<P>x",
         top + "<BODY TEXT=\"#000000\" BACKGROUND=\"b.gif\" LINK=\"#0000FF\">\n<P>x"},
        {"other attributes get the background after them",
         top + "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#0000FF\">\n<P>x",
         top + "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#0000FF\" BACKGROUND=\"b.gif\">\n<P>x"},
        {"the same name leaves the attribute as written", top + "<body text=#000 background = b.gif >\n",
         top + "<body text=#000 background = b.gif >\n"},
        {"an unquoted value is replaced by a quoted one", top + "<BODY background=old.gif text=#000>",
         top + "<BODY background=\"b.gif\" text=#000>"},
        {"single quotes stay", top + "<BODY BACKGROUND='old.gif'>", top + "<BODY BACKGROUND='b.gif'>"},
        {"an attribute without a value gets one", top + "<BODY BACKGROUND TEXT=\"#000000\">",
         top + "<BODY BACKGROUND=\"b.gif\" TEXT=\"#000000\">"},
        {"lowered by the case filter", top + "<body>\n<p>x", top + "<body BACKGROUND=\"b.gif\">\n<p>x"},
        {"blanks and CR after the tag stay", top + "<BODY>  \r\n<P>x", top + "<BODY BACKGROUND=\"b.gif\">  \r\n<P>x"},
        {"text after the tag stays on its line", top + "<BODY><P>Hello</P>\n<P>x",
         top + "<BODY BACKGROUND=\"b.gif\"><P>Hello</P>\n<P>x"},
        {"text before the tag stays in front", "<HEAD></HEAD><BODY>\nx", "<HEAD></HEAD>" + tag + "x"},
        {"a tag over two lines", top + "<BODY\n  BGCOLOR=\"#FFFFFF\"\n>\n<P>x",
         top + "<BODY\n  BGCOLOR=\"#FFFFFF\" BACKGROUND=\"b.gif\"\n>\n<P>x"},
        {"a quoted \">\" is no end of the tag", top + "<BODY TITLE=\"a>b\">",
         top + "<BODY TITLE=\"a>b\" BACKGROUND=\"b.gif\">"},
        {"a closing slash stays last", top + "<BODY/>", top + "<BODY BACKGROUND=\"b.gif\"/>"},
        {"an unclosed tag is closed before the next tag", top + "<BODY <P>x\n",
         top + "<BODY BACKGROUND=\"b.gif\"> <P>x\n"},
        {"an unclosed tag at the end", top + "<BODY", top + "<BODY BACKGROUND=\"b.gif\">"},
        {"a tag in another letter case, not a second tag", top + "<Body>\n<P>x",
         top + "<Body BACKGROUND=\"b.gif\">\n<P>x"},
        {"its background in another letter case too", top + "<bOdY bAcKgRoUnD=\"old.gif\">\n<P>x",
         top + "<bOdY bAcKgRoUnD=\"b.gif\">\n<P>x"},
        {"upper case first, then lower, then any other", top + "<Body>\n<body>\n<BODY>",
         top + "<Body>\n<body>\n<BODY BACKGROUND=\"b.gif\">"},
        {"a quote that never closes ends at the tag's end", top + "<BODY BACKGROUND=\"old.gif>\n<P>x",
         top + "<BODY BACKGROUND=\"b.gif\">\n<P>x"},
        {"no body tag: on the line after the head end", top + "<P>x", top + tag + "<P>x"},
        {"no body tag, text after the head end", "<HEAD></HEAD> <P>x\n<P>y", "<HEAD></HEAD> <P>x\n" + tag + "<P>y"},
        {"no body tag, head end on the last line", "<HEAD>\n</HEAD>", "<HEAD>\n</HEAD>\n" + tag},
        {"no head end: after the style end tag", "<HEAD>\n<STYLE TYPE=\"\">\n</STYLE>\n<P>x",
         "<HEAD>\n<STYLE TYPE=\"\">\n</STYLE>\n" + tag + "<P>x"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh page for each row, since the call edits it in place.
        PlacedPage page{row.page, 0};
        putBackgroundTag(page, "b.gif");
        EXPECT_EQ(page.text, row.expected);
    }

    // A name with a double quote of its own goes in single quotes.
    PlacedPage page{top + "<BODY BACKGROUND=\"old.gif\">", 0};
    // The old value stood in double quotes, yet the new name forces single ones. The old quotes
    // are kept only where the name allows it.
    putBackgroundTag(page, "say \"hi\".gif");
    EXPECT_EQ(page.text, top + "<BODY BACKGROUND='say \"hi\".gif'>");
}

TEST(StylesBackground, CaretKeepsItsPlace) {
    const std::string page = "<HEAD></HEAD>\n<BODY TEXT=\"#000000\" BACKGROUND=\"old.gif\">\n<P>x";
    // '"old.gif"' becomes '"b.gif"', two bytes shorter.
    const std::size_t valueAt = page.find("\"old.gif\"");
    // Seven letters and two quotes make 9 bytes; the new value has five letters and two quotes, so
    // 7.
    const std::size_t valueEnd = valueAt + 9;
    const std::size_t newEnd = valueAt + 7;
    const struct {
        // A caret before or at the start of the value stays. One inside goes to the end of the new
        // value: valueAt + 3 becomes valueAt + 7, although the third byte still exists. One behind
        // the value moves back by the two bytes lost, as the page end does.
        std::size_t before;
        std::size_t after;
    } rows[] = {
        {0, 0}, {valueAt, valueAt}, {valueAt + 3, newEnd}, {valueEnd, newEnd}, {page.size(), page.size() - 2},
    };
    for (const auto& row : rows) {
        PlacedPage placed{page, row.before};
        putBackgroundTag(placed, "b.gif");
        EXPECT_EQ(placed.caret, row.after) << "caret at " << row.before;
    }
}

}  // namespace styles
