// SPDX-License-Identifier: GPL-3.0-or-later
// A long line is laid out again only where it changes; wherever and however it
// is edited, every position on it stays where a layout of the whole line puts it.
#include <gtest/gtest.h>

#include <QImage>

#include <random>
#include <string>

#include "editor/Editor.h"
#include "editor/EditorSetup.h"
#include "framework/Settings.h"

namespace editor {

namespace {

using Sci = QsciScintillaBase;

// A minified page: tags, attributes, quoted values, comments and text, no line end.
std::string minifiedPage(std::size_t size, std::mt19937& random) {
    const char* pieces[] = {"<td class=\"n\">",
                            "12,5",
                            "</td>",
                            "<a href=\"page.htm#x\">",
                            "a link",
                            "</a>",
                            "<!-- note -->",
                            " plain words here ",
                            "<img src=\"p.gif\" alt=\"\">",
                            "&amp;",
                            "\xc3\xa9t\xc3\xa9",
                            "<b>",
                            "</b>",
                            "=",
                            "\"",
                            "'"};
    std::string s;
    while (s.size() < size) s += pieces[random() % std::size(pieces)];
    return s;
}

class LongLineLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (EditorControl* e : {&edited, &reference}) {
            editor::setupEditor(*e, framework::EditorSettings{});
            // Only the text is compared on screen: no caret, no caret line.
            e->send(Sci::SCI_SETCARETSTYLE, Sci::CARETSTYLE_INVISIBLE);
            e->send(Sci::SCI_SETCARETLINEVISIBLE, 0);
            // Both may scroll anywhere along the line, whatever each has measured.
            e->send(Sci::SCI_SETSCROLLWIDTHTRACKING, 0);
            e->send(Sci::SCI_SETSCROLLWIDTH, 1 << 30);
            e->setColouredAsHtml(true);
            e->setColouring(true);
            e->resize(800, 300);
        }
        editor::connectColouring(edited);
        // The reference shows the same document and keeps no layout, so each
        // position it gives comes from a layout of the whole line.
        reference.send(Sci::SCI_SETDOCPOINTER, 0, edited.send(Sci::SCI_GETDOCPOINTER));
        reference.send(Sci::SCI_SETLAYOUTCACHE, Sci::SC_CACHE_NONE);
    }

    long x(EditorControl& e, long position) { return e.send(Sci::SCI_POINTXFROMPOSITION, 0, position); }

    // Positions on the line of `around`, compared between the two views.
    void expectSameLayout(long around, const std::string& what) {
        edited.send(Sci::SCI_COLOURISE, 0, -1);
        // Both views scrolled alike, so that both round the same coordinates.
        reference.send(Sci::SCI_SETXOFFSET, edited.send(Sci::SCI_GETXOFFSET));
        const long line = edited.send(Sci::SCI_LINEFROMPOSITION, around);
        const long start = edited.send(Sci::SCI_POSITIONFROMLINE, line);
        const long end = edited.send(Sci::SCI_GETLINEENDPOSITION, line);
        std::vector<long> at = {start, end, around, std::min(end, around + 1), std::max(start, around - 1)};
        for (int i = 0; i < 25; ++i) at.push_back(start + static_cast<long>(random() % (end - start + 1)));
        for (long p : at) {
            p = edited.send(Sci::SCI_POSITIONBEFORE, edited.send(Sci::SCI_POSITIONAFTER, p));
            ASSERT_EQ(x(edited, p), x(reference, p)) << what << ", position " << p << " of line " << line;
        }
        // What is drawn there: the kept layout's text, not only its positions
        // (in a fixed-pitch font other text of the same length has the same).
        edited.send(Sci::SCI_GOTOPOS, around);
        edited.send(Sci::SCI_SCROLLCARET);
        (void)edited.viewport()->grab();  // a paint settles where the view is scrolled to
        reference.send(Sci::SCI_SETFIRSTVISIBLELINE, edited.send(Sci::SCI_GETFIRSTVISIBLELINE));
        reference.send(Sci::SCI_SETXOFFSET, edited.send(Sci::SCI_GETXOFFSET));
        const QImage drawn = edited.viewport()->grab().toImage();
        const QImage whole = reference.viewport()->grab().toImage();
        ASSERT_EQ(edited.send(Sci::SCI_GETXOFFSET), reference.send(Sci::SCI_GETXOFFSET)) << what;
        ASSERT_TRUE(drawn == whole) << what << ": the text drawn around position " << around;
    }

    void insert(long at, const std::string& text) {
        edited.send(Sci::SCI_INSERTTEXT, at, reinterpret_cast<long>(text.c_str()));
    }
    void remove(long at, long n) { edited.send(Sci::SCI_DELETERANGE, at, n); }
    long length() { return edited.send(Sci::SCI_GETLENGTH); }

