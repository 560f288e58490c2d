// SPDX-License-Identifier: GPL-3.0-or-later
// A long line is laid out only where it is shown and again only where it changes;
// wherever the view goes and however the line is edited, every position on it stays
// where a layout of the whole line puts it, and its styles are those of styling it
// from the top.
#include <gtest/gtest.h>

#include <QImage>

#include <random>
#include <string>
#include <vector>

#include "editor/Editor.h"
#include "editor/EditorSetup.h"
#include "editor/HtmlStyler.h"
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
    long y(EditorControl& e, long position) { return e.send(Sci::SCI_POINTYFROMPOSITION, 0, position); }

    // Positions on the line of `around`, compared between the two views.
    void expectSameLayout(long around, const std::string& what) {
        edited.send(Sci::SCI_COLOURISE, 0, -1);
        expectSamePositions(around, what);
        // What is drawn there: the kept layout's text, not only its positions
        // (in a fixed-pitch font other text of the same length has the same).
        edited.send(Sci::SCI_GOTOPOS, around);
        edited.send(Sci::SCI_SCROLLCARET);
        (void)edited.viewport()->grab();  // a paint settles where the view is scrolled to
        expectSamePicture(what + ": the text drawn around position " + std::to_string(around));
    }

    // The x (and y, for wrapped lines) of positions on the line of `around`,
    // random ones included, compared between the two views.
    void expectSamePositions(long around, const std::string& what) {
        // Both views scrolled alike, so that both round the same coordinates;
        // a paint makes the reference wrap lines when wrapping is on.
        reference.send(Sci::SCI_SETFIRSTVISIBLELINE, edited.send(Sci::SCI_GETFIRSTVISIBLELINE));
        reference.send(Sci::SCI_SETXOFFSET, edited.send(Sci::SCI_GETXOFFSET));
        (void)reference.viewport()->grab();
        reference.send(Sci::SCI_SETFIRSTVISIBLELINE, edited.send(Sci::SCI_GETFIRSTVISIBLELINE));
        const long line = edited.send(Sci::SCI_LINEFROMPOSITION, around);
        const long start = edited.send(Sci::SCI_POSITIONFROMLINE, line);
        const long end = edited.send(Sci::SCI_GETLINEENDPOSITION, line);
        std::vector<long> at = {start, end, around, std::min(end, around + 1), std::max(start, around - 1)};
        for (int i = 0; i < 25; ++i) at.push_back(start + static_cast<long>(random() % (end - start + 1)));
        for (long p : at) {
            p = edited.send(Sci::SCI_POSITIONBEFORE, edited.send(Sci::SCI_POSITIONAFTER, p));
            ASSERT_EQ(x(edited, p), x(reference, p)) << what << ", position " << p << " of line " << line;
            ASSERT_EQ(y(edited, p), y(reference, p)) << what << ", position " << p << " of line " << line;
        }
    }

    // The picture of the edited view where it is scrolled to, against the
    // reference scrolled alike.
    void expectSamePicture(const std::string& what) {
        reference.send(Sci::SCI_SETSEL, static_cast<unsigned long>(edited.send(Sci::SCI_GETANCHOR)),
                       edited.send(Sci::SCI_GETCURRENTPOS));
        reference.send(Sci::SCI_SETFIRSTVISIBLELINE, edited.send(Sci::SCI_GETFIRSTVISIBLELINE));
        reference.send(Sci::SCI_SETXOFFSET, edited.send(Sci::SCI_GETXOFFSET));
        const QImage drawn = edited.viewport()->grab().toImage();
        const QImage whole = reference.viewport()->grab().toImage();
        ASSERT_EQ(edited.send(Sci::SCI_GETXOFFSET), reference.send(Sci::SCI_GETXOFFSET)) << what;
        ASSERT_EQ(edited.send(Sci::SCI_GETFIRSTVISIBLELINE), reference.send(Sci::SCI_GETFIRSTVISIBLELINE)) << what;
        ASSERT_TRUE(drawn == whole) << what;
    }

    // The text as the only content, the caret and the view at its start.
    void load(const std::string& text) {
        edited.send(Sci::SCI_CLEARALL);
        edited.send(Sci::SCI_ADDTEXT, text.size(), reinterpret_cast<long>(text.data()));
        edited.send(Sci::SCI_GOTOPOS, 0);
        edited.send(Sci::SCI_SETXOFFSET, 0);
    }
    long endStyled() { return edited.send(Sci::SCI_GETENDSTYLED); }
    // How many lines the edited view has laid out only in part and not yet
    // measured to their ends.
    long partlyMeasured() { return edited.send(Sci::SCI_MEASURELONGLINES, 0); }
    // The idle steps' work, done at once: the rest of the line measured.
    void measureTheRest() {
        for (int i = 0; i < 100000 && edited.send(Sci::SCI_MEASURELONGLINES, 100000) > 0; ++i) {
        }
        ASSERT_EQ(partlyMeasured(), 0) << "the long line is measured to its end";
    }
    // Empty when the styles of [0, end) are those of one pass of the state
    // machine over the whole text from the top; otherwise where they differ.
    std::string wrongStyles(long end) {
        const long n = length();
        const char* text = reinterpret_cast<const char*>(edited.SendScintilla(Sci::SCI_GETRANGEPOINTER, 0UL, n));
        std::vector<unsigned char> expected(static_cast<std::size_t>(n), htmlstyle::Plain);
        if (edited.colouredAsHtml())
            htmlstyle::styleRange(text, static_cast<std::size_t>(n), htmlstyle::Plain, expected.data());
        for (long i = 0; i < end; ++i) {
            const long got = edited.send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(i)) & 0xFF;
            if (got != expected[static_cast<std::size_t>(i)])
                return "style " + std::to_string(got) + " instead of " + std::to_string(expected[i]) + " at " +
                       std::to_string(i);
        }
        return "";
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

