// SPDX-License-Identifier: GPL-3.0-or-later
// Colouring on the real control: jumps far ahead, the idle steps that fill the gap, and edits meanwhile.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <random>
#include <string>
#include <vector>

#include "documents/Document.h"
#include "documents/Documents.h"
#include "documents/EditorFile.h"
#include "editor/Colouring.h"
#include "editor/Editor.h"
#include "editor/EditorSetup.h"
#include "editor/HtmlStyler.h"
#include "framework/IdleStep.h"
#include "framework/LoopGuard.h"
#include "support/OrvelFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace editor {

namespace {

using Sci = QsciScintillaBase;

documents::Document::Setup pageSetup(bool html) {
    documents::Document::Setup s;
    s.fileName = "/p.htm";
    s.kind = html ? documents::DocumentKind::Html : documents::DocumentKind::Text;
    return s;
}

// A document's control, shown, with background colouring, the jump distance
// and step budget made small so that small pages show every path.
struct Shown {
    testsupport::TempFolder folder;
    framework::IdleStep idle;
    documents::Document doc;
    EditorControl& ed;
    editor::Colouring* colouring = nullptr;

    explicit Shown(bool html = true, long jumpDistance = 2000)
        : doc(pageSetup(html), framework::EditorSettings{}, &idle), ed(doc.control()) {
        colouring = ed.findChild<editor::Colouring*>();
        colouring->setLimits({jumpDistance, std::chrono::microseconds(200)});
        // The window's rows do not depend on whether a horizontal scroll bar shows.
        ed.send(Sci::SCI_SETHSCROLLBAR, 0);
        ed.resize(500, 300);
        ed.show();
    }
    // Loads the page the way a document is opened.
    void load(const std::string& page) {
        testsupport::writeBytes(folder.path() + "p.htm", page);
        ASSERT_EQ(documents::readEditorFile(doc, folder.path() + "p.htm"), documents::ReadResult::Loaded);
    }
    long length() const { return ed.send(Sci::SCI_GETLENGTH); }
    long endStyled() const { return ed.send(Sci::SCI_GETENDSTYLED); }
    // Paints the control now, as the screen would.
    void paint() { (void)ed.grab(); }
    std::string text() const {
        const long n = length();
        const char* p = reinterpret_cast<const char*>(ed.SendScintilla(Sci::SCI_GETRANGEPOINTER, 0UL, n));
        return std::string(p, static_cast<std::size_t>(n));
    }
    // The lines drawn in the window: [first, second).
    std::pair<long, long> shownRange() const {
        const long top = ed.send(Sci::SCI_GETFIRSTVISIBLELINE);
        const long first = ed.send(Sci::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(top));
        const long last =
            ed.send(Sci::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(top + ed.send(Sci::SCI_LINESONSCREEN)));
        const long after = ed.send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(last + 1));
        return {ed.send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first)), after < 0 ? length() : after};
    }
    // Runs the idle steps through the event loop until nothing waits: neither
    // styles nor long lines to measure.
    void finishInTheBackground() {
        QElapsedTimer t;
        t.start();
        while ((colouring->waiting() || colouring->measuring()) && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(colouring->waiting()) << "the background colouring did not finish within 10 s";
        ASSERT_FALSE(colouring->measuring()) << "the long lines were not measured within 10 s";
    }
    void replace(long at, long length, const std::string& bytes) {
        ed.send(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(at), at + length);
        ed.sendPointer(Sci::SCI_REPLACETARGET, bytes.size(), bytes.data());
    }
};

// Empty when the control's styles of [from, to) are those of one pass over its
// whole text from the top; otherwise where and how they differ.
std::string wrongStyles(const Shown& s, long from, long to) {
    const std::string text = s.text();
    std::vector<unsigned char> expected(text.size());
    if (s.ed.colouredAsHtml()) htmlstyle::styleRange(text.data(), text.size(), htmlstyle::Plain, expected.data());
    for (long i = from; i < to; ++i) {
        const int got = static_cast<int>(s.ed.send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(i)) & 0xFF);
        if (got != expected[static_cast<std::size_t>(i)]) {
            const long a = std::max(0L, i - 20);
            return "style " + std::to_string(got) + " instead of " + std::to_string(expected[i]) + " at " +
                   std::to_string(i) + " of " + std::to_string(text.size()) + ", after \"" +
                   text.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(i - a)) + "\"";
        }
    }
    return "";
}

