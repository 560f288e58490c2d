// SPDX-License-Identifier: GPL-3.0-or-later
// The style rules' text form: writer, defaults, the positional reader and their round trip.
#include <gtest/gtest.h>

#include <random>

#include "styles/StyleSet.h"
#include "styles/StylesPage.h"

namespace styles {

namespace {

// Colours keep red in the lowest byte, the reverse of the hex text: 13434879 is 0xCCFFFF, which is
// written as #FFFFCC. The expected values below follow the same order, so #102030 is 0x302010.
constexpr framework::Colour cream = 13434879;  // #FFFFCC

// Starts from a fresh StyleSet, so whatever defaultStyleSet leaves alone, such as the body's
// weight, keeps its initial value here.
StyleSet defaults() {
    StyleSet set;
    defaultStyleSet(set);
    return set;
}

// Every choice of every element set to something the reader must report.
StyleSet allSet() {
    // The result is compared as a whole with what the reader returns, so a field that the text
    // form cannot carry has to stay at its initial value.
    StyleSet set;
    for (int i = 0; i < styleElementCount; ++i) {
        StyleRule& r = set.rules[static_cast<std::size_t>(i)];
        r.size = std::to_string(10 + i);
        // The step adds to all three bytes without a carry: the last index, 11, gives 0x1B3651. No
        // two elements share a colour, so a value read into the wrong rule shows up.
        r.foreColour = 0x102030 + i * 0x010203;
        r.backColour = 0x0A0B0C + i;
        r.decoration = i % 5;
        // The offset of 2 keeps weight and decoration different within a rule, so swapping the two
        // would fail the comparison.
        r.weight = (i + 2) % 5;
        // ALIGN is written for headings alone. An alignment set on a link state or the body would
        // be lost in the text and break the round trip.
        if (i >= indexOf(StyleElement::H1)) r.alignment = i % 3;
    }
    set.rule(StyleElement::AHover).backColour = 0;  // written without a background
    StyleRule& hr = set.rule(StyleElement::Hr);
    // Clears the choices the loop gave this rule, since a line rule writes no decoration, weight
    // or alignment and could not return them.
    hr = StyleRule{};
    hr.size = "3";
    hr.borderWidth = "7";
    // On the line rule the fore colour is written as BACKGROUND-COLOR and the back colour as the
    // colour of the border.
    hr.foreColour = 0x112233;
    hr.backColour = 0x445566;
    set.backgroundImage = "img/Back.gif";
    set.useBackgroundImage = true;
    return set;
}

// The block is followed directly by the closing head tag, so it should bring its own final
// newline. An empty block gives a page without any style text.
std::string pageWith(const std::string& block, const std::string& bodyTag = "<BODY>") {
    return "<HTML>\n<HEAD>\n<TITLE>T</TITLE>\n" + block + "</HEAD>\n" + bodyTag + "\n<P>x</P>\n</BODY></HTML>";
}

// A set whose every field differs from anything the test lines write, so an
// untouched field shows.
StyleSet sentinels() {
    StyleSet set;
    // All twelve rules are identical, which lets later tests use rules[0] as the untouched value
    // for whichever element they check.
    for (StyleRule& r : set.rules) r = StyleRule{"keep", 0x777777, 0x555555, 3, 3, left, "keep"};
    set.backgroundImage = "keep.gif";
    return set;
}

}  // namespace

TEST(StyleWriter, RulesWithTheDefaultValues) {
    StyleSet set = defaults();
    // The stored 8790570 is 0x86222A, so with its bytes reversed the text reads #2A2286.
    EXPECT_EQ(formatStyleRule(StyleElement::ALink, set),
              "A:LINK  { FONT-SIZE:14PX; COLOR: #2A2286; BACKGROUND-COLOR: #FFFFCC; TEXT-DECORATION: NONE; "
              "FONT-WEIGHT: BOLD; }");
    EXPECT_EQ(formatStyleRule(StyleElement::Hr, set),
              "HR  { HEIGHT:3PX; BACKGROUND-COLOR: #000000; BORDER:0PX OUTSET #FFFFCC; }");
    // The defaults give the body no weight, so in a fresh set it is unset and the line ends with
    // the bare property name, without a value or semicolon.
    EXPECT_EQ(formatStyleRule(StyleElement::Body, set),
              "BODY  { FONT-SIZE:14PX; COLOR: #000000; BACKGROUND-COLOR: #FFFFCC; MARGIN-LEFT: 5%; MARGIN-RIGHT: 5%; "
              "TEXT-DECORATION: NONE; FONT-WEIGHT: }");
    EXPECT_EQ(formatStyleRule(StyleElement::H6, set),
              "H6  { FONT-SIZE:8PX; COLOR: #000000; BACKGROUND-COLOR: #FFFFCC; TEXT-DECORATION: BLINK; FONT-WEIGHT: "
              "BOLD; ALIGN: RIGHT; }");
}

TEST(StyleWriter, BlackBackgroundsAndUnsetChoicesWriteNothing) {
    StyleSet set = defaults();
    StyleRule& h2 = set.rule(StyleElement::H2);
    h2.backColour = 0;
    // All three choices are unset together, so the expected text has three property names in a row
    // with nothing between them but a blank.
    h2.decoration = h2.weight = h2.alignment = unsetChoice;
    EXPECT_EQ(formatStyleRule(StyleElement::H2, set),
              "H2  { FONT-SIZE:20PX; COLOR: #006B00; TEXT-DECORATION: FONT-WEIGHT: ALIGN: }");
    set.rule(StyleElement::AVisited).backColour = 0;
    EXPECT_EQ(formatStyleRule(StyleElement::AVisited, set),
              "A:VISITED  { FONT-SIZE:14PX; COLOR: #2A2286; TEXT-DECORATION: NONE; FONT-WEIGHT: BOLD; }");
    // The body always writes its background colour, black included.
    set.rule(StyleElement::Body).backColour = 0;
    // Searches for the one property instead of comparing the whole line; the trailing "; " makes
    // sure the colour is complete.
    EXPECT_NE(formatStyleRule(StyleElement::Body, set).find("BACKGROUND-COLOR: #000000; "), std::string::npos);
}

TEST(StyleWriter, BlockHoldsPrefixStartTagTwelveRulesAndTail) {
    const StyleSet set = defaults();
    std::string expected = std::string(dummyTitlePrefix) + "<STYLE TYPE=\"TEXT/CSS\">\n";
    // Builds the expectation from formatStyleRule, so this test checks order and framing while the
    // tests above pin the text of the rules.
    for (int i = 0; i < styleElementCount; ++i) expected += formatStyleRule(elementAt(i), set) + "\n";
    EXPECT_EQ(buildStyleBlock(set, dummyTitlePrefix, defaultBlockTail),
              expected + "<!RESERVED -- place custom body settings here -->\n</STYLE>\n");
    // A caller's tail replaces the default one and must come through byte for byte, including a
    // rule of its own and the end tag, which belongs to the tail and not to the block's fixed
    // part.
    const std::string tail = "<!RESERVED -- mine -->\nP { COLOR: RED }\n</STYLE>\n";
    // Cutting the prefix's length off the front leaves the start tag and the rules, which is what
    // an empty prefix must produce.
    EXPECT_EQ(buildStyleBlock(set, "", tail), expected.substr(dummyTitlePrefix.size()) + tail);
}

TEST(StyleDefaults, AssignTheTableAndKeepImageAndBodyWeight) {
    StyleSet set = sentinels();
    // Switched on beforehand so that the final check can tell a flag that was cleared from one
    // that was merely off already.
    set.useBackgroundImage = true;
    defaultStyleSet(set);
    const struct {
        StyleElement e;
        const char* size;
        framework::Colour fore;
        int decoration;
        int alignment;
    } rows[] = {
        {StyleElement::ALink, "14", 8790570, decorationNone, left},
        {StyleElement::AVisited, "14", 8790570, decorationNone, left},
        {StyleElement::AHover, "14", 1934859, decorationNone, left},
        {StyleElement::AActive, "14", 0, decorationNone, left},
        {StyleElement::Body, "14", 0, decorationNone, left},
        {StyleElement::H1, "28", 0, decorationNone, center},
        {StyleElement::H2, "20", 27392, decorationNone, center},
        {StyleElement::H3, "18", 0, decorationNone, left},
        {StyleElement::H4, "14", 0, decorationNone, left},
        {StyleElement::H5, "10", 0, decorationNone, left},
        {StyleElement::H6, "8", 0, blink, right},
    };
    for (const auto& r : rows) {
        const StyleRule& rule = set.rule(r.e);
        EXPECT_EQ(rule.size, r.size) << selectorOf(r.e);
        EXPECT_EQ(rule.foreColour, r.fore) << selectorOf(r.e);
        EXPECT_EQ(rule.backColour, cream) << selectorOf(r.e);
        EXPECT_EQ(rule.decoration, r.decoration) << selectorOf(r.e);
        // The body still has the sentinel's 3 because defaultStyleSet does not assign its weight;
        // the other elements in the table become bold.
        EXPECT_EQ(rule.weight, r.e == StyleElement::Body ? 3 : bold) << selectorOf(r.e);
        EXPECT_EQ(rule.alignment, r.alignment) << selectorOf(r.e);  // link states and body keep theirs
    }
    const StyleRule& hr = set.rule(StyleElement::Hr);
    EXPECT_EQ(hr.size, "3");
    EXPECT_EQ(hr.borderWidth, "0");
    EXPECT_EQ(hr.foreColour, 0);
    EXPECT_EQ(hr.backColour, cream);
    // The image name survives while the flag is cleared, so the defaults stop the image from being
    // used without forgetting which one it was.
    EXPECT_EQ(set.backgroundImage, "keep.gif");
    EXPECT_FALSE(set.useBackgroundImage);
}

TEST(StyleReader, ReadsBackEveryFieldThatWasWritten) {
    const StyleSet written = allSet();
    // The style block carries no image, so the name has to come from the BACKGROUND attribute of
    // the body tag handed in here.
    const std::string page =
        pageWith(buildStyleBlock(written, "", defaultBlockTail), "<BODY BACKGROUND=\"img/Back.gif\">");
    // A fresh set rather than the sentinels: fields that are not in the text then hold the same
    // initial values as in the written set, and the rules can be compared whole.
    StyleSet read;
    ASSERT_TRUE(readStyleBlock(page, read));
    for (int i = 0; i < styleElementCount; ++i)
        EXPECT_EQ(read.rules[static_cast<std::size_t>(i)], written.rules[static_cast<std::size_t>(i)])
            << selectorOf(elementAt(i));
    EXPECT_EQ(read.backgroundImage, "img/Back.gif");
    EXPECT_TRUE(read.useBackgroundImage);
}

TEST(StyleReader, ReadsBlocksWhoseTagsTheCaseFilterLowered) {
    std::string block = buildStyleBlock(allSet(), "", defaultBlockTail);
    // The counts 12 and 8 are the lengths of the two tags being replaced. Only the tags change
    // case; the rules between them stay in upper case, so the reader must accept the mixture.
    block.replace(block.find("<STYLE TYPE="), 12, "<style type=");
    block.replace(block.find("</STYLE>"), 8, "</style>");
    StyleSet read;
    ASSERT_TRUE(readStyleBlock(pageWith(block, "<body background=\"img/Back.gif\">"), read));
    // Compares the complete set, image name and flag included, so the lower-case body attribute
    // has to be read as well.
    EXPECT_EQ(read, allSet());
}

TEST(StyleReader, FixedBlankPageBlockWithItsLeadingBlanks) {
    StyleSet read = sentinels();
    ASSERT_TRUE(readStyleBlock(pageWith(fixedDefaultBlock("")), read));
    for (StyleElement e : {StyleElement::ALink, StyleElement::AVisited, StyleElement::AHover, StyleElement::AActive}) {
        const StyleRule& r = read.rule(e);
        EXPECT_EQ(r.size, "12") << selectorOf(e);
        EXPECT_EQ(r.foreColour, e == StyleElement::AActive ? 0 : 8790570) << selectorOf(e);
        // The sentinel background was 0x555555, so 0 shows that the reader overwrites this field
        // instead of leaving it.
        EXPECT_EQ(r.backColour, 0) << selectorOf(e);
        EXPECT_EQ(r.decoration, decorationNone) << selectorOf(e);
        EXPECT_EQ(r.weight, bold) << selectorOf(e);
    }
    const StyleRule& body = read.rule(StyleElement::Body);
    EXPECT_EQ(body.size, "12");
    EXPECT_EQ(body.foreColour, 0);
    EXPECT_EQ(body.backColour, cream);
    EXPECT_EQ(body.decoration, decorationNone);
    EXPECT_EQ(body.weight, 3);  // the line has no weight: unchanged
    const StyleRule& hr = read.rule(StyleElement::Hr);
    // The blank in front of the digit belongs to the size: the reader takes the text between the
    // colon and the pixel unit as it stands, without trimming. The border width below behaves the
    // same way.
    EXPECT_EQ(hr.size, " 3");
    EXPECT_EQ(hr.foreColour, 0);
    EXPECT_EQ(hr.borderWidth, " 8");
    EXPECT_EQ(hr.backColour, 0x0000AA);  // #AA0000
    const struct {
        StyleElement e;
        const char* size;
        framework::Colour fore;
        int decoration;
        int alignment;
    } headings[] = {
        {StyleElement::H1, "20", 0, decorationNone, center},
        {StyleElement::H2, "18", 0, decorationNone, center},
        {StyleElement::H3, "14", 0, decorationNone, left},
        {StyleElement::H4, "10", 0x0000FF, decorationNone, left},
        {StyleElement::H5, "8", 0x00FF00, decorationNone, left},
        {StyleElement::H6, "8", 0xFF0000, blink, right},
    };
    for (const auto& h : headings) {
        const StyleRule& r = read.rule(h.e);
        EXPECT_EQ(r.size, h.size) << selectorOf(h.e);
        EXPECT_EQ(r.foreColour, h.fore) << selectorOf(h.e);
        EXPECT_EQ(r.backColour, 0) << selectorOf(h.e);
        EXPECT_EQ(r.decoration, h.decoration) << selectorOf(h.e);
        EXPECT_EQ(r.weight, bold) << selectorOf(h.e);
        EXPECT_EQ(r.alignment, h.alignment) << selectorOf(h.e);
    }
    EXPECT_EQ(read.backgroundImage, "");  // "<BODY>" has no quoted value
}

TEST(StyleReader, UnsetChoicesReadBackUnset) {
    // An unset choice leaves its property name without a value; it reads back
    // unset, and the properties after it keep their own values.
    const struct {
        // With decoration unset and weight italic the text is "TEXT-DECORATION: FONT-WEIGHT:
        // ITALIC;". A reader that took everything up to the next semicolon as the decoration would
        // swallow the weight, and these combinations guard against that.
        int decoration, weight, alignment;
    } rows[] = {
        {underline, italic, right},
        {unsetChoice, italic, right},
        {underline, unsetChoice, right},
        {underline, italic, unsetChoice},
        {unsetChoice, unsetChoice, right},
        {unsetChoice, italic, unsetChoice},
        {unsetChoice, unsetChoice, unsetChoice},
    };
    // The three elements stand for three line shapes: a heading with ALIGN, a link state with a
    // colon in its selector, and the body with margins between the colours and the choices.
    for (const StyleElement e : {StyleElement::H3, StyleElement::AVisited, StyleElement::Body}) {
        for (const auto& r : rows) {
            StyleSet written = defaults();
            StyleRule& rule = written.rule(e);
            rule.decoration = r.decoration;
            rule.weight = r.weight;
            // Other elements have no ALIGN in their line, so a value here would have nowhere to
            // go.
            rule.alignment = e == StyleElement::H3 ? r.alignment : unsetChoice;
            // The choices start at 3 and left, so an expected unset value proves that the reader
            // stored "unset" and did not just skip the property.
            StyleSet read = sentinels();
            const std::string line = formatStyleRule(e, written);
            parseStyleRule(e, line, read);
            const StyleRule& got = read.rule(e);
            EXPECT_EQ(got.decoration, rule.decoration) << line;
            EXPECT_EQ(got.weight, rule.weight) << line;
            if (e == StyleElement::H3) EXPECT_EQ(got.alignment, rule.alignment) << line;
            EXPECT_EQ(got.size, rule.size) << line;
            EXPECT_EQ(got.backColour, rule.backColour) << line;
        }
    }
}

TEST(StyleReader, OneLineAtATime) {
    // Each row gives parseStyleRule a single line and lists the fields afterwards. The sentinel
    // values "keep", 0x777777, 3 and left mark fields the line must not change.
    const struct {
        const char* name;
        StyleElement e;
        // A link selector such as A:LINK holds a colon itself, so its size starts after the second
        // colon of the line, while a heading's starts after the first.
        const char* line;
        // A size ends where the writer's own following text begins, so "1Pt PX; COLOR: #" yields
        // "1Pt " with its blank. Without that text before the next semicolon the first "P" ends
        // it, which makes "Pica;" an empty size. A line without a pixel unit, as with 1.2EM, keeps
        // the old size.
        const char* size;
        // The first colour found goes to the fore and the second to the back. A missing first
        // colour keeps the old fore, but a missing second one sets the back to 0. Too many digits
        // keep the last six: #1234567 becomes #234567, stored as 0x674523.
        framework::Colour fore, back;
        // Words are matched without regard to case or surrounding blanks. A word outside the known
        // choices leaves the old value, unlike an empty value from the writer, which reads back as
        // unset.
        int decoration, weight, alignment;
    } rows[] = {
        {"LinkSizeFollowsTheSecondColon", StyleElement::ALink, "A:LINK  { FONT-SIZE:14PX; COLOR: #2A2286; }", "14",
         8790570, 0, 3, 3, left},
        {"LowerCaseText", StyleElement::ALink,
         "a:link  { font-size:9px; color: #2a2286; background-color: #ffffcc; text-decoration: underline; }", "9",
         8790570, cream, underline, 3, left},
        {"SizeWithoutPixelsKeepsTheSizeButReadsTheRest", StyleElement::H1,
         "H1  { FONT-SIZE:1.2EM; COLOR: #2A2286; TEXT-DECORATION: UNDERLINE; FONT-WEIGHT: BOLD; ALIGN: RIGHT; }",
         "keep", 8790570, 0, underline, bold, right},
        {"NoColourKeepsTheForeAndClearsTheBack", StyleElement::H1, "H1  { FONT-SIZE:5PX; }", "5", 0x777777, 0, 3, 3,
         left},
        {"ColourWithoutDigitsIsBlack", StyleElement::Body,
         "BODY  { FONT-SIZE:5PX; COLOR: #; BACKGROUND-COLOR: #FFFFCC;", "5", 0, cream, 3, 3, left},
        {"LongColourKeepsItsLastSixDigits", StyleElement::H2, "H2  { FONT-SIZE:5PX; COLOR: #1234567; }", "5", 0x674523,
         0, 3, 3, left},
        {"ChoicesIgnoreCaseAndBlanks", StyleElement::H2,
         "H2  { FONT-SIZE:5PX; COLOR: #0; TEXT-DECORATION:   Line-Through  ;FONT-WEIGHT:lighter;ALIGN:center;}\r", "5",
         0, 0, lineThrough, lighter, center},
        {"UnknownWordsLeaveChoices", StyleElement::H2,
         "H2  { FONT-SIZE:5PX; COLOR: #0; TEXT-DECORATION: WAVY; FONT-WEIGHT: 700; ALIGN: JUSTIFY; }", "5", 0, 0, 3, 3,
         left},
        {"BodyPassesTheMargins", StyleElement::Body,
         "BODY  { FONT-SIZE:5PX; COLOR: #0; BACKGROUND-COLOR: #0; MARGIN-LEFT: 5%; MARGIN-RIGHT: 5%; "
         "TEXT-DECORATION: UNDERLINE; FONT-WEIGHT: ITALIC; }",
         "5", 0, 0, underline, italic, left},
        {"EmptyLineChangesOnlyTheBack", StyleElement::H4, "", "keep", 0x777777, 0, 3, 3, left},
        // The writer's own text after a size ends a size that holds a "P" or a "#".
        {"SizeHoldingAPAndAHash", StyleElement::H1,
         "H1  { FONT-SIZE:#Pica 2PX; COLOR: #2A2286; TEXT-DECORATION: NONE; FONT-WEIGHT: BOLD; ALIGN: LEFT; }",
         "#Pica 2", 8790570, 0, decorationNone, bold, left},
        {"LinkSizeHoldingAP", StyleElement::AHover, "A:HOVER  { FONT-SIZE:1Pt PX; COLOR: #0000FF; }", "1Pt ", 0xFF0000,
         0, 3, 3, left},
        {"WrittenTextPastASemicolonIsNotTheSizesEnd", StyleElement::H1,
         "H1  { FONT-SIZE:Pica; COLOR: #000001; X: 3PX; COLOR: #00FF00", "", 0x010000, 0x00FF00, 3, 3, left},
    };
    for (const auto& r : rows) {
        StyleSet set = sentinels();
        parseStyleRule(r.e, r.line, set);
        const StyleRule& got = set.rule(r.e);
        EXPECT_EQ(got.size, r.size) << r.name;
        EXPECT_EQ(got.foreColour, r.fore) << r.name;
        EXPECT_EQ(got.backColour, r.back) << r.name;
        EXPECT_EQ(got.decoration, r.decoration) << r.name;
        EXPECT_EQ(got.weight, r.weight) << r.name;
        EXPECT_EQ(got.alignment, r.alignment) << r.name;
        for (int i = 0; i < styleElementCount; ++i)
            if (elementAt(i) != r.e) {
                // Parsing one element's line must not touch the other eleven rules.
                EXPECT_EQ(set.rules[static_cast<std::size_t>(i)], sentinels().rules[0]) << r.name;
            }
    }
}

TEST(StyleReader, HorizontalLineRule) {
    StyleSet set = sentinels();
    parseStyleRule(StyleElement::Hr, "HR  { HEIGHT:4PX; BACKGROUND-COLOR: #102030; BORDER:2PX OUTSET #A0B0C0; }", set);
    const StyleRule& hr = set.rule(StyleElement::Hr);
    EXPECT_EQ(hr.size, "4");
    // BACKGROUND-COLOR fills the fore colour of a line rule, and the border's colour fills the
    // back, matching what the writer does.
    EXPECT_EQ(hr.foreColour, 0x302010);
    EXPECT_EQ(hr.borderWidth, "2");
    EXPECT_EQ(hr.backColour, 0xC0B0A0);
    EXPECT_EQ(hr.decoration, 3);  // no choices on a line rule
}

TEST(StyleReader, WhichPagesHaveABlock) {
    const struct {
        const char* name;
        // Owns its text because pageWith returns a temporary; a plain pointer would dangle once
        // the table is built.
        std::string page;
        bool hasBlock;
    } rows[] = {
        {"NoBlock", pageWith(""), false},
        {"StartWithoutEnd", pageWith("<STYLE TYPE=\"TEXT/CSS\">\nH1  { FONT-SIZE:9PX; }\n"), false},
        {"EndOnlyBeforeStart", "</STYLE>\n" + pageWith("<STYLE TYPE=\"TEXT/CSS\">\nH1  { FONT-SIZE:9PX; }\n"), false},
        {"Whole", pageWith("<STYLE TYPE=\"TEXT/CSS\">\nH1  { FONT-SIZE:9PX; }\n</STYLE>\n"), true},
        {"LowerCaseTags", pageWith("<style type=\"text/css\">\nH1  { FONT-SIZE:9PX; }\n</style>\n"), true},
    };
    for (const auto& r : rows) {
        StyleSet set = sentinels();
        // The end tag counts only after the start tag, so a page whose end tag comes first has no
        // block and the reader returns false.
        EXPECT_EQ(readStyleBlock(r.page, set), r.hasBlock) << r.name;
        if (r.hasBlock) {
            EXPECT_EQ(set.rule(StyleElement::H1).size, "9") << r.name;
        } else {
            // A false result must leave the caller's set exactly as it was, so the values already
            // held stay usable.
            EXPECT_EQ(set, sentinels()) << r.name;
        }
    }
}

TEST(StyleReader, MissingSelectorsAreSoughtAgainFromTheStartOfThePage) {
    // No HR rule: "H1" is then sought from the top and found in the title.
    const std::string page =
        "<HTML><HEAD><TITLE>H1 Guide</TITLE>\n<STYLE TYPE=\"TEXT/CSS\">\nH1  { FONT-SIZE:30PX; }\n</STYLE>\n"
        "</HEAD><BODY BGCOLOR=\"#FF0000\">\n</BODY></HTML>";
    // The path through this page: the link states are missing, BODY is found in the body tag, HR
    // is missing after it, and that miss sends the search for H1 back to the top. The title
    // therefore wins over the real H1 rule further down, and its 30 is not read.
    StyleSet set = sentinels();
    ASSERT_TRUE(readStyleBlock(page, set));
    EXPECT_EQ(set.rule(StyleElement::H1).size, "keep");  // the title line has no size
    EXPECT_EQ(set.rule(StyleElement::H1).backColour, 0);
    // No BODY rule: "BODY" is found inside the body tag, whose colour becomes the body's.
    EXPECT_EQ(set.rule(StyleElement::Body).foreColour, 0x0000FF);
    // The tag has a single colour, which is taken as the fore, so the back becomes 0 as for a rule
    // without a second colour.
    EXPECT_EQ(set.rule(StyleElement::Body).backColour, 0);
    EXPECT_EQ(set.rule(StyleElement::ALink), sentinels().rules[0]);
    // A colour of the body tag is no background image.
    EXPECT_EQ(set.backgroundImage, "");
    EXPECT_FALSE(set.useBackgroundImage);
}

TEST(StyleReader, BodyTagNamesTheBackgroundImage) {
    const struct {
        const char* tag;
        // The value comes without its quotes. Either kind may delimit it, so a double quote inside
        // single quotes is part of the name, and an unquoted value ends at a blank or at the end
        // of the tag.
        const char* image;
        bool use;
    } rows[] = {
        {"<BODY BACKGROUND=\"img/back.gif\">", "img/back.gif", true},
        {"<BODY BACKGROUND=\"\">", "", false},
        {"<BODY>", "", false},
        {"<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#0000FF\">", "", false},
        {"<BODY BGCOLOR=\"#FFFFFF\" background=\"a b.gif\" TEXT=\"#000000\">", "a b.gif", true},
        {"<BODY Background='it\"s.gif'>", "it\"s.gif", true},
        {"<BODY BACKGROUND=back.gif TEXT=#000000>", "back.gif", true},
        {"<BODY\n  TITLE=\"a > b\"\n  BACKGROUND = \"x.gif\">", "x.gif", true},
        {"<BODY BACKGROUND TEXT=\"#000000\">", "", false},
        {"<BODY BACKGROUNDS=\"no.gif\">", "", false},
        {"<body background=\"low.gif\">", "low.gif", true},
        {"<Body Background=\"mixed.gif\">", "mixed.gif", true},
        // A quote that never closes ends its value before the tag's ">".
        {"<BODY BACKGROUND=\"img/back.gif>", "img/back.gif", true},
    };
    for (const auto& r : rows) {
        // Both starting states are needed: the reader may switch the flag on for a non-empty name,
        // but it must not switch it off when the name is missing or empty.
        for (const bool usedBefore : {false, true}) {
            StyleSet set = sentinels();
            set.useBackgroundImage = usedBefore;
            // The fixed block is there because the reader ignores a page without one, body tag
            // included.
            ASSERT_TRUE(readStyleBlock(pageWith(fixedDefaultBlock(""), r.tag), set));
            EXPECT_EQ(set.backgroundImage, r.image) << r.tag;
            // An empty name leaves the flag as it was.
            EXPECT_EQ(set.useBackgroundImage, usedBefore || r.use) << r.tag;
        }
    }
}

TEST(StyleReader, AgreesWithPlainSearchesOnRandomPages) {
    // The rules as written: each selector sought with a plain search from the
    // last match (from the top after a miss), upper case first.
    auto reference = [](const std::string& text, StyleSet& set) {
        // Upper case wins even if a lower-case match comes earlier; lower case is tried only after
        // upper case is not found from this position to the end.
        auto find = [&](const std::string& upper, const std::string& lower, std::size_t from) {
            const std::size_t u = text.find(upper, from);
            return u != std::string::npos ? u : text.find(lower, from);
        };
        const std::size_t start = find("<STYLE TYPE=", "<style type=", 0);
        // The end tag is sought from the start tag onward, and leaving here happens before the set
        // is changed.
        if (start == std::string::npos || find("</STYLE>", "</style>", start) == std::string::npos) return false;
        // Selectors count where they stand alone, not inside a longer word.
        auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; };
        auto findWord = [&](const std::string& form, std::size_t from) {
            // Skips hits that touch a letter, digit, hyphen or underscore, so the "HR" in
            // "THROUGH" is not a selector. The body tag form is exempt because it starts with "<".
            // Moving on by one character keeps overlapping candidates in play.
            std::size_t hit = text.find(form, from);
            while (hit != std::string::npos && form[0] != '<' &&
                   ((hit > 0 && word(text[hit - 1])) ||
                    (hit + form.size() < text.size() && word(text[hit + form.size()]))))
                hit = text.find(form, hit + 1);
            return hit;
        };
        // The first twelve names follow the element order, so the index doubles as the argument of
        // elementAt. The thirteenth is the body tag, which is read for its image instead of a
        // rule.
        const char* names[] = {"A:LINK", "A:VISITED", "A:HOVER", "A:ACTIVE", "BODY", "HR",   "H1",
                               "H2",     "H3",        "H4",      "H5",       "H6",   "<BODY"};
        std::size_t from = start;
        for (int i = 0; i < 13; ++i) {
            std::string lower = names[i];
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::size_t hit = findWord(names[i], from);
            if (hit == std::string::npos) hit = findWord(lower, from);
            // The body tag in any other letter case too.
            if (hit == std::string::npos && i == 12) {
                // Lowering a copy byte by byte keeps its length, so a position found in the copy
                // is valid in the original text.
                std::string lowered = text;
                for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                hit = lowered.find(lower, from);
            }
            if (hit == std::string::npos) {
                // A miss is not an error: the rule stays as it was and the next name is sought
                // from the top of the page, even in front of the style block.
                from = 0;
                continue;
            }
            // The next search begins at the match itself, not behind it or behind its line.
            from = hit;
            // On a last line without a newline the subtraction from npos still leaves a huge
            // count, which substr cuts to the end of the text.
            const std::string line = text.substr(hit, text.find('\n', hit) - hit);
            if (i < styleElementCount) {
                parseStyleRule(elementAt(i), line, set);
            } else {
                // The 5 is the length of "<BODY", so attribute reading starts right after the
                // tag's name.
                const StartTag tag = readStartTag(text, hit, 5);
                const TagAttribute* a = findAttribute(tag, text, "BACKGROUND");
                set.backgroundImage = a ? text.substr(a->valueStart, a->valueEnd - a->valueStart) : "";
                // The flag is only raised here; a missing or empty attribute clears the name but
                // not the flag.
                if (!set.backgroundImage.empty()) set.useBackgroundImage = true;
            }
        }
        return true;
    };
    // Fragments meant to collide: both letter cases, a mixed-case body tag, "THROUGH" around an
    // "HR", and a hyphen that can join a selector to its neighbour. Pages are often broken, with
    // tags missing or in the wrong order.
    const std::string pieces[] = {"<STYLE TYPE=",
                                  "<style type=",
                                  "</STYLE>",
                                  "</style>",
                                  "A:LINK",
                                  "a:hover",
                                  "A:ACTIVE",
                                  "a:visited",
                                  "BODY",
                                  "body",
                                  "<BODY",
                                  "<body",
                                  "<Body",
                                  "HR",
                                  "hr",
                                  "THROUGH",
                                  "-",
                                  "H1",
                                  "h3",
                                  "H6",
                                  " { FONT-SIZE:",
                                  "7PX; ",
                                  "COLOR: #1A2B3C; ",
                                  ":",
                                  ";",
                                  "\"x\"",
                                  " BACKGROUND=",
                                  ">",
                                  "\n"};
    std::uint32_t seed = 11;
    for (int round = 0; round < 3000; ++round) {
        std::string page;
        for (int k = 0; k < 30; ++k) {
            // A linear congruential generator with a fixed start, so a failing page comes back on
            // the next run. Unsigned overflow wraps by definition, and the shift drops the low
            // bits, whose pattern repeats soonest.
            seed = seed * 1103515245u + 12345u;
            page += pieces[(seed >> 16) % std::size(pieces)];
        }
        StyleSet expected = sentinels(), got = sentinels();
        // The reference calls the same parseStyleRule as the reader, so a difference points at the
        // search for selectors or tags and not at the parsing of a line.
        const bool had = reference(page, expected);
        ASSERT_EQ(readStyleBlock(page, got), had) << page;
        ASSERT_EQ(got, expected) << page;
    }
}