// Before a long line is measured to its end only what is shown of it is styled
// and laid out. Wherever the view goes meanwhile (a search's jump into the
// middle, a selection back from there, far to the right with the caret left
// behind, the end, the start again), the styles up to there are those of
// styling from the top, and the positions and the picture those of a layout of
// the whole line, also where a letter is typed at its very end. In the idle
// steps the rest is measured, and then the line's width counts for the scroll bar.
TEST_F(LongLineLayoutTest, ALongLineIsLaidOutWhereItIsShownAsAWholeLayoutWouldLayItOut) {
    std::mt19937 pages(5);
    std::string tabbed;
    while (tabbed.size() < 400'000) tabbed += "col\tumn\t\xe4\xb8\xad\xe6\x96\x87 wide\t<b>x</b>\t";
    const struct {
        const char* what;
        bool html;
        std::string text;
    } cases[] = {
        {"a minified page", true, minifiedPage(800'000, pages)},
        {"plain text, one style throughout", false, std::string(600'000, 'w')},
        {"tabs and wide characters", true, tabbed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edited.setColouredAsHtml(c.html);
        load(c.text);
        (void)edited.viewport()->grab();
        // (Plain text is all of style 0 from the start and needs no styling.)
        if (c.html) {
            EXPECT_LT(endStyled(), length() / 4) << "the first screen only is styled";
        }
        EXPECT_EQ(partlyMeasured(), 1) << "the rest of the line waits to be measured";
        EXPECT_EQ(wrongStyles(endStyled()), "");

        const long middle = edited.send(Sci::SCI_POSITIONAFTER, length() / 2);
        const struct {
            const char* what;
            void (*go)(EditorControl&, long middle);
        } stops[] = {
            {"a jump into the middle",
             [](EditorControl& e, long m) {
                 e.send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(m));
                 e.send(Sci::SCI_SCROLLCARET);
             }},
            {"a selection from near the start to the middle",
             [](EditorControl& e, long m) { e.send(Sci::SCI_SETSEL, 100, m); }},
            {"far to the right, the caret left behind",
             [](EditorControl& e, long) {
                 e.send(Sci::SCI_SETXOFFSET, static_cast<unsigned long>(e.send(Sci::SCI_GETXOFFSET) + 150000));
             }},
            {"the end", [](EditorControl& e, long) { e.send(Sci::SCI_DOCUMENTEND); }},
            {"a letter typed at the very end",
             [](EditorControl& e, long) {
                 e.send(Sci::SCI_DOCUMENTEND);
                 e.send(Sci::SCI_ADDTEXT, 1, reinterpret_cast<long>("x"));
             }},
            {"the start again", [](EditorControl& e, long) { e.send(Sci::SCI_DOCUMENTSTART); }},
        };
        for (const auto& stop : stops) {
            SCOPED_TRACE(stop.what);
            stop.go(edited, middle);
            (void)edited.viewport()->grab();
            EXPECT_EQ(wrongStyles(endStyled()), "");
            if (stop.go == stops[0].go) {
                if (c.html) {
                    EXPECT_LT(endStyled(), length()) << "a jump styles no further than it shows";
                }
                EXPECT_EQ(partlyMeasured(), 1) << "nor measures further";
            }
            // The reference lays the whole line out: all of it styled first.
            edited.send(Sci::SCI_COLOURISE, 0, -1);
            ASSERT_NO_FATAL_FAILURE(expectSamePositions(edited.send(Sci::SCI_GETCURRENTPOS), stop.what));
            ASSERT_NO_FATAL_FAILURE(expectSamePicture(stop.what));
            // Where a click at the middle of the view lands.
            const long atClick = edited.send(Sci::SCI_POSITIONFROMPOINT, 400, 5);
            EXPECT_EQ(atClick, reference.send(Sci::SCI_POSITIONFROMPOINT, 400, 5));
        }

        // Opened again, shown at its start and measured in the idle steps.
        load(c.text);
        edited.send(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
        edited.send(Sci::SCI_SETSCROLLWIDTH, 1);
        (void)edited.viewport()->grab();
        const long width = x(reference, length()) - x(reference, 0);
        EXPECT_LT(edited.send(Sci::SCI_GETSCROLLWIDTH), width / 10) << "as far as the line is measured";
        ASSERT_NO_FATAL_FAILURE(measureTheRest());
        EXPECT_NEAR(edited.send(Sci::SCI_GETSCROLLWIDTH), width, 1) << "the scroll bar spans the whole line";
        ASSERT_NO_FATAL_FAILURE(expectSamePositions(middle, "once measured to its end"));
        edited.send(Sci::SCI_SETSCROLLWIDTHTRACKING, 0);
        edited.send(Sci::SCI_SETSCROLLWIDTH, 1 << 30);
    }
}

// A wrapped long line is wrapped as far as it is shown: its first screen of
// sub-lines at once, the sub-lines up to a jump far down when it jumps, the rest
// in the idle steps, after which it has the height a wrapping of the whole line
// gives it. Sub-line by sub-line its positions and picture are those of the
// whole line wrapped, and typing at its end wraps only the end again.
TEST_F(LongLineLayoutTest, AWrappedLongLineIsWrappedAsFarAsItIsShown) {
    std::mt19937 pages(9);
    for (EditorControl* e : {&edited, &reference}) {
        e->send(Sci::SCI_SETWRAPMODE, Sci::SC_WRAP_WORD);
        e->send(Sci::SCI_SETWRAPINDENTMODE, Sci::SC_WRAPINDENT_SAME);
    }
    load("  " + minifiedPage(1'000'000, pages) + "\r\nthe next line\r\n");
    (void)edited.viewport()->grab();
    EXPECT_LT(endStyled(), length() / 4) << "the first screen only is styled";
    EXPECT_EQ(partlyMeasured(), 1);
    // The reference wraps the whole line (painting styles it all, as needed).
    ASSERT_NO_FATAL_FAILURE(expectSamePicture("the first screen"));

    const long middle = edited.send(Sci::SCI_POSITIONAFTER, length() / 2);
    edited.send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(middle));
    edited.send(Sci::SCI_SCROLLCARET);
    (void)edited.viewport()->grab();
    EXPECT_EQ(partlyMeasured(), 1) << "a jump wraps no further than it shows";
    ASSERT_NO_FATAL_FAILURE(expectSamePicture("a jump into the middle"));
    ASSERT_NO_FATAL_FAILURE(expectSamePositions(middle, "a jump into the middle"));

    ASSERT_NO_FATAL_FAILURE(measureTheRest());
    EXPECT_EQ(edited.send(Sci::SCI_VISIBLEFROMDOCLINE, 1), reference.send(Sci::SCI_VISIBLEFROMDOCLINE, 1))
        << "the line's height, once wrapped to its end";
    for (const char* typed : {"x", " words", "<b>"}) {
        SCOPED_TRACE(typed);
        insert(edited.send(Sci::SCI_GETLINEENDPOSITION, 0), typed);
        const long end = edited.send(Sci::SCI_GETLINEENDPOSITION, 0);
        edited.send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(end));
        edited.send(Sci::SCI_SCROLLCARET);
        (void)edited.viewport()->grab();
        EXPECT_EQ(partlyMeasured(), 0) << "typing at the end wraps the end again, and nothing waits";
        ASSERT_NO_FATAL_FAILURE(expectSamePicture("typed at the end"));
        ASSERT_NO_FATAL_FAILURE(expectSamePositions(end, "typed at the end"));
        EXPECT_EQ(edited.send(Sci::SCI_VISIBLEFROMDOCLINE, 1), reference.send(Sci::SCI_VISIBLEFROMDOCLINE, 1));
    }
}

// What is drawn over and beside the text of a long line laid out in part: the
// caret, the caret line, selections (several at once too) and the marks of
// blanks and line ends are drawn where a layout of the whole line puts them,
// and a click anywhere across the view lands where it lands there, with the
// caret in the window, at the line's end, or left behind out of view.
TEST_F(LongLineLayoutTest, CaretSelectionsAndMarksOnALongLineLaidOutInPart) {
    std::mt19937 pages(13);
    const std::string text = minifiedPage(500'000, pages) + "\r\nthe next line\r\n";
    for (EditorControl* e : {&edited, &reference}) {
        e->send(Sci::SCI_SETCARETSTYLE, Sci::CARETSTYLE_LINE);
        e->send(Sci::SCI_SETCARETWIDTH, 2);
        e->send(Sci::SCI_SETCARETPERIOD, 0);  // always drawn, no blinking
        e->send(Sci::SCI_SETCARETLINEVISIBLE, 1);
        e->send(Sci::SCI_SETCARETLINEVISIBLEALWAYS, 1);
        e->send(Sci::SCI_SETMULTIPLESELECTION, 1);
        e->send(Sci::SCI_SETADDITIONALSELECTIONTYPING, 1);
        e->send(Sci::SCI_SETFOCUS, 1);
        // The marks of matching tags: boxes under the text.
        e->send(Sci::SCI_INDICSETSTYLE, Sci::INDIC_CONTAINER, Sci::INDIC_ROUNDBOX);
        e->send(Sci::SCI_INDICSETUNDER, Sci::INDIC_CONTAINER, 1);
        e->send(Sci::SCI_INDICSETALPHA, Sci::INDIC_CONTAINER, 40);
    }
    const struct {
        const char* what;
        bool blanks;
        bool lineEnds;
    } views[] = {{"plain", false, false},
                 {"blanks shown", true, false},
                 {"line ends shown", false, true},
                 {"blanks and line ends shown", true, true}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.what);
        for (EditorControl* e : {&edited, &reference}) {
            e->send(Sci::SCI_SETVIEWWS, v.blanks ? Sci::SCWS_VISIBLEALWAYS : Sci::SCWS_INVISIBLE);
            e->send(Sci::SCI_SETVIEWEOL, v.lineEnds ? 1 : 0);
        }
        load(text);
        (void)edited.viewport()->grab();
        ASSERT_EQ(partlyMeasured(), 1) << "the line is laid out in part";
        const long end = edited.send(Sci::SCI_GETLINEENDPOSITION, 0);
        const long middle = edited.send(Sci::SCI_POSITIONAFTER, end / 2);
        const struct {
            const char* what;
            void (*go)(EditorControl&, long middle, long end);
        } stops[] = {
            {"the caret in the middle",
             [](EditorControl& e, long m, long) {
                 e.send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(m));
                 e.send(Sci::SCI_SCROLLCARET);
             }},
            {"a selection from the start to the middle",
             [](EditorControl& e, long m, long) { e.send(Sci::SCI_SETSEL, 0, m); }},
            {"three selections, one in view",
             [](EditorControl& e, long m, long end) {
                 e.send(Sci::SCI_SETSELECTION, 10, 2);
                 e.send(Sci::SCI_ADDSELECTION, static_cast<unsigned long>(end - 5), end - 50);
                 e.send(Sci::SCI_ADDSELECTION, static_cast<unsigned long>(m + 30), m - 20);
                 e.send(Sci::SCI_SCROLLCARET);
             }},
            {"marks from before the view into it, within it and from it on",
             [](EditorControl& e, long m, long) {
                 e.send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(m));
                 e.send(Sci::SCI_SCROLLCARET);
                 e.send(Sci::SCI_SETINDICATORCURRENT, Sci::INDIC_CONTAINER);
                 e.send(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(m - 1000), 1000 - 20);
                 e.send(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(m - 5), 12);
                 e.send(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(m + 30), 1000);
             }},
            {"the caret left behind, the view far to the right",
             [](EditorControl& e, long m, long) {
                 e.send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(m));
                 e.send(Sci::SCI_SCROLLCARET);
                 e.send(Sci::SCI_SETXOFFSET, static_cast<unsigned long>(e.send(Sci::SCI_GETXOFFSET) + 90000));
             }},
            {"the caret at the line's end",
             [](EditorControl& e, long, long end) {
                 e.send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(end));
                 e.send(Sci::SCI_SCROLLCARET);
             }},
        };
        for (const auto& stop : stops) {
            SCOPED_TRACE(stop.what);
            stop.go(edited, middle, end);
            (void)edited.viewport()->grab();
            // The reference holds the same selections.
            reference.send(Sci::SCI_CLEARSELECTIONS);
            const long n = edited.send(Sci::SCI_GETSELECTIONS);
            for (long i = 0; i < n; ++i) {
                const unsigned long caret = static_cast<unsigned long>(edited.send(Sci::SCI_GETSELECTIONNCARET, i));
                const long anchor = edited.send(Sci::SCI_GETSELECTIONNANCHOR, static_cast<unsigned long>(i));
                reference.send(i == 0 ? Sci::SCI_SETSELECTION : Sci::SCI_ADDSELECTION, caret, anchor);
            }
            reference.send(Sci::SCI_SETMAINSELECTION,
                           static_cast<unsigned long>(edited.send(Sci::SCI_GETMAINSELECTION)));
            reference.send(Sci::SCI_SETFIRSTVISIBLELINE, edited.send(Sci::SCI_GETFIRSTVISIBLELINE));
            reference.send(Sci::SCI_SETXOFFSET, edited.send(Sci::SCI_GETXOFFSET));
            // With line ends shown, a whole layout of a line this long paints
            // the pieces of text cut at the view's edges differently from the
            // same line without them (over the margin at the left), where a
            // layout in part paints them alike: away from the line's end the
            // picture is that of the whole line without its ends shown.
            const bool endInView = x(reference, end) < reference.width();
            if (v.lineEnds && !endInView) reference.send(Sci::SCI_SETVIEWEOL, 0);
            const QImage drawn = edited.viewport()->grab().toImage();
            const QImage whole = reference.viewport()->grab().toImage();
            reference.send(Sci::SCI_SETVIEWEOL, v.lineEnds ? 1 : 0);
            ASSERT_EQ(edited.send(Sci::SCI_GETXOFFSET), reference.send(Sci::SCI_GETXOFFSET));
            EXPECT_TRUE(drawn == whole) << "the picture differs from the whole line's";
            for (int px = 0; px < 800; px += 37) {
                EXPECT_EQ(edited.send(Sci::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(px), 5),
                          reference.send(Sci::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(px), 5))
                    << "a click at x " << px;
                EXPECT_EQ(edited.send(Sci::SCI_CHARPOSITIONFROMPOINTCLOSE, static_cast<unsigned long>(px), 5),
                          reference.send(Sci::SCI_CHARPOSITIONFROMPOINTCLOSE, static_cast<unsigned long>(px), 5))
                    << "the character at x " << px;
            }
        }
    }
}