// Hand-written-looking markup mixed with the bytes that make colouring hard:
// stray brackets and quotes, "!" in tags, NUL bytes, and long stretches without
// any bracket, where the state can only come from far back.
std::string randomPage(std::mt19937& rng, std::size_t size) {
    static const std::string pieces[] = {
        "<A HREF=\"x.htm\">",
        "</A>",
        "<!-- note \"q\" -->",
        "<P>",
        "\r\n",
        "\n",
        "text ",
        "say \"hi\" ",
        "<IMG SRC=\"a\r\nb.gif\" ALT=\"\">",
        ">\"",
        ">!",
        "\"\"",
        "<B",
        "!",
        "\"",
        "<",
        ">",
        std::string("a\0b", 3),
        "\xC3\xA9 ",
    };
    std::string page;
    while (page.size() < size) {
        const int pick = std::uniform_int_distribution<int>(0, 40)(rng);
        if (pick == 0) {
            // A long stretch without brackets, opened inside a quoted value or a tag.
            page += std::uniform_int_distribution<int>(0, 1)(rng) ? "<TD CLASS=\"" : "<!";
            page += std::string(std::uniform_int_distribution<std::size_t>(500, 6000)(rng), 'w');
        } else if (pick < 20) {
            page += pieces[pick - 1];
        } else {
            page += "words and more words ";
        }
    }
    return page;
}

std::string randomSnippet(std::mt19937& rng) {
    static const std::string alphabet = std::string("ab <>\"!\r\n", 9) + std::string(1, '\0');
    std::string s(std::uniform_int_distribution<std::size_t>(1, 12)(rng), ' ');
    for (char& c : s) c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
    return s;
}

}  // namespace

// The heart of the design: the style of a byte depends only on the text from the
// top, however styling got there. A jump styles the window in the state computed
// from the text alone and leaves the gap; edits anywhere (in the gap, in the
// window, before it) while the idle steps fill it must leave every byte as one
// pass from the top would style it.
TEST(Colouring, AfterJumpsAndEditsEveryByteHasTheStyleOfStylingFromTheTop) {
    std::mt19937 rng(16);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("page " + std::to_string(round));
        Shown s;
        s.load(randomPage(rng, std::uniform_int_distribution<std::size_t>(30000, 90000)(rng)));
        s.paint();
        ASSERT_TRUE(s.colouring->waiting()) << "the first screen only is styled at once";

        for (int jump = 0; jump < 3; ++jump) {
            const long length = s.length();
            const long styledEnd = s.endStyled();
            if (length - styledEnd < 10000) break;
            const long target = jump == 0 ? length : std::uniform_int_distribution<long>(styledEnd + 8000, length)(rng);
            const long jumps = s.colouring->figures().jumps;
            s.ed.send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(target));
            s.paint();
            const auto [from, to] = s.shownRange();
            ASSERT_EQ(s.colouring->figures().jumps, jumps + 1) << "a jump to " << target;
            ASSERT_LT(s.endStyled(), from) << "the gap before the window is left to the idle steps";
            ASSERT_EQ(wrongStyles(s, from, to), "") << "the window after a jump to " << target;

            // Edits while the gap is being filled: some idle steps, then an edit
            // somewhere, then the screen.
            for (int edit = 0; edit < 4; ++edit) {
                for (int k = std::uniform_int_distribution<int>(0, 3)(rng); k > 0; --k) s.colouring->step();
                const long n = s.length();
                const long at = edit % 2 ? std::uniform_int_distribution<long>(from, std::min(n, to))(rng)
                                         : std::uniform_int_distribution<long>(0, n)(rng);
                const long cut = std::min(n - at, std::uniform_int_distribution<long>(0, 6)(rng));
                s.replace(at, cut, randomSnippet(rng));
                s.paint();
                const auto [f, t] = s.shownRange();
                ASSERT_EQ(wrongStyles(s, f, t), "") << "the window after an edit at " << at;
            }
        }
        while (s.colouring->step()) {
        }
        EXPECT_EQ(s.endStyled(), s.length());
        ASSERT_EQ(wrongStyles(s, 0, s.length()), "") << "the whole page once the gap is filled";
    }
}

// A value or comment opened on the first screen and running on without any
// bracket past the window of a jump: the state before the window can only come
// through the whole waiting stretch from the styled text before it.
TEST(Colouring, AJumpIntoAStretchWithoutBracketsCarriesTheStateFromBeforeIt) {
    for (const std::string opening : {"<A HREF=\"", "<!-- ", "<TABLE "}) {
        SCOPED_TRACE(opening);
        std::string page = "<HTML>\r\n" + opening;
        for (int line = 0; line < 400; ++line) page += std::string(78, 'w') + "\r\n";
        page += "\">end";
        Shown s;
        s.load(page);
        s.paint();
        s.ed.send(Sci::SCI_GOTOPOS, page.size() / 2);
        s.paint();
        ASSERT_EQ(s.colouring->figures().jumps, 1);
        const auto [from, to] = s.shownRange();
        EXPECT_EQ(wrongStyles(s, from, to), "");
        EXPECT_NE(s.ed.send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(from)), htmlstyle::Plain);
    }
}

