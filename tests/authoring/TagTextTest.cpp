// SPDX-License-Identifier: GPL-3.0-or-later
// The page skeleton, the renaming of plain-text documents and the tag texts.
#include <gtest/gtest.h>

#include "authoring/TagText.h"

namespace authoring {

// Pins the exact text that the authoring helpers build: the page skeleton put around plain text,
// the .htm name such a document gets, and the heading, colour and font tags. The frame tests
// compare whole strings, so a changed blank or line end fails them. The case options act on the
// finished page, old text included, but leave the title and quoted text as typed.
TEST(PageFrame, WrapsTheOldTextInTheSkeleton) {
    const FramedPage page = framePage("My Title Page", "Hello", CaseOptions{});
    const std::string head =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<HTML>\n<HEAD>\n<TITLE>My Title "
        "Page</TITLE>\n</HEAD>\n<BODY>\n";
    EXPECT_EQ(page.text, head + "Hello\n<!-- Page Made With Orvel v3 -->\n</BODY></HTML>");
    // The head length is the distance from the page's start to the old text, so a position p in
    // the old text becomes p + headLength in the page.
    EXPECT_EQ(page.headLength, head.size());
    EXPECT_EQ(pageHead("My Title Page"), head);
}

TEST(PageFrame, LowerCaseTagsLowerTheFrameButNotTheTitleOrQuotedText) {
    // The first flag lowers tags and the second lowers file names; the next test sets them the
    // other way round.
    const FramedPage page = framePage("My Page", "Some <B>Bold</B> text", CaseOptions{true, false});
    EXPECT_EQ(page.text,
              "<!doctype html public \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>\n<title>My "
              "Page</title>\n</head>\n<body>\nSome <b>Bold</b> text\n<!-- page made with orvel v3 -->\n</body></html>");
    EXPECT_EQ(page.headLength, pageHead("My Page").size());
}

TEST(PageFrame, LowerCaseFilesConvertTheOldTextToo) {
    const FramedPage page = framePage("T", "<IMG SRC=\"Pics/A.GIF\">", CaseOptions{false, true});
    EXPECT_NE(page.text.find("<IMG SRC=\"pics/a.gif\">"), std::string::npos);
}

TEST(PageFrame, TxtNamesBecomeHtm) {
    const struct {
        const char* before;
        const char* after;
    } rows[] = {
        {"/docs/Untitled.txt", "/docs/Untitled.htm"},
        {"/docs/Notes.TXT", "/docs/Notes.htm"},
        {"/docs/a.Txt", "/docs/a.htm"},
        {"/docs/a.text", "/docs/a.text"},
        {"/docs/page.htm", "/docs/page.htm"},
        {"/docs.txt/readme", "/docs.txt/readme"},
        {"/docs/txt", "/docs/txt"},
    };
    // Only a .txt ending of the last path part is replaced, in whatever case; a folder called
    // docs.txt or a file called just txt stays as it is.
    for (const auto& r : rows) EXPECT_EQ(htmlNameFor(r.before), r.after) << r.before;
}

TEST(TagTexts, HeadingsColoursAndFonts) {
    EXPECT_EQ(headingStart(1), "<H1>");
    EXPECT_EQ(headingEnd(6), "</H6>");
    // Stored colours hold red in the low byte; the tag writes red, green, blue.
    EXPECT_EQ(colourStartTag(0xFF0000), "<FONT COLOR = #0000FF>");
    // 8790570 is 0x86222A: the low byte 2A is red, 22 is green and 86 is blue, so the tag reads
    // 2A2286.
    EXPECT_EQ(colourStartTag(8790570), "<FONT COLOR = #2A2286>");
    EXPECT_EQ(colourStartTag(0), "<FONT COLOR = #000000>");
    EXPECT_EQ(fontStartTag({"Courier New", 16, 0x0000FF, false, false}),
              "<FONT STYLE=\"FONT-FAMILY:Courier New; FONT-SIZE:16; COLOR:FF0000; \">");
    // The last two fields are italic and bold, written in that order and each left out when false.
    EXPECT_EQ(fontStartTag({"Arial", 9, 0x00FF00, true, true}),
              "<FONT STYLE=\"FONT-FAMILY:Arial; FONT-SIZE:9; COLOR:00FF00; FONT-STYLE:ITALIC; FONT-WEIGHT:BOLD; \">");
    EXPECT_EQ(fontStartTag({"Arial", 9, 0, false, true}),
              "<FONT STYLE=\"FONT-FAMILY:Arial; FONT-SIZE:9; COLOR:000000; FONT-WEIGHT:BOLD; \">");
}

}  // namespace authoring
