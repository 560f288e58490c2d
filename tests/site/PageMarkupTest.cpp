// SPDX-License-Identifier: GPL-3.0-or-later
// libtidy's reading of one page: the reports kept, their lines, and the links and SRC values found.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "SiteFixture.h"
#include "authoring/InsertionText.h"
#include "authoring/LinkText.h"
#include "authoring/TagText.h"
#include "frames/FramePage.h"
#include "site/PageMarkup.h"
#include "styles/StyleSet.h"

namespace site {

using Lines = std::vector<std::string>;

namespace {

// Joins line and text into one string such as "6: missing </div>", so a test compares wording,
// line and order at once and a failure prints readably.
Lines notesOf(const std::string& page, const MarkupLimits& limits = {}) {
    // Stays false, so the reading is not cancelled from here.
    const std::atomic<bool> cancel{false};
    Lines out;
    for (const MarkupNote& n : readMarkup(page, limits, cancel).notes)
        out.push_back(std::to_string(n.line) + ": " + n.text);
    return out;
}

// Written as "line: ATTRIBUTE=value". The list keeps the order readMarkup found them in, and the
// tests compare that order too.
Lines linksOf(const std::string& page) {
    const std::atomic<bool> cancel{false};
    Lines out;
    for (const PageLink& l : readMarkup(page, {}, cancel).links)
        out.push_back(std::to_string(l.line) + ": " + l.attribute + "=" + l.value);
    return out;
}

}  // namespace

TEST(PageMarkup, KeepsLibtidysReportsOfBrokenMarkupOnly) {
    struct Row {
        const char* what;
        std::string body;  // from line 5 of the page
        Lines notes;
    };
    const Row rows[] = {
        {"clean", "<P>fine <B>bold</B></P>\n", {}},
        {"an element left open", "<P>x</P>\n<DIV>open\n", {"6: missing </div>"}},
        {"end tags crossed", "<P><B><I>x</B></I></P>\n", {"5: replacing unexpected b with </b>"}},
        {"an end tag with no start", "<P>x</P></SPAN>\n", {"5: discarding unexpected </span>"}},
        {"an unknown element is said once", "<P>x</P>\n<WIDGET>y</WIDGET>\n", {"6: <widget> is not recognized!"}},
        {"an unknown attribute", "<P ALIGNED=\"left\">x</P>\n", {"5: <p> unknown attribute \"aligned\""}},
        {"data- attributes are HTML's own", "<P DATA-ROW=\"1\">x</P>\n", {}},
        {"a repeated id", "<P ID=\"a\">x</P>\n<P ID=\"a\">y</P>\n", {"6: <p> anchor \"a\" already defined"}},
        {"a repeated target name", "<A NAME=\"t\"></A>\n<A NAME=\"t\"></A>\n", {"6: <a> anchor \"t\" already defined"}},
        {"a repeated attribute",
         "<P>\n<A HREF=\"a.htm\" HREF=\"b.htm\">x</A></P>\n",
         {"6: <a> dropping value \"a.htm\" for repeated attribute \"href\""}},
        {"a misplaced element",
         "<TABLE><TR><TD>x</TD></TR>\n<A HREF=\"a.htm\">y</A></TABLE>\n",
         {"6: <a> isn't allowed in <table> elements"}},
        {"style advice is not kept", "<IMG SRC=\"a.gif\">\n<P></P>\n<TABLE><TR><TD>x</TD></TR></TABLE>\n", {}},
    };
    // The clean row also shows that the page wrapped around the body adds no notes of its own.
    for (const Row& r : rows) EXPECT_EQ(notesOf(sitetest::page(r.body)), r.notes) << r.what;

    // Lines as the editor counts them, whatever the line ends.
    EXPECT_EQ(notesOf("<HTML>\r\n<BODY>\r<P>x</P>\n<DIV>\r\n</BODY></HTML>"), (Lines{"4: missing </div>"}));
}

TEST(PageMarkup, PagesTheEditorWritesAreClean) {
    using namespace authoring;
    // What the authoring functions return is joined into one page and read once. An element that
    // one of them left open would therefore show up as a note as well.
    std::string body;
    // Turning before into a std::string first makes the whole chain string concatenation.
    for (const TagCommand& c : fixedTagCommands()) body += std::string(c.before) + "x" + c.after + "\n";
    for (int level = 1; level <= 6; ++level) body += headingStart(level) + "Head" + headingEnd(level) + "\n";
    body += colourStartTag(0x0000FF) + "blue" + fontEndTag + "\n";
    body += fontStartTag(FontTagChoice{"Arial", 12, 0x00FF00, true, true}) + "font" + fontEndTag + "\n";
    ImageTagOptions image;
    image.image = "pics/a.gif";
    image.alt = "A";
    image.border = 2;
    image.hspace = "4";
    image.vspace = "4";
    image.width = "32";
    image.height = "32";
    image.alignment = "Align = \"LEFT\"";
    body += imageTag(image) + "\n";
    body += mediaTag("song.mid") + "\n";
    TableOptions table{"2", "3", "1", "1", "1", true, true, true};
    body += tableText(table);
    body += bulletList(BulletOptions{}, "one\ntwo\n").text;
    // An empty text is a case of its own: the list must be clean markup without any items
    // supplied.
    body += bulletList(BulletOptions{true, "dot.gif", true, "*"}, "").text;
    body += helpPage({"Intro", "End"});
    body += textLink("<A HREF=\"#Intro\">", "to the start") + "\n";
    // The underscore keeps the variable from hiding the function imageLink, which is called with
    // it below.
    ImageLinkOptions imageLink_;
    imageLink_.opening = "<A HREF=\"#End\">";
    imageLink_.image = "pics/b.gif";
    imageLink_.alt = "Logo";
    imageLink_.width = "32";
    imageLink_.height = "32";
    imageLink_.alignment = "Align =\"LEFT\"";
    imageLink_.displayed = "Home";
    body += imageLink(imageLink_) + "\n";
    std::string head = pageHead("All of it");
    // The style block has to go inside the head, so it is put right before "</HEAD>". The spelling
    // must match what pageHead writes: if find gave npos, insert would throw.
    head.insert(head.find("</HEAD>"), styles::fixedDefaultBlock(""));
    EXPECT_EQ(notesOf(head + body + std::string(pageTail())), Lines{});

    // buildFramePage returns a whole document with a frameset, so it is read by itself and not
    // joined to the body above.
    frames::FrameOptions framing;
    framing.pages = {"top.htm", "main.htm", "bottom.htm", "left.htm", "right.htm"};
    EXPECT_EQ(notesOf(frames::buildFramePage(framing)), Lines{});
}

// Links in comments and in script text are not reported. Attribute names come out in capitals even
// where the page has "href". Character references are decoded, "a&amp;b.htm" to "a&b.htm", but
// percent escapes stay, as in "p%20q.gif"; parseLinkValue decodes those.
TEST(PageMarkup, FindsEveryLinkAndSrcWithItsLineAndBytes) {
    EXPECT_EQ(
        linksOf(
            "<HTML>\r\n<HEAD><LINK REL=\"stylesheet\" HREF=\"s.css\"><SCRIPT SRC=\"a.js\"></SCRIPT>"
            "<SCRIPT>var s = '<a href=\"not.htm\">';</SCRIPT></HEAD>\r\n"
            "<BODY BACKGROUND=\"bg.gif\">\r\n"
            "<!-- <A HREF=\"comment.htm\"> -->\r\n"
            "<a class=nav href=\"a&amp;b.htm\">x</a> <A HREF=unquoted.htm>y</A> <A HREF='single.htm'>z</A>\r\n"
            "<IMG SRC = \"p%20q.gif\" LOWSRC=\"low.gif\"><TABLE BACKGROUND=\"t.gif\"><TR><TD>x</TD></TR></TABLE>\r\n"
            "<OBJECT DATA=\"f.swf\"></OBJECT><VIDEO SRC=\"v.mp4\" POSTER=\"p.jpg\"></VIDEO>\r\n"
            "</BODY></HTML>"),
        (Lines{
            "2: HREF=s.css",
            "2: SRC=a.js",
            "3: BACKGROUND=bg.gif",
            "5: HREF=a&b.htm",
            "5: HREF=unquoted.htm",
            "5: HREF=single.htm",
            "6: SRC=p%20q.gif",
            "6: LOWSRC=low.gif",
            "6: BACKGROUND=t.gif",
            "7: DATA=f.swf",
            "7: SRC=v.mp4",
            "7: POSTER=p.jpg",
        }));
    // A frameset page has no body, and its frames must be found all the same.
    EXPECT_EQ(linksOf("<HTML><HEAD><TITLE>F</TITLE></HEAD><FRAMESET COLS=\"20%,*\">\n<FRAME SRC=\"left.htm\">"
                      "<FRAME SRC=\"right.htm\"></FRAMESET></HTML>"),
              (Lines{"2: SRC=left.htm", "2: SRC=right.htm"}));
    // Bytes above 127 come back as the page has them, whatever its code page;
    // a character reference above 255 comes back in UTF-8.
    EXPECT_EQ(linksOf("<HTML><BODY><A HREF=\"caf\xe9.htm\">x</A> <A HREF=\"&#233;t&#8364;.htm\">y</A></BODY></HTML>"),
              (Lines{"1: HREF=caf\xe9.htm", "1: HREF=\xe9t\xe2\x82\xac.htm"}));
    // The same é as two UTF-8 bytes stays two bytes, just as the single byte E9 above stays one.
    EXPECT_EQ(linksOf("<HTML><BODY><A HREF=\"caf\xc3\xa9.htm\">x</A></BODY></HTML>"),
              (Lines{"1: HREF=caf\xc3\xa9.htm"}));
    // A byte order mark at the start changes neither the value nor the line.
    EXPECT_EQ(linksOf("\xEF\xBB\xBF<HTML><BODY><A HREF=\"caf\xc3\xa9.htm\">x</A></BODY></HTML>"),
              (Lines{"1: HREF=caf\xc3\xa9.htm"}));
}

TEST(PageMarkup, ManyProblemsAreCountedAndHostilePagesGivenUp) {
    std::string body;
    for (int i = 0; i < 600; ++i) body += "<P>x</SPAN></P>\n";
    MarkupLimits limits;
    limits.mostNotes = 500;
    const Lines notes = notesOf(sitetest::page(body), limits);
    // 500 listed notes and one closing line; asserted because the next checks index into the list.
    ASSERT_EQ(notes.size(), 501u);
    EXPECT_EQ(notes[499], "504: discarding unexpected </span>");
    EXPECT_EQ(notes[500], "504: 100 more markup problems not listed");

    // Nested deeper than the thread's stack holds for libtidy: given up,
    // with the notes found before; the line is where the reading stood.
    std::string deep = "<HTML><BODY>\n<P>x</SPAN></P>\n";
    for (int i = 0; i < 400000; ++i) deep += "<B>";
    const std::atomic<bool> cancel{false};
    const PageMarkup m = readMarkup(deep, {}, cancel);
    // A reading that was given up returns no links at all rather than part of them, and its last
    // note says that they were not checked.
    EXPECT_TRUE(m.links.empty());
    EXPECT_EQ(notesOf(deep), (Lines{"2: discarding unexpected </span>",
                                    "3: markup check stopped at line 3: nested too deeply; links not checked"}));
}

}  // namespace site