TEST(Colouring, AfterLoadingTheIdleStepsColourTheWholePageAndADialogLoopHoldsThem) {
    Shown s;
    std::mt19937 rng(5);
    s.load(randomPage(rng, 600000));
    s.paint();
    ASSERT_TRUE(s.colouring->waiting());

    // One step styles for its budget (here none: one piece) and stops.
    s.colouring->setLimits({2000, std::chrono::microseconds(0)});
    const long long before = s.colouring->figures().bytesStyled;
    EXPECT_TRUE(s.colouring->step());
    EXPECT_EQ(s.colouring->figures().bytesStyled - before, static_cast<long long>(EditorControl::styleChunk));

    // A nested dialog loop pauses the idle work: nothing is styled meanwhile.
    s.idle.pause();
    const long held = s.endStyled();
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(s.endStyled(), held);
    s.idle.resume();

    s.colouring->setLimits({2000, std::chrono::microseconds(2000)});
    s.finishInTheBackground();
    EXPECT_EQ(s.endStyled(), s.length());
    EXPECT_EQ(wrongStyles(s, 0, s.length()), "");
    EXPECT_FALSE(s.idle.has(1) || s.idle.has(2)) << "the task ends with the work";
}

// A page on one line: its first screen is styled and laid out at once, the rest
// of the line is styled and then measured in the idle steps, and the task ends
// with the work. An edit in the middle leaves the line after it to be measured
// again, in the idle steps too.
TEST(Colouring, APageOnOneLineIsStyledAndMeasuredInTheIdleStepsAfterItsFirstScreen) {
    std::mt19937 rng(21);
    std::string page = randomPage(rng, 700000);
    for (char& c : page)
        if (c == '\r' || c == '\n') c = ' ';
    Shown s;
    s.load(page);
    s.paint();
    EXPECT_LT(s.endStyled(), s.length() / 4) << "the first screen is styled, not the whole line";
    EXPECT_TRUE(s.colouring->waiting());
    EXPECT_TRUE(s.colouring->measuring()) << "the line is laid out where it is shown only";
    s.finishInTheBackground();
    EXPECT_EQ(s.endStyled(), s.length());
    EXPECT_EQ(wrongStyles(s, 0, s.length()), "");
    EXPECT_FALSE(s.idle.has(1) || s.idle.has(2)) << "the task ends with the work";

    s.replace(s.length() / 2, 0, "<B \"");
    s.paint();
    EXPECT_TRUE(s.colouring->measuring()) << "the line after the edit waits to be measured again";
    s.finishInTheBackground();
    EXPECT_EQ(wrongStyles(s, 0, s.length()), "");
}

// An edit restyles from where it happened up to the first bracket after it (or
// less), and nothing is left waiting: typing on a huge page stays cheap and
// leaves no background work.
TEST(Colouring, AnEditRestylesUpToTheFirstBracketAfterItAndNoMore) {
    const std::string page = "<P>plain words here <A HREF=\"value text\">link</A> tail words\r\n<B>x</B>";
    const struct {
        const char* name;
        long at, cut;
        std::string insert;
        long restyled;  // bytes styled by the repaint that follows
    } rows[] = {
        {"a letter in plain text", 5, 0, "x", 16},  // up to the "<" of <A
        {"a quote in a value", 33, 0, "\"", 8},     // up to the ">" of the tag
        {"an opening bracket in text", 9, 0, "<", 12},
        {"deleting a closing bracket", 2, 1, "", 17},        // P's ">" gone: all up to "<A"
        {"a letter right before a bracket", 20, 0, "y", 1},  // the next byte resets anyway
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Shown s;
        s.load(page);
        s.paint();
        ASSERT_FALSE(s.colouring->waiting());
        s.colouring->resetFigures();
        s.replace(r.at, r.cut, r.insert);
        s.paint();
        EXPECT_EQ(s.colouring->figures().bytesStyled, r.restyled);
        EXPECT_FALSE(s.colouring->waiting());
        EXPECT_EQ(s.endStyled(), s.length());
        EXPECT_EQ(wrongStyles(s, 0, s.length()), "");
    }
}