    std::mt19937 random{11};
    EditorControl edited{nullptr, 1};
    EditorControl reference{nullptr, 2};
};

}  // namespace

TEST_F(LongLineLayoutTest, EditsAnywhereOnALongLineKeepTheWholeLinesLayout) {
    const std::string page = minifiedPage(90000, random);
    edited.send(Sci::SCI_ADDTEXT, page.size(), reinterpret_cast<long>(page.data()));
    expectSameLayout(0, "the page as read");

    struct Edit {
        const char* what;
        int kind;      // 0 insert, 1 delete
        double where;  // share of the length
        std::string text;
        long count;
    };
    const Edit edits[] = {
        {"a letter typed at the end", 0, 1.0, "x", 0},
        {"another", 0, 1.0, "y", 0},
        {"a letter typed in the middle", 0, 0.5, "z", 0},
        {"a letter typed at the start", 0, 0.0, "w", 0},
        {"a tag opened in the middle, colouring the rest", 0, 0.4, "<", 0},
        {"and closed", 0, 0.45, ">", 0},
        {"a quote opened near the start", 0, 0.1, "\"", 0},
        {"a range deleted in the middle", 1, 0.3, "", 500},
        {"the last letters deleted", 1, 0.999, "", 40},
        {"a tab typed in the middle", 0, 0.6, "\t", 0},
        {"a letter typed before the tab", 0, 0.2, "q", 0},
        {"accented letters and a wide character", 0, 0.7, "\xc3\xa9\xe4\xb8\xad", 0},
        {"a long piece pasted", 0, 0.5, std::string(3000, 'p'), 0},
        {"a comment opened", 0, 0.55, "<!--", 0},
        {"the line broken in two", 0, 0.5, "\r\n", 0},
        {"a letter typed on the second half", 0, 0.8, "v", 0},
        {"the break taken out again", 1, -1, "", 2},
    };
    long breakAt = -1;
    for (const Edit& e : edits) {
        long at = static_cast<long>(e.where * length());
        if (e.where < 0) at = breakAt;
        at = edited.send(Sci::SCI_POSITIONBEFORE, edited.send(Sci::SCI_POSITIONAFTER, at));
        if (e.kind == 0) {
            insert(at, e.text);
            if (e.text == "\r\n") breakAt = at;
            expectSameLayout(at, e.what);
            expectSameLayout(std::min(length(), at + static_cast<long>(e.text.size())), e.what);
        } else {
            remove(at, std::min(e.count, length() - at));
            expectSameLayout(std::min(at, length()), e.what);
        }
    }
    // Undone to the page as read, a step at a time.
    while (edited.send(Sci::SCI_CANUNDO)) {
        edited.send(Sci::SCI_UNDO);
        expectSameLayout(edited.send(Sci::SCI_GETCURRENTPOS), "after an undo");
    }
}

TEST_F(LongLineLayoutTest, TypingAtRandomPlacesKeepsTheLayout) {
    const std::string page = minifiedPage(70000, random);
    edited.send(Sci::SCI_ADDTEXT, page.size(), reinterpret_cast<long>(page.data()));
    const char* typed[] = {"a", " ", "<", ">", "\"", "=", "\xc3\xa9", "-->", "<!--", "\t"};
    for (int i = 0; i < 60; ++i) {
        long at = static_cast<long>(random() % (length() + 1));
        at = edited.send(Sci::SCI_POSITIONBEFORE, edited.send(Sci::SCI_POSITIONAFTER, at));
        if (random() % 4 == 0 && at < length())
            remove(at, 1 + static_cast<long>(random() % 20));
        else
            insert(at, typed[random() % std::size(typed)]);
        expectSameLayout(std::min(at, length()), "edit " + std::to_string(i));
    }
}

TEST_F(LongLineLayoutTest, FarAlongALongLineEachCharacterKeepsItsOwnPlace) {
    // 20 MB on one line puts its end some 200 million pixels along, where
    // single precision would only tell positions 16 pixels apart.
    const std::string line(20'000'000, 'x');
    edited.send(Sci::SCI_ADDTEXT, line.size(), reinterpret_cast<long>(line.data()));
    const long end = edited.send(Sci::SCI_GETLENGTH);
    const long atStart = x(edited, 100) - x(edited, 0);
    edited.send(Sci::SCI_GOTOPOS, end);
    const long atEnd = x(edited, end) - x(edited, end - 100);
    EXPECT_NEAR(atEnd, atStart, 1);
    for (long p = end - 10; p < end; ++p) EXPECT_GT(x(edited, p + 1), x(edited, p)) << "position " << p;
}

}  // namespace editor
