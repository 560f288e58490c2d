// SPDX-License-Identifier: GPL-3.0-or-later
// Where a style block goes in a page, what it replaces, and where the caret ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "styles/StylePlace.h"
#include "styles/StylePlaceCheck.h"
#include "styles/StyleSet.h"

namespace styles {

namespace {

// This is the text place() builds when the page needs no title prefix and carries no reserved
// part. The two have to be kept alike, or the expected pages below stop matching.
const std::string block = "<STYLE TYPE=\"TEXT/CSS\">\nNEW {}\n</STYLE>\n";
const std::string oldBlock = "<STYLE TYPE=\"TEXT/CSS\">\nOLD {}\n</STYLE>\n";

// The page and caret after the block made from the place's prefix and reserved part.
PlacedPage place(const std::string& text, std::size_t caret, bool carryReserved = false) {
    // The order matters: the located place supplies the title prefix and reserved part that the
    // block is built from, and then the region it goes into. The check is not fatal, so a page
    // with an error is reported and the work goes on.
    const StylePlace p = locateStylePlace(text);
    EXPECT_EQ(p.error, PlaceError::none) << text;
    // A carried reserved part already ends with the old block's end tag and line end, so it takes
    // the place of the new end tag instead of standing before it. The prefix is empty unless the
    // head needs the dummy title.
    const std::string made = p.titlePrefix + "<STYLE TYPE=\"TEXT/CSS\">\nNEW {}\n" +
                             (carryReserved && !p.reserved.empty() ? p.reserved : "</STYLE>\n");
    return putStyleBlock(text, caret, p, made);
}

}  // namespace

// Rows compare the whole page, so a byte lost anywhere fails. With a title and no stray end tag,
// the new block goes directly behind the title's line; a head with neither a title nor a style tag
// gets the dummy title first. A typed block closed within the head is replaced, together with the
// rest of its end line when that is blank.
TEST(StylePlace, WhereTheBlockGoesAndWhatItReplaces) {
    const struct {
        const char* name;
        std::string before;
        // An unclosed block stays whole behind the new one. Removing it up to the next end tag
        // found would take the head's end and body text with it, as the row closed in the body
        // shows.
        std::string after;
    } rows[] = {
        {"HeadWithOnlyATitle", "<HTML>\n<HEAD>\n<TITLE>T</TITLE>\n</HEAD>\n<BODY>\nx\n</BODY>",
         "<HTML>\n<HEAD>\n<TITLE>T</TITLE>\n" + block + "</HEAD>\n<BODY>\nx\n</BODY>"},
        {"OldBlockReplacedThroughItsEndLine", "<HEAD>\n<TITLE>T</TITLE>\n" + oldBlock + "</HEAD>\n<BODY>",
         "<HEAD>\n<TITLE>T</TITLE>\n" + block + "</HEAD>\n<BODY>"},
        {"OldBlockWithCrLfLineEnds",
         "<HEAD>\r\n<TITLE>T</TITLE>\r\n<STYLE TYPE=\"TEXT/CSS\">\r\nOLD {}\r\n</STYLE>  \r\n</HEAD>",
         "<HEAD>\r\n<TITLE>T</TITLE>\r\n" + block + "</HEAD>"},
        {"LoweredOldBlock", "<head>\n<title>T</title>\n<style type=\"TEXT/CSS\">\nOLD {}\n</style>\n</head>",
         "<head>\n<title>T</title>\n" + block + "</head>"},
        {"HeadWithoutTitleGetsTheDummyTitle", "<HTML>\n<HEAD>\n</HEAD>\n<BODY>",
         "<HTML>\n<HEAD>\n<TITLE>Dummy Title</TITLE>\n" + block + "</HEAD>\n<BODY>"},
        {"LoweredHeadWithoutTitle", "<head>\n</head>", "<head>\n<TITLE>Dummy Title</TITLE>\n" + block + "</head>"},
        {"TitleLineWithoutLineEnd", "<HEAD><TITLE>T</TITLE></HEAD>", "<HEAD><TITLE>T</TITLE>" + block + "</HEAD>"},
        // A stray end tag before the block is not the block's end, its own is;
        // but the block behind it is the user's typing and stays whole behind the new one.
        {"StrayEndTagBeforeTheTypedStartTag", "<HEAD>\n</STYLE>\n" + oldBlock + "</HEAD>",
         "<HEAD>\n</STYLE>\n" + block + oldBlock + "</HEAD>"},
        {"StrayEndTagBeforeATypedRule",
         "<HEAD>\n<TITLE>T</TITLE>\n</STYLE>\n<STYLE TYPE=\"TEXT/CSS\">\nP.note { COLOR: RED }\n</STYLE>\n</HEAD>",
         "<HEAD>\n<TITLE>T</TITLE>\n</STYLE>\n" + block +
             "<STYLE TYPE=\"TEXT/CSS\">\nP.note { COLOR: RED }\n</STYLE>\n</HEAD>"},
        // A block of the program's own rules is replaced all the same, so OK after OK does not pile up blocks.
        {"StrayEndTagBeforeTheProgramsBlock",
         "<HEAD>\n</style>\n<STYLE TYPE=\"TEXT/CSS\">\n H1 {FONT-SIZE:20PX;}\nA:LINK  { COLOR: #000000; }\r\n\n"
         "<!RESERVED -->\nP.mine { }\n</STYLE>\n</HEAD>",
         "<HEAD>\n</style>\n" + block + "</HEAD>"},
        {"StrayEndTagBeforeABlockWithTextOnItsStartLine",
         "<HEAD>\n</STYLE>\n<STYLE TYPE=\"TEXT/CSS\">H1 {}\n</STYLE>\n</HEAD>",
         "<HEAD>\n</STYLE>\n" + block + "<STYLE TYPE=\"TEXT/CSS\">H1 {}\n</STYLE>\n</HEAD>"},
        {"StrayEndTagBeforeARuleForTwoSelectors",
         "<HEAD>\n</STYLE>\n<STYLE TYPE=\"TEXT/CSS\">\nH1, H2 { COLOR: RED }\n</STYLE>\n</HEAD>",
         "<HEAD>\n</STYLE>\n" + block + "<STYLE TYPE=\"TEXT/CSS\">\nH1, H2 { COLOR: RED }\n</STYLE>\n</HEAD>"},
        // Other head elements are not part of any block and stay.
        {"HeadElementsAfterTheTitle", "<HEAD>\n<TITLE>T</TITLE>\n<META NAME=\"A\">\n</HEAD>",
         "<HEAD>\n<TITLE>T</TITLE>\n" + block + "<META NAME=\"A\">\n</HEAD>"},
        {"UntypedBlockIsNotReplaced", "<HEAD>\n<TITLE>T</TITLE>\n<META NAME=\"A\">\n<STYLE>\nP {}\n</STYLE>\n</HEAD>",
         "<HEAD>\n<TITLE>T</TITLE>\n" + block + "<META NAME=\"A\">\n<STYLE>\nP {}\n</STYLE>\n</HEAD>"},
        {"TextAfterTheEndTagOnItsLine",
         "<HEAD>\n<TITLE>T</TITLE>\n<STYLE TYPE=\"TEXT/CSS\">\nOLD {}\n</STYLE><META NAME=\"A\">\n</HEAD>",
         "<HEAD>\n<TITLE>T</TITLE>\n" + block + "<META NAME=\"A\">\n</HEAD>"},
        {"BlockOpenedInTheHeadClosedInTheBody",
         "<HEAD>\n<TITLE>T</TITLE>\n<STYLE TYPE=\"TEXT/CSS\">\nOLD "
         "{}\n</HEAD>\n<BODY>\nText\n<STYLE>\n</STYLE>\nMore\n</BODY>",
         "<HEAD>\n<TITLE>T</TITLE>\n" + block +
             "<STYLE TYPE=\"TEXT/CSS\">\nOLD {}\n</HEAD>\n<BODY>\nText\n<STYLE>\n</STYLE>\nMore\n</BODY>"},
        {"BlockNeverClosedBeforeTheHeadEnd", "<HEAD>\n<STYLE TYPE=\"TEXT/CSS\">\nOLD {}\n</HEAD>",
         "<HEAD>\n" + block + "<STYLE TYPE=\"TEXT/CSS\">\nOLD {}\n</HEAD>"},
        {"BlockWithoutHeadEndTag", "<HEAD>\n<TITLE>T</TITLE>\n" + oldBlock + "<BODY>",
         "<HEAD>\n<TITLE>T</TITLE>\n" + block + "<BODY>"},
        // Tags in the other letter case further on never widen the region: the
        // block ends at its own first end tag, the head at its first end tag.
        {"LoweredBlockThenAnUpperEndTagInTheBody",
         "<head>\n<title>T</title>\n<style type=\"text/css\">\nOLD "
         "{}\n</style>\n</head>\n<body>\nText\n<STYLE>x</STYLE>\nMore\n",
         "<head>\n<title>T</title>\n" + block + "</head>\n<body>\nText\n<STYLE>x</STYLE>\nMore\n"},
        {"UpperBlockThenALowerEndTagInTheBody", "<HEAD>\n" + oldBlock + "</HEAD>\n<BODY>\nText <style>x</style>\n",
         "<HEAD>\n" + block + "</HEAD>\n<BODY>\nText <style>x</style>\n"},
        {"LoweredHeadEndThenAnUpperOneInTheBody",
         "<head>\n<style type=\"t\">\nOLD {}\n</head>\n<body>\nText\n</STYLE>\n</HEAD>\n",
         "<head>\n" + block + "<style type=\"t\">\nOLD {}\n</head>\n<body>\nText\n</STYLE>\n</HEAD>\n"},
        {"UpperHeadEndThenALowerOneLater",
         "<HEAD>\n<STYLE TYPE=\"t\">\nOLD {}\n</HEAD>\n<BODY>\nText\n</style>\n</head>\n",
         "<HEAD>\n" + block + "<STYLE TYPE=\"t\">\nOLD {}\n</HEAD>\n<BODY>\nText\n</style>\n</head>\n"},
        {"AStyleStartOnlyInTheBodyIsNotTheHeads",
         "<HEAD>\n<TITLE>T</TITLE>\n</HEAD>\n<BODY>\n<style type=\"t\">\nP {}\n</style>\n",
         "<HEAD>\n<TITLE>T</TITLE>\n" + block + "</HEAD>\n<BODY>\n<style type=\"t\">\nP {}\n</style>\n"},
    };
    for (const auto& r : rows) EXPECT_EQ(place(r.before, 0).text, r.after) << r.name;
}

TEST(StylePlace, ReservedPartOfTheOldBlockIsCarriedOver) {
    // The reserved part runs from its marker through the old block's end tag and line end, so it
    // can close a new block by itself. The marker counts in capitals or small letters, but not
    // behind the head, nor where no block is being replaced: those rows expect an empty string.
    const struct {
        const char* name;
        std::string page;
        std::string reserved;
    } rows[] = {
        {"Written",
         "<HEAD><TITLE>T</TITLE>\n<STYLE TYPE=\"TEXT/CSS\">\nOLD {}\n<!RESERVED -- mine -->\nP { COLOR: RED "
         "}\n</STYLE>\n</HEAD>",
         "<!RESERVED -- mine -->\nP { COLOR: RED }\n</STYLE>\n"},
        {"Lowered", "<head><title>T</title>\n<style type=\"TEXT/CSS\">\n<!reserved -- mine -->\n</style>\n</head>",
         "<!reserved -- mine -->\n</style>\n"},
        {"NoneInTheBlock", "<HEAD><TITLE>T</TITLE>\n" + oldBlock + "</HEAD>\n<!RESERVED -->", ""},
        {"NoneWhenNothingIsReplaced", "<HEAD><TITLE>T</TITLE>\n<!RESERVED -->\n</HEAD>", ""},
    };
    for (const auto& r : rows) {
        const StylePlace p = locateStylePlace(r.page);
        EXPECT_EQ(p.reserved, r.reserved) << r.name;
    }
    // Takes the first row's part into a new block: the OLD rule is gone, the typed P rule is still
    // there, and the one end tag is that which came with the reserved part.
    const PlacedPage page = place(rows[0].page, 0, true);
    EXPECT_EQ(page.text, "<HEAD><TITLE>T</TITLE>\n<STYLE TYPE=\"TEXT/CSS\">\nNEW {}\n" + rows[0].reserved + "</HEAD>");
}

TEST(StylePlace, MissingHeadTagsAreErrors) {
    // A missing start is reported before a missing end, so a page with neither gives noHeader, as
    // does an empty one. The last row has no head tag, yet its typed style start is enough to pass
    // the first check, so the missing end is reported.
    const struct {
        const char* page;
        PlaceError error;
    } rows[] = {
        {"<HTML><BODY>x</BODY></HTML>", PlaceError::noHeader},
        {"", PlaceError::noHeader},
        {"<HTML><HEAD><TITLE>T</TITLE>\n<BODY>", PlaceError::noHeadEnd},
        {"<STYLE TYPE=\"TEXT/CSS\">\n", PlaceError::noHeadEnd},
    };
    for (const auto& r : rows) EXPECT_EQ(locateStylePlace(r.page).error, r.error) << r.page;
    EXPECT_EQ(placeErrorText(PlaceError::noHeader),
              "Unable to locate HTML Header\nTry making a Blank HTML Page (see help)");
    EXPECT_EQ(placeErrorText(PlaceError::noHeadEnd),
              "Unable to locate /HTML Header\nTry making a Blank HTML Page (see help)");
}

TEST(StylePlace, CaretKeepsItsPlaceAroundTheBlock) {
    // Both pages have a title, so what goes in is the 40-byte block without a prefix, and the
    // expected carets follow from sizes alone.
    const std::string inserted = "<HEAD>\n<TITLE>T</TITLE>\n</HEAD>\nBody";
    const std::string replaced = "<HEAD>\n<TITLE>T</TITLE>\n" + oldBlock + "</HEAD>\nBody";
    const std::size_t start = std::string("<HEAD>\n<TITLE>T</TITLE>\n").size();
    // A caret before the place stays; one at it or inside the old block goes behind the new block;
    // one further on moves by the change in length. With start at 24, both 24 and 29 become 64.
    // The end of the page moves from 36 to 76 on insertion and stays at 76 on replacement, as both
    // blocks have 40 bytes.
    const struct {
        const char* name;
        const std::string& page;
        std::size_t caret;
        std::size_t expected;
    } rows[] = {
        {"BeforeAnInsertion", inserted, 3, 3},
        {"AtTheInsertion", inserted, start, start + block.size()},
        {"AfterAnInsertion", inserted, inserted.size(), inserted.size() + block.size()},
        {"BeforeTheOldBlock", replaced, 3, 3},
        {"InsideTheOldBlock", replaced, start + 5, start + block.size()},
        {"AfterTheOldBlock", replaced, replaced.size(), replaced.size() - oldBlock.size() + block.size()},
    };
    for (const auto& r : rows) EXPECT_EQ(place(r.page, r.caret).caret, r.expected) << r.name;
}

TEST(StylePlace, NothingOutsideTheOldBlockIsLost) {
    // However the page is laid out, removing the new block gives back the page
    // without at most its one typed, closed block.
    const std::string pieces[] = {
        "<HEAD>", "</HEAD>", "<TITLE>T</TITLE>", "<STYLE TYPE=\"X\">", "</STYLE>", "<!R", "<META>", "\n", "text",
        "<BODY>", "  "};
    // The fixed seed gives the same pages on each run, so a failure can be repeated.
    std::uint32_t seed = 7;
    for (int round = 0; round < 3000; ++round) {
        std::string page;
        for (int k = 0; k < 12; ++k) {
            // Unsigned arithmetic wraps at 32 bits, which is well defined. The low bits of such a
            // sequence repeat after a few steps, so the piece is picked from the upper 16.
            seed = seed * 1103515245u + 12345u;
            page += pieces[(seed >> 16) % std::size(pieces)];
        }
        const StylePlace p = locateStylePlace(page);
        if (p.error != PlaceError::none) continue;
        // The block goes in without the title prefix, so exactly block.size() bytes are added at
        // p.start. Erasing them again must leave the page less the removed region, which expected
        // is built to hold.
        const PlacedPage out = putStyleBlock(page, 0, p, block);
        std::string rest = out.text;
        rest.erase(p.start, block.size());
        std::string expected = page;
        // A removal may have one shape: it starts at a typed start tag, reaches an end tag and
        // does not touch the head's end. The tags among the pieces are in capitals, so these
        // searches need no second letter case.
        if (p.removed > 0) {
            const std::string gone = page.substr(p.start, p.removed);
            ASSERT_EQ(gone.rfind("<STYLE TYPE=", 0), 0u) << page;
            const std::size_t endTag = gone.find("</STYLE>");
            ASSERT_NE(endTag, std::string::npos) << page;
            ASSERT_EQ(gone.find("</HEAD>"), std::string::npos) << page;
            // The end tag is 8 characters long. Behind its first occurrence just blanks and at
            // most one line end may go, so neither a second block nor the line below can be
            // swallowed.
            const std::string after = gone.substr(endTag + 8);
            ASSERT_EQ(after.find_first_not_of(" \r\n"), std::string::npos) << page;
            ASSERT_LE(std::count(after.begin(), after.end(), '\n'), 1) << page;
            expected.erase(p.start, p.removed);
        }
        ASSERT_EQ(rest, expected) << page;
    }
}

// Whatever the page, placing a block removes at most the old block of the head,
// that block alone, and keeps every other byte in its place.
TEST(StylePlace, OnlyTheOldBlockIsEverRemoved) {
    // Both letter cases, CR LF, bare brackets and quotes, a NUL and a two-byte UTF-8 character
    // give pages with mixed and broken tags. The NUL is built as a string of length one, because
    // from a literal it would become an empty string.
    const std::vector<std::string> pieces = {"<HEAD>",
                                             "<head>",
                                             "</HEAD>",
                                             "</head>",
                                             "<TITLE>T</TITLE>",
                                             "<title>t</title>",
                                             "<STYLE TYPE=\"x\">",
                                             "<style type=\"x\">",
                                             "</STYLE>",
                                             "</style>",
                                             "<!R",
                                             "<!r",
                                             "<BODY>",
                                             "text",
                                             " ",
                                             "\n",
                                             "\r\n",
                                             "\t",
                                             "P {}",
                                             "<",
                                             ">",
                                             "\"",
                                             std::string(1, '\0'),
                                             "\xC3\xA9"};
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 20000; ++round) {
        std::string page;
        // The shift leaves at most 65535, so the cast cannot turn negative and n lies in 0 to 15;
        // 0 gives the empty page.
        const int n = static_cast<int>(next() >> 16) % 16;
        for (int i = 0; i < n; ++i) page += pieces[(next() >> 16) % pieces.size()];
        try {
            // The check returns quietly for a page with no place for a block and throws when the
            // rule is broken. Catching it here lets the failure show the page along with the
            // message.
            checkOnlyTheOldBlockGoes(page);
        } catch (const std::exception& e) {
            std::string shown;
            for (unsigned char c : page)
                shown += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\x" + std::to_string(c);
            FAIL() << e.what() << " in the page: " << shown;
        }
    }
}

}  // namespace styles