// Changes the colouring does not see as edits: the styles after them are redone.
TEST(Colouring, ChangesMadeWithoutEditReportsMakeTheTextAfterThemWaitAgain) {
    std::string page;
    for (int i = 0; i < 400; ++i) page += "<P>one \"two\" <A HREF=\"x\">three</A>\r\n<!-- c -->four <B>five</B>\r\n";
    const struct {
        const char* name;
        void (*change)(Shown&);
    } rows[] = {
        {"an edit while the control reports none",
         [](Shown& s) {
             const long mask = s.ed.send(Sci::SCI_GETMODEVENTMASK);
             s.ed.send(Sci::SCI_SETMODEVENTMASK, 0);
             s.replace(4, 0, "<I \"");
             s.ed.send(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
         }},
        {"the report of edits switched off for good",
         [](Shown& s) {
             s.ed.send(Sci::SCI_SETMODEVENTMASK, 0);
             s.replace(10, 2, "!>");
         }},
        {"styles cleared from the top",
         [](Shown& s) {
             s.ed.send(Sci::SCI_CLEARDOCUMENTSTYLE);
             s.ed.send(Sci::SCI_STARTSTYLING, 0, 255);
         }},
        {"plain text becomes a page",
         [](Shown& s) {
             s.ed.setColouredAsHtml(true);
             editor::restyleAll(s.ed);
         }},
        {"a page become plain text, then an edit while the control reports none",
         [](Shown& s) {
             s.finishInTheBackground();
             s.ed.setColouredAsHtml(false);
             editor::restyleAll(s.ed);
             s.paint();  // the window is cleared at once, the rest waits
             s.ed.send(Sci::SCI_SETMODEVENTMASK, 0);
             s.replace(0, 0, "abc");
         }},
        {"another document",
         [](Shown& s) {
             const long doc = s.ed.send(Sci::SCI_CREATEDOCUMENT);
             s.ed.send(Sci::SCI_SETDOCPOINTER, 0, doc);
             s.ed.send(Sci::SCI_RELEASEDOCUMENT, 0, doc);
             s.replace(0, 0, "<X a=\"b\">c<!d>");
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Shown s(std::string(r.name) != "plain text becomes a page");
        s.load(page);
        s.paint();
        r.change(s);
        s.paint();
        s.finishInTheBackground();
        EXPECT_EQ(wrongStyles(s, 0, s.length()), "");
    }
}

// Plain text needs no styling work: the control gives new text style 0. Turning
// it into a page colours all of it, and back again clears the colours.
TEST(Colouring, PlainTextCostsNothingAndChangingTheKindRedoesEverything) {
    Shown s(false);
    std::mt19937 rng(3);
    s.load(randomPage(rng, 40000));
    s.paint();
    s.ed.send(Sci::SCI_DOCUMENTEND);
    s.paint();
    s.replace(s.length() - 5, 2, "<\"!");
    s.replace(100, 0, "<A");
    s.paint();
    EXPECT_FALSE(s.colouring->waiting());
    EXPECT_EQ(s.colouring->figures().bytesStyled, 0);
    EXPECT_EQ(wrongStyles(s, 0, s.length()), "");

    for (const bool html : {true, false}) {
        SCOPED_TRACE(html ? "to a page" : "back to text");
        s.ed.setColouredAsHtml(html);
        editor::restyleAll(s.ed);
        s.paint();
        s.finishInTheBackground();
        EXPECT_EQ(wrongStyles(s, 0, s.length()), "");
    }
}

// In the running program: a page opened while a dialog's loop runs waits with its
// colouring beyond the first screen until the loop ends; then the idle steps
// colour all of it.
class ColouringInTheProgram : public testsupport::OrvelFixture {};

TEST_F(ColouringInTheProgram, AnOpenedPageIsColouredInTheBackgroundOnceNoDialogLoopRuns) {
    ASSERT_TRUE(startOrvel());
    std::mt19937 rng(7);
    const std::string page = randomPage(rng, 400000);
    testsupport::writeBytes(folder.path() + "big.htm", page);
    EditorControl* ed = nullptr;
    {
        framework::LoopGuard guard(loops);
        ASSERT_TRUE(documents().openDocument(folder.path() + "big.htm"));
        ed = activeEditor();
        ASSERT_NE(ed, nullptr);
        for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
        (void)ed->grab();
        EXPECT_GT(ed->send(Sci::SCI_GETENDSTYLED), 0) << "the first screen is coloured at once";
        EXPECT_LT(ed->send(Sci::SCI_GETENDSTYLED), static_cast<long>(page.size())) << "the rest waits for the loop";
    }
    QElapsedTimer t;
    t.start();
    while (ed->send(Sci::SCI_GETENDSTYLED) < static_cast<long>(page.size()) && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(ed->send(Sci::SCI_GETENDSTYLED), static_cast<long>(page.size())) << "coloured within 10 s";
    std::vector<unsigned char> expected(page.size());
    htmlstyle::styleRange(page.data(), page.size(), htmlstyle::Plain, expected.data());
    for (std::size_t i = 0; i < page.size(); i += 97)
        ASSERT_EQ(ed->send(Sci::SCI_GETSTYLEAT, i) & 0xFF, expected[i]) << "at " << i;
}

}  // namespace editor
