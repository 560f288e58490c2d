// SPDX-License-Identifier: GPL-3.0-or-later
// "Blank Page" and placeStyleBlock on real editing controls.
#include "support/AuthoringFixture.h"

#include "authoring/TagText.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "styles/StyleCommands.h"
#include "styles/StyleSet.h"

namespace styles {

using namespace std::string_literals;

namespace {

// The page is split just after the title line, where a new style block belongs, so an expected
// text is head + block + rest.
const std::string head = "<HTML>\n<HEAD>\n<TITLE>Page</TITLE>\n";
const std::string rest = "</HEAD>\n<BODY>\nHello\n</BODY></HTML>";

}  // namespace

class BlankPage : public testsupport::AuthoringOnDocuments {};

TEST_F(BlankPage, FixedBlockGoesOnTheLineAfterTheTitle) {
    editor::EditorControl* ed = openFile("page.htm", head + rest);
    // The caret starts behind the place of insertion, so it has to move on by the length of the
    // block to stay before "Hello".
    const long inBody = static_cast<long>(head.size() + rest.find("Hello"));
    select(*ed, inBody, inBody);
    dispatch(framework::cmd::BlankPage);
    const std::string block = styles::fixedDefaultBlock("");
    EXPECT_EQ(textOf(*ed), head + block + rest);
    EXPECT_EQ(caret(*ed), inBody + static_cast<long>(block.size()));
    EXPECT_TRUE(modified(record(13)));
    EXPECT_TRUE(prompter.calls.empty());
    // One undo takes the whole insertion back, and the second finds nothing left to undo.
    ASSERT_TRUE(undo(*ed));
    EXPECT_EQ(textOf(*ed), head + rest);
    EXPECT_FALSE(undo(*ed));
}

TEST_F(BlankPage, ReplacesAnOlderBlockWholeReservedPartIncluded) {
    styles::StyleSet set;
    styles::defaultStyleSet(set);
    // A block with a reserved part of its own. This command does not carry that part over: the
    // fixed block alone takes its place.
    const std::string old = styles::buildStyleBlock(set, "", "<!RESERVED -- mine -->\nP { }\n</STYLE>\n");
    editor::EditorControl* ed = openFile("page.htm", head + old + rest);
    dispatch(framework::cmd::BlankPage);
    EXPECT_EQ(textOf(*ed), head + styles::fixedDefaultBlock("") + rest);
}

TEST_F(BlankPage, PlainTextIsFramedFirstAndTheFilterLowersTheTags) {
    editor::EditorControl* ed = newText("Words");
    setOption(framework::cmd::LowerCaseTags, true);
    // The title is queued before the command runs, because framing plain text as a page asks for
    // one.
    prompter.texts.push_back("T");
    dispatch(framework::cmd::BlankPage);
    std::string block = styles::fixedDefaultBlock("");
    // "<STYLE TYPE=" is 12 characters and "</STYLE>" is 8. Only these tags are lowered; the rest
    // of the block must come through the filter unchanged.
    block.replace(0, 12, "<style type=");
    block.replace(block.find("</STYLE>"), 8, "</style>");
    const std::string framed = authoring::framePage("T", "Words", {true, false}).text;
    // The 9 is the length of "</title>\n", so the block is expected at the start of the next line.
    const std::size_t afterTitle = framed.find("</title>\n") + 9;
    EXPECT_EQ(textOf(*ed), framed.substr(0, afterTitle) + block + framed.substr(afterTitle));
    EXPECT_EQ(record(13).kind(), documents::DocumentKind::Html);
}

// The first page has no HEAD tag at all, the second opens one and never closes it. Each gets its
// own message and keeps its text.
TEST_F(BlankPage, PagesWithoutAHeadAreLeftAlone) {
    const struct {
        const char* page;
        const char* text;
    } rows[] = {
        {"<HTML><BODY>x</BODY></HTML>", "Unable to locate HTML Header\nTry making a Blank HTML Page (see help)"},
        {"<HTML><HEAD><TITLE>T</TITLE>\n<BODY>x</BODY>",
         "Unable to locate /HTML Header\nTry making a Blank HTML Page (see help)"},
    };
    for (const auto& r : rows) {
        editor::EditorControl* ed = openFile("page.htm", r.page);
        // The prompter lives through all rows, so the calls of the row before must go or the count
        // of one below would fail. The answer has to be queued before the command shows its
        // message.
        prompter.calls.clear();
        prompter.answer(framework::Answer::Ok);
        dispatch(framework::cmd::BlankPage);
        ASSERT_EQ(prompter.calls.size(), 1u) << r.page;
        EXPECT_EQ(prompter.last().title, "Orvel v3 Error");
        EXPECT_EQ(prompter.last().text, r.text);
        EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Error);
        EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::Ok);
        EXPECT_EQ(textOf(*ed), r.page);
    }
}

TEST_F(BlankPage, BytesAfterANulSurvive) {
    // The s suffix keeps the bytes after the NUL; as a plain literal the text would end at "a".
    const std::string body = "</HEAD>\n<BODY>\na\0b\xFE\n</BODY>"s;
    editor::EditorControl* ed = openFile("page.htm", head + body);
    dispatch(framework::cmd::BlankPage);
    EXPECT_EQ(textOf(*ed), head + styles::fixedDefaultBlock("") + body);
}

TEST_F(BlankPage, PlaceStyleBlockHandsTheReservedPartToTheMakerAndRunsTheChangeBeforeTheFilter) {
    // The reserved part runs to the end of the block and includes the closing tag, so the maker
    // below adds only the opening one.
    const std::string reserved = "<!RESERVED -- mine -->\nP { COLOR: RED }\n</STYLE>\n";
    styles::StyleSet set;
    styles::defaultStyleSet(set);
    editor::EditorControl* ed = openFile("page.htm", head + styles::buildStyleBlock(set, "", reserved) + rest);
    setOption(framework::cmd::LowerCaseTags, true);
    // Starts as "unset" so that an empty prefix afterwards proves the maker was called.
    std::string gotPrefix = "unset", gotReserved;
    const bool placed = styles::placeStyleBlock(
        *services, record(13),
        [&](const std::string& prefix, const std::string& carried) {
            gotPrefix = prefix;
            gotReserved = carried;
            return prefix + "<STYLE TYPE=\"TEXT/CSS\">\n" + carried;
        },
        [](styles::PlacedPage& page) {
            // The search is for the tag in capitals, which is found only while the filter has not
            // yet run. The 7 characters replaced are "<BODY>" and its line end.
            const std::size_t body = page.text.find("<BODY>");
            page.text.replace(body, 7, "<BODY BACKGROUND=\"Img/B.GIF\">\n");
        });
    ASSERT_TRUE(placed);
    EXPECT_EQ(gotPrefix, "");
    EXPECT_EQ(gotReserved, reserved);
    // The BODY tag added by the change comes out lowered, so the filter ran after it. Quoted
    // values such as "Img/B.GIF" and the style rule between the tags keep their capitals.
    EXPECT_EQ(textOf(*ed),
              "<html>\n<head>\n<title>Page</title>\n<style type=\"TEXT/CSS\">\n<!reserved -- mine -->\n"
              "P { COLOR: RED }\n</style>\n</head>\n<body background=\"Img/B.GIF\">\nHello\n</body></html>");
}

}  // namespace styles
