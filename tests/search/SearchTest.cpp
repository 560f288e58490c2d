// SPDX-License-Identifier: GPL-3.0-or-later
// Searching, Search Again and replacing in documents, with the real editing control.
#include <QApplication>
#include <QTest>

#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "search/SearchActions.h"
#include "support/DocumentFixture.h"
#include "support/OrvelFixture.h"

namespace search {

namespace {

using Sci = QsciScintillaBase;

// Keeps direction as well as extent: {12, 3} and {3, 12} cover the same bytes but compare unequal,
// so a test also pins which end the caret is at. Positions are byte offsets, not characters.
struct Selection {
    long anchor, caret;
    bool operator==(const Selection&) const = default;
};

Selection selectionOf(const documents::Document& d) { return {d.anchor(), d.caret()}; }

void select(documents::Document& d, long anchor, long caret) { d.select(anchor, caret); }

// Must stay in the namespace of Selection, where argument-dependent lookup lets GoogleTest find
// it; a failed comparison then prints "0..4".
std::ostream& operator<<(std::ostream& os, const Selection& s) { return os << s.anchor << ".." << s.caret; }

}  // namespace

// On documents without windows.
class SearchTest : public testsupport::DocumentFixture {
protected:
    // A saved document holding bytes, opened clean.
    documents::Document& open(const std::string& bytes) {
        // The qualified name is needed: this one-argument open hides the two-argument one of the
        // base class.
        return testsupport::DocumentFixture::open("page.htm", bytes);
    }
};

// In the running program: what is shown, and the commands.
class SearchInTheProgramTest : public testsupport::OrvelFixture {
protected:
    void SetUp() override {
        testsupport::OrvelFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test of this class
        // goes on without a started program.
        ASSERT_TRUE(startOrvel());
    }
    // The bytes go to disk and are opened by path. What comes back is the active document, so the
    // tests rely on openDocument activating what it opens.
    documents::Document& open(const std::string& bytes) {
        const std::string path = folder.path() + "page.htm";
        testsupport::writeBytes(path, bytes);
        EXPECT_TRUE(documents().openDocument(path));
        testsupport::settle();
        return *activeDocument();
    }
};

// The words lie at 0..4, 9..13 and 18..22. Each search starts from the caret that the one before
// left at the end of its match, so the order of the calls matters. After the third the caret is at
// 22, the end of the text.
TEST_F(SearchTest, FindsEachMatchInTurnWithTheCaretAtItsEndAndDoesNotWrap) {
    documents::Document& ed = open("Word one word two WORD");
    EXPECT_TRUE(search::findNextMatch(ed, "word"));
    EXPECT_EQ(selectionOf(ed), (Selection{0, 4}));
    EXPECT_TRUE(search::findNextMatch(ed, "word"));
    EXPECT_EQ(selectionOf(ed), (Selection{9, 13}));
    EXPECT_TRUE(search::findNextMatch(ed, "WoRd"));
    EXPECT_EQ(selectionOf(ed), (Selection{18, 22}));
    EXPECT_FALSE(search::findNextMatch(ed, "word"));
    EXPECT_EQ(selectionOf(ed), (Selection{22, 22}));
}

TEST_F(SearchTest, AFailedSearchCollapsesTheSelectionAtTheCaret) {
    documents::Document& ed = open("alpha beta gamma");
    select(ed, 12, 3);  // caret before the anchor
    EXPECT_FALSE(search::findNextMatch(ed, "delta"));
    EXPECT_EQ(selectionOf(ed), (Selection{3, 3}));
    // The search starts at the caret, not at the selection's end.
    select(ed, 16, 6);
    // "beta" begins at 6, right at the caret, and that counts as a match; a search from 16 would
    // find nothing.
    EXPECT_TRUE(search::findNextMatch(ed, "BETA"));
    EXPECT_EQ(selectionOf(ed), (Selection{6, 10}));
}

TEST_F(SearchTest, MatchesBytesExactlyAndAsciiLettersOnlyWithoutCase) {
    // "Été" must not match "été": only ASCII letters fold. A NUL byte is searched past.
    documents::Document& ed = open(std::string("\xC3\x89t\xC3\xA9\0 \xC3\xA9T\xC3\xA9", 12));
    // É is C3 89 and é is C3 A9, and their second bytes differ by 0x20 just as ASCII cases do, so
    // folding every byte would match at 0..5. The match at 7..12 does pair "T" with "t". The
    // length 12 given above keeps the bytes after the NUL.
    EXPECT_TRUE(search::findNextMatch(ed, "\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(selectionOf(ed), (Selection{7, 12}));
}

TEST_F(SearchInTheProgramTest, TheMatchIsScrolledIntoView) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += i == 2500 ? "the needle line\n" : "hay\n";
    documents::Document& d = open(text);
    const editor::EditorControl& ed = d.control();
    ASSERT_EQ(ed.send(Sci::SCI_GETFIRSTVISIBLELINE), 0);
    ASSERT_TRUE(search::findNextMatch(d, "NEEDLE"));
    const long first = ed.send(Sci::SCI_GETFIRSTVISIBLELINE);
    const long shown = ed.send(Sci::SCI_LINESONSCREEN);
    EXPECT_LE(first, 2500);
    EXPECT_GT(first + shown, 2500);
}

// From caret 1 the next match is 3..5 and no box appears. From caret 7 just "b" is left, so the
// question comes: Yes searches from 0 and selects 0..2, No leaves 7..7. In "xyz" the second search
// fails too, which leaves the caret at 0 and brings a notice.
TEST_F(SearchTest, SearchAgainAsksToStartFromTheTop) {
    const struct {
        const char* name;
        std::string text;
        long caret;
        std::vector<framework::Answer> answers;
        Selection after;
        std::vector<std::string> boxes;  // texts of the boxes shown, in order
    } rows[] = {
        {"match_after_the_caret", "ab Ab ab", 1, {}, {3, 5}, {}},
        {"yes_selects_the_first_match",
         "ab Ab ab",
         7,
         {framework::Answer::Yes},
         {0, 2},
         {"AB  Not found\nStart from the beginning?"}},
        {"no_leaves_the_caret",
         "ab Ab ab",
         7,
         {framework::Answer::No},
         {7, 7},
         {"AB  Not found\nStart from the beginning?"}},
        {"yes_and_nothing_anywhere",
         "xyz",
         2,
         {framework::Answer::Yes, framework::Answer::Ok},
         {0, 0},
         {"AB  Not found\nStart from the beginning?", "AB  Not found"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        documents::Document& ed = open(r.text);
        select(ed, r.caret, r.caret);
        // The prompter outlives the row; without this, boxes from earlier rows would add to the
        // count checked below.
        prompter.calls.clear();
        // Answers are queued before the call because searchAgain asks while it runs.
        for (framework::Answer a : r.answers) prompter.answers.push_back({a, 0});
        search::SearchState state;
        state.searchText = "AB";
        search::searchAgain(ed, state, prompter);
        EXPECT_EQ(selectionOf(ed), r.after);
        // An assertion, since the loop below indexes calls by the number of expected boxes.
        ASSERT_EQ(prompter.calls.size(), r.boxes.size());
        for (std::size_t i = 0; i < r.boxes.size(); ++i) {
            EXPECT_EQ(prompter.calls[i].title, "Search Replace");
            EXPECT_EQ(prompter.calls[i].text, r.boxes[i]);
        }
        if (r.boxes.size() >= 1) {
            EXPECT_EQ(prompter.calls[0].icon, framework::MessageIcon::Question);
            EXPECT_EQ(prompter.calls[0].buttons, framework::MessageButtons::YesNo);
        }
        if (r.boxes.size() == 2) {
            EXPECT_EQ(prompter.calls[1].icon, framework::MessageIcon::Information);
            EXPECT_EQ(prompter.calls[1].buttons, framework::MessageButtons::Ok);
        }
        EXPECT_TRUE(prompter.unscripted().empty());
        // An answer left over would mean a box did not come up, and the next row would start with
        // it still queued.
        EXPECT_TRUE(prompter.answers.empty());
    }
}

TEST_F(SearchInTheProgramTest, SearchAgainWithNothingSearchedDoesNothing) {
    documents::Document& ed = open("ab ab");
    // A selection that is not empty tells the outcomes apart: a failed search would collapse it to
    // 3..3, doing nothing leaves 1..3.
    select(ed, 1, 3);
    dispatch(framework::cmd::SearchAgain);
    EXPECT_EQ(selectionOf(ed), (Selection{1, 3}));
    EXPECT_TRUE(prompter.calls.empty());
    // Without any document, neither command does anything either.
    EXPECT_TRUE(windows().closeAll());
    testsupport::settle();
    dispatch(framework::cmd::SearchAgain);
    dispatch(framework::cmd::Search);
    EXPECT_TRUE(prompter.calls.empty());
    // The search dialog is a window of its own and would leave no trace in prompter.calls, so it
    // is looked for by object name.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "searchDialog");
}

TEST_F(SearchTest, ReplaceMatchPutsTextInPlaceOfTheSelectionAndMarksTheDocument) {
    documents::Document& ed = open("one two two");
    ASSERT_FALSE(modified(ed));
    select(ed, 4, 7);
    // The given length keeps the NUL in the replacement. The two bytes go in at 4, so the caret
    // lands at 6, which is where the next call inserts "!".
    search::replaceMatch(ed, std::string("2\0", 2));
    EXPECT_EQ(textOf(ed), std::string("one 2\0 two", 10));
    EXPECT_EQ(selectionOf(ed), (Selection{6, 6}));
    EXPECT_TRUE(modified(ed));
    // An empty selection takes the text at the caret.
    search::replaceMatch(ed, "!");
    EXPECT_EQ(textOf(ed), std::string("one 2\0! two", 11));
}

TEST_F(SearchTest, ReplaceAllRunsFromTheSelectionToTheEndAsOneUndoStep) {
    const std::string original = std::string("cat Cat\0 [CAT] cat \xff", 20);
    documents::Document& ed = open(original);
    select(ed, 4, 7);  // the second "Cat"; the first stays
    // The count leaves out the selection itself: "Cat" at 4..7 is replaced first, then "CAT" and
    // the last "cat" make 2. Inserted text is not searched again, though it holds the needle.
    EXPECT_EQ(search::replaceAll(ed, "cat", "cat-cat"), 2u);
    const std::string expected = std::string("cat cat-cat\0 [cat-cat] cat-cat \xff", 32);
    EXPECT_EQ(textOf(ed), expected);
    // Three replacements add 4 bytes each, 20 + 12 = 32; the last one ends at 30, before the blank
    // and the FF byte.
    EXPECT_EQ(selectionOf(ed), (Selection{30, 30}));
    EXPECT_TRUE(modified(ed));
    ed.undo();
    EXPECT_EQ(textOf(ed), original);
    // One undo took back all three replacements and left nothing further to undo.
    EXPECT_FALSE(ed.canUndo());
    ed.redo();
    EXPECT_EQ(textOf(ed), expected);
}

// Of a block or several stretches only the main piece, the one with the caret,
// counts as the selection: Replace puts the text where the control's own
// replacement would, All runs from the main piece on, and nothing before it
// or in the other pieces changes.
TEST_F(SearchTest, ABlockOrSeveralStretchesCountAsTheirMainPiece) {
    // Each line is 7 bytes long, so lines start at 0, 7 and 14, and the main piece in both rows is
    // "ef" at 14..16.
    const std::string page = "ab cat\ncd cat\nef cat\n";
    const struct {
        const char* name;
        // Run again before each operation, since replacing and undoing move the selection.
        std::function<void(documents::Document&)> select;
        // With a block, "ab" and "cd" are emptied while "dog" takes the place of "ef"; with
        // several stretches they stay.
        std::string replaced;  // after Replace with "dog"
    } rows[] = {
        {"a block", [](documents::Document& d) { d.selectBlock(0, 16); }, " cat\n cat\ndog cat\n"},
        {"several stretches",
         [](documents::Document& d) {
             d.select(0, 2);
             d.addSelection(7, 9);
             d.addSelection(14, 16);
         },
         "ab cat\ncd cat\ndog cat\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        documents::Document& d = open(page);
        r.select(d);
        search::replaceMatch(d, "dog");
        EXPECT_EQ(d.text(), r.replaced);
        d.undo();
        ASSERT_EQ(d.text(), page);
        r.select(d);
        // "ef" is replaced without being counted, and the "cat" after it is the one match.
        EXPECT_EQ(search::replaceAll(d, "cat", "dog"), 1u);
        EXPECT_EQ(d.text(), "ab cat\ncd cat\ndog dog\n");
        d.undo();
        r.select(d);
        // A search starts at the main caret.
        EXPECT_TRUE(search::findNextMatch(d, "CAT"));
        // The main caret is at 16, so the search passes over the "cat" of the first two lines; the
        // match then becomes the single selection.
        EXPECT_EQ(selectionOf(d), (Selection{17, 20}));
        EXPECT_EQ(d.selectionPieces().size(), 1u);
    }
}

}  // namespace search