TEST(StyleReader, WritingWhatWasReadGivesTheSameBytes) {
    // Random settings of every field, written into a page as OK writes them,
    // read back as the dialog reads them on opening, and written again: the
    // same values and the same bytes. Sizes hold any byte but a line feed and
    // ";" (a ";" before a "P" of the size's own ends it early); image names any
    // byte but "<", with at most one kind of quote.
    std::mt19937 random(20240607);
    // Gives 0 to n - 1; n must be above zero.
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto text = [&](std::string_view alphabet, int most) {
        std::string out;
        // The length is drawn once, from 0 to most inclusive, so empty texts occur too.
        for (int k = pick(most + 1); k > 0; --k)
            out.push_back(alphabet[static_cast<std::size_t>(pick(int(alphabet.size())))]);
        return out;
    };
    // The null byte is appended on its own because a string built from a literal alone would stop
    // at it.
    const std::string sizeBytes = std::string("0123456789 .%#:-{}eEmMxXPp\t\r\x80\xE9\xFF") + '\0';
    const std::string nameBytes = std::string("ab./ _>&=\n\t\x01\xC3\xA9\xFF") + '\0';
    for (int round = 0; round < 2000; ++round) {
        StyleSet set;
        for (int i = 0; i < styleElementCount; ++i) {
            StyleRule& r = set.rules[static_cast<std::size_t>(i)];
            const StyleElement e = elementAt(i);
            r.size = text(sizeBytes, 6);
            r.foreColour = static_cast<framework::Colour>(random() & 0xFFFFFF);
            // A background of 0 is written as no background and reads back as 0. The body and the
            // line rule write theirs even when black, so they skip this case.
            r.backColour = pick(4) == 0 && e != StyleElement::Body && e != StyleElement::Hr
                               ? 0
                               : static_cast<framework::Colour>(random() & 0xFFFFFF);
            if (e == StyleElement::Hr) {
                r.borderWidth = text(sizeBytes, 6);
                // The line rule has no choices in its text, so they keep their initial values and
                // still compare equal after reading.
                continue;
            }
            // Ranges from -1 to 4, so the unset state takes part along with the real choices;
            // alignment below runs from -1 to 2.
            r.decoration = pick(6) - 1;
            r.weight = pick(6) - 1;
            if (indexOf(e) >= indexOf(StyleElement::H1)) r.alignment = pick(4) - 1;
        }
        // One name in three ends in a double quote, one in three in a single quote and the rest in
        // neither. No name holds both kinds, so one kind is left to enclose the value.
        set.backgroundImage = text(nameBytes, 8) + (pick(3) == 0 ? "\"" : pick(2) ? "'" : "");
        set.useBackgroundImage = pick(2) == 0;

        // The order matters: the place is found first because its reserved text goes into the new
        // block, and the body tag is changed last, on the page as it stands after the block went
        // in.
        auto ok = [](const std::string& page, const StyleSet& values) {
            const StylePlace place = locateStylePlace(page);
            PlacedPage placed = putStyleBlock(page, 0, place, stylesDialogBlock(values, "", place.reserved));
            if (values.useBackgroundImage) putBackgroundTag(placed, values.backgroundImage);
            return placed.text;
        };
        const std::string first = ok(pageWith("", "<BODY TEXT=\"#000000\">"), set);
        // Starts fresh because the links' and the body's alignment is not in the text and must
        // match the initial value in the written set.
        StyleSet read;
        ASSERT_TRUE(readStyleBlock(first, read)) << first;
        for (int i = 0; i < styleElementCount; ++i)
            ASSERT_EQ(read.rules[static_cast<std::size_t>(i)], set.rules[static_cast<std::size_t>(i)])
                << selectorOf(elementAt(i)) << " in\n"
                << first;
        // With the flag off no BACKGROUND is written, so the name cannot come back and is not
        // compared.
        if (set.useBackgroundImage) ASSERT_EQ(read.backgroundImage, set.backgroundImage) << first;
        // The second write meets a page that already holds a block, so equal bytes also prove that
        // the old block is replaced and not joined by another.
        ASSERT_EQ(ok(first, read), first);
    }
}

}  // namespace styles