// Wrapping switched on and off, and the width it wraps to changed, while a long
// line is laid out only in part: after each change the view shows, and places
// positions, as a layout of the whole line does, and the line's height follows
// once it is measured to its end.
TEST_F(LongLineLayoutTest, WrappingSwitchedAndTheWidthChangedOnALongLineLaidOutInPart) {
    std::mt19937 pages(17);
    // Switching wrapping leaves the toolkit's horizontal scroll bar as it was
    // in one view and not in the other, whatever the line: none in either, so
    // both show the same area.
    for (EditorControl* e : {&edited, &reference}) e->send(Sci::SCI_SETHSCROLLBAR, 0);
    load(minifiedPage(600'000, pages) + "\r\nthe next line\r\n");
    (void)edited.viewport()->grab();
    const long middle = edited.send(Sci::SCI_POSITIONAFTER, length() / 3);
    edited.send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(middle));
    edited.send(Sci::SCI_SCROLLCARET);
    (void)edited.viewport()->grab();
    ASSERT_EQ(partlyMeasured(), 1);
    const struct {
        const char* what;
        int wrap;
        int width;
    } changes[] = {
        {"wrapping on", Sci::SC_WRAP_WORD, 800},
        {"a narrower view", Sci::SC_WRAP_WORD, 520},
        {"wrapping at characters", Sci::SC_WRAP_CHAR, 520},
        {"wrapping off", Sci::SC_WRAP_NONE, 520},
        {"wrapping on again, wider", Sci::SC_WRAP_WORD, 800},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        for (EditorControl* e : {&edited, &reference}) {
            e->resize(c.width, 300);
            e->send(Sci::SCI_SETWRAPMODE, static_cast<unsigned long>(c.wrap));
        }
        // Once painted with the new wrapping, the view goes to the caret.
        for (int i = 0; i < 2; ++i) {
            edited.send(Sci::SCI_SCROLLCARET);
            (void)edited.viewport()->grab();
        }
        if (c.wrap != Sci::SC_WRAP_NONE) {
            EXPECT_GT(edited.send(Sci::SCI_GETFIRSTVISIBLELINE), 100) << "the view on the caret's sub-line";
        }
        ASSERT_NO_FATAL_FAILURE(expectSamePositions(middle, "around the caret"));
        ASSERT_NO_FATAL_FAILURE(expectSamePicture("the caret's screen"));
    }
    ASSERT_NO_FATAL_FAILURE(measureTheRest());
    EXPECT_EQ(edited.send(Sci::SCI_VISIBLEFROMDOCLINE, 1), reference.send(Sci::SCI_VISIBLEFROMDOCLINE, 1))
        << "the line's height, once wrapped to its end";
    edited.send(Sci::SCI_DOCUMENTEND);
    (void)edited.viewport()->grab();
    ASSERT_NO_FATAL_FAILURE(expectSamePicture("the end"));
}

}  // namespace editor
