// SPDX-License-Identifier: GPL-3.0-or-later
// The spell commands on real documents: the pass, the dialog's buttons, Spell Continue, Spell Suggest, previews.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "app/MainWindow.h"
#include "common/Charsets.h"
#include "spell/SpellFixture.h"

namespace spell {

namespace {

using Step = DialogDriver::Step;

// The ASSERT returns from this helper only, so a button name that is not found marks the test as
// failed while the calling step carries on. The button is looked up by its object name, not its
// caption, and gets a real left click.
void press(spell::SpellDialog& d, const char* button) {
    auto* b = d.findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Wraps press as a ready-made step for a DialogDriver. The lambda keeps the pointer and not a copy
// of the text, so the name must outlive the step; the string literals passed here do.
Step pressing(const char* button) {
    return [button](spell::SpellDialog& d) { press(d, button); };
}

// Types the replacement as the user would, then presses OK.
Step replacingWith(const char* text) {
    // Clearing with select all and Delete matters because the field may already hold a proposed
    // word, and typing would otherwise add to it. Key clicks go through the line edit's own key
    // handling, unlike setReplacement, which other steps use. Like pressing, it keeps only the
    // pointer to the text.
    return [text](spell::SpellDialog& d) {
        d.replacementField()->selectAll();
        QTest::keyClick(d.replacementField(), Qt::Key_Delete);
        QTest::keyClicks(d.replacementField(), text);
        press(d, "okButton");
    };
}

// Copies the texts in row order, so a step can keep the list's state for checks made after the
// dialog has closed.
std::vector<std::string> items(const spell::SpellDialog& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.suggestionList()->count(); ++i)
        out.push_back(d.suggestionList()->item(i)->text().toStdString());
    return out;
}

// The words the store knows in these tests. Each expected suspect depends on what is absent here:
// adding "wrod" or "teh" would let passes run on without stopping. The candidates expected for
// "recieve" also come from this list: "receive", "recipe" and "recede" are offered, "deceive" is
// not.
const std::vector<std::string> commonWords = {"is",     "the",     "cat",    "dog",    "word",    "wordy", "here",
                                              "second", "receive", "recipe", "recede", "deceive", "html",  "known"};

}  // namespace

// In a running editor: the dialog's place, windows and close boxes, previews, menus.
class SpellDialogTest : public SpellFixture {
protected:
    void SetUp() override {
        // GoogleTest calls just the most derived SetUp, so the base must be called by hand, and
        // first, before the words are put in place.
        SpellFixture::SetUp();
        startWithWords(commonWords);
    }
};

// The pass and the dialog's buttons on documents without windows.
class SpellPassOnDocuments : public SpellOnDocuments {
protected:
    void SetUp() override {
        SpellOnDocuments::SetUp();
        startWithWords(commonWords);
    }
};

// Pins the dialog's look and order. The table rows stand in creation order, and the same index is
// used for the child widgets, so a control created earlier or later fails on its name first.
TEST_F(SpellDialogTest, DialogHasEveryControlInCreationOrder) {
    openText("a.txt", "wrod\n");
    struct Expected {
        const char* name;
        QRect geometry;
        const char* caption;
        const char* tip;
    };
    // The caption is compared for push buttons only; the empty strings and the nullptr in the
    // other rows are never read. Tips are compared letter for letter, including the double space
    // in the OK button's tip.
    const Expected expected[] = {
        {"replacementField", {10, 40, 150, 20}, "", "Suggested replacement word"},
        {"suggestionList", {10, 70, 150, 150}, nullptr, ""},
        {"okButton", {170, 70, 50, 30}, "OK", "Accept  Suggested Word"},
        {"ignoreButton", {170, 110, 50, 30}, "Ignore", "Ignore this word"},
        {"abortButton", {170, 150, 50, 30}, "Abort", "Cancel Spel Checking"},
        {"helpButton", {170, 190, 50, 30}, "Help", "Help about Spell Checking"},
        {"suspectField", {10, 10, 150, 20}, "", "Suspected Word"},
        {"suggestButton", {170, 40, 50, 20}, "Suggest", "Suggest another word"},
        {"addButton", {170, 10, 50, 20}, "Add", "Add word to dictionary"},
    };
    // The driver has to exist before the command is dispatched, since its step runs while the
    // dialog is up. The checks after the dispatch then look at what is left: no step waiting, no
    // dialog, and a loop depth back at 0.
    DialogDriver driver(orvel, {[&](spell::SpellDialog& d) {
                            EXPECT_EQ(d.windowTitle(), "Spell Check");
                            EXPECT_EQ(d.size(), QSize(229, 231));
                            EXPECT_FALSE(d.isModal());
                            EXPECT_EQ(d.parentWidget(), loops.mainWindow());
                            // Direct children only, because the list has inner widgets of its own,
                            // such as its viewport and scroll bars, which would upset the count of
                            // nine.
                            const auto children = d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
                            // This guards the indexing below. On failure it leaves just the
                            // lambda, so the Abort at the end of the step is not pressed.
                            ASSERT_EQ(children.size(), 9);
                            for (int i = 0; i < 9; ++i) {
                                const Expected& e = expected[i];
                                QWidget* w = children[i];
                                EXPECT_EQ(w->objectName(), e.name);
                                EXPECT_EQ(w->geometry(), e.geometry) << e.name;
                                EXPECT_EQ(w->toolTip(), e.tip) << e.name;
                                if (auto* b = qobject_cast<QPushButton*>(w)) {
                                    EXPECT_EQ(b->text(), e.caption);
                                }
                            }
                            // Tab order: the controls appear in the focus chain in creation order
                            // (the list's scroll bars sit in between).
                            QList<QWidget*> chain;
                            QWidget* w = children[0];
                            // The focus chain is a ring that also holds widgets other than the
                            // nine controls. Those and repeats are skipped, and the limit of 100
                            // steps ends the walk if some control is missing from the ring.
                            for (int n = 0; n < 100 && chain.size() < 9; ++n, w = w->nextInFocusChain())
                                if (children.contains(w) && !chain.contains(w)) chain.push_back(w);
                            EXPECT_EQ(chain, children);
                            EXPECT_TRUE(d.findChild<QLineEdit*>("suspectField")->isReadOnly());
                            EXPECT_FALSE(d.replacementField()->isReadOnly());
                            EXPECT_EQ(d.suggestionList()->selectionMode(), QAbstractItemView::SingleSelection);
                            EXPECT_EQ(d.findChild<QLineEdit*>("suspectField")->text(), "wrod");
                            press(d, "abortButton");
                        }});
    dispatch(framework::cmd::SpellCheck);
    EXPECT_EQ(driver.stepsLeft(), 0u);
    EXPECT_FALSE(driver.leftOpen());
    EXPECT_EQ(checker().dialog(), nullptr);
    EXPECT_EQ(loops.depth(), 0);
}

// Shows which words stop the pass and which do not. Two steps press Ignore and the third Abort,
// with the question about going on from the top coming between the second and the third.
TEST_F(SpellPassOnDocuments, PassStopsAtUnknownWordsAndASingleLetterEndsItsLine) {
    editor::EditorControl& ed = openText("a.txt", "Thiss is a tesst\nsecond linee here\nHTML BODY Html\n");
    std::vector<std::pair<long, long>> selections;
    // Reads the selection before pressing Ignore, because the pass moves on to the next word as
    // soon as the button is handled.
    auto ignore = [&](spell::SpellDialog& d) {
        selections.push_back(selectionOf(ed));
        press(d, "ignoreButton");
    };
    // Queued ahead of the dispatch because the question comes up inside it, once the pass has
    // reached the end of the text.
    prompter.answers.push_back({framework::Answer::No, 0});
    DialogDriver driver(checker_, {ignore, ignore, pressing("abortButton")});
    dispatch(framework::cmd::SpellCheck);
    // 'tesst' is never reached: 'a' ends the first line's check. Capitals and
    // 'Html' (looked up as 'html') pass.
    EXPECT_EQ(driver.suspects, (std::vector<std::string>{"Thiss", "linee", "linee"}));
    // The first line has 16 characters and a line end, so the second starts at 17. "second " takes
    // 7 more, which puts "linee" at 24 to 29. The Abort step records no selection, hence two pairs
    // for three suspects.
    EXPECT_EQ(selections, (std::vector<std::pair<long, long>>{{0, 5}, {24, 29}}));
    EXPECT_EQ(messagesTitled("Drumlo Spell Check"),
              (std::vector<std::string>{"Spell check complete.\nContinue from top?"}));
    EXPECT_EQ(prompter.calls.back().buttons, framework::MessageButtons::YesNo);
    EXPECT_FALSE(driver.leftOpen());
    EXPECT_FALSE(modified(documents->at(0)));
}

// Yes restarts the pass, so "zzq" is found a second time; No ends it with the dialog still showing
// the word. That makes three suspects from one unknown word, and two questions.
TEST_F(SpellPassOnDocuments, ContinueFromTopStartsAgain) {
    openText("a.txt", "zzq is\n");
    prompter.answers.push_back({framework::Answer::Yes, 0});
    prompter.answers.push_back({framework::Answer::No, 0});
    DialogDriver driver(checker_, {pressing("ignoreButton"), pressing("ignoreButton"), pressing("abortButton")});
    dispatch(framework::cmd::SpellCheck);
    EXPECT_EQ(driver.suspects, (std::vector<std::string>{"zzq", "zzq", "zzq"}));
    EXPECT_EQ(messagesTitled("Drumlo Spell Check").size(), 2u);
}

// Replacements of other lengths than the word they replace test that the pass goes on from the
// right place: "wordy" is one longer than "wrod", "dog" one shorter than "dogg". A position not
// adjusted for this could skip or cut the words that follow.
TEST_F(SpellPassOnDocuments, OkReplacesTheWordAndThePassGoesOnAfterIt) {
    editor::EditorControl& ed = openText("a.txt", "teh cat wrod dogg\nxq is\n");
    prompter.answers.push_back({framework::Answer::No, 0});
    // 'xq' has no candidate: the field stays empty and OK deletes the word.
    std::string xqReplacement = "?";
    DialogDriver driver(checker_, {replacingWith("the"), replacingWith("wordy"), replacingWith("dog"),
                                   [&](spell::SpellDialog& d) {
                                       xqReplacement = d.replacement();
                                       press(d, "okButton");
                                   },
                                   pressing("abortButton")});
    dispatch(framework::cmd::SpellCheck);
    // The last "xq" is the suspect still shown after the pass has ended and the question was
    // answered No; the word itself is already gone from the text.
    EXPECT_EQ(driver.suspects, (std::vector<std::string>{"teh", "wrod", "dogg", "xq", "xq"}));
    EXPECT_EQ(xqReplacement, "");
    EXPECT_EQ(textOf(ed), "the cat wordy dog\n is\n");
    EXPECT_TRUE(modified(documents->at(0)));
    // Undo takes back one replacement at a time.
    ed.send(QsciScintillaBase::SCI_UNDO);
    EXPECT_EQ(textOf(ed), "the cat wordy dog\nxq is\n");
}

// A page in a single-byte set takes the replacement in its own bytes.
TEST_F(SpellPassOnDocuments, AReplacementGoesIntoAPageInItsOwnSet) {
    editor::EditorControl& ed = openText("old.txt", "teh cat caf\xE9\n");
    // The lone byte E9 is not valid UTF-8, so the page is taken as Windows-1252. Without this the
    // byte check at the end would prove nothing, hence the ASSERT.
    ASSERT_EQ(documents->at(0).charset(), common::Charset::Windows1252);
    prompter.answers.push_back({framework::Answer::No, 0});
    const Step typeThe = [](spell::SpellDialog& d) {
        d.replacementField()->selectAll();
        QTest::keyClick(d.replacementField(), Qt::Key_Delete);
        QTest::keyClicks(d.replacementField(), "th");
        // The accented letter is sent as a key event that carries its text, as it has no key code
        // of its own here. The two UTF-8 bytes C3 A9 make one character in the field.
        QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xC3\xA9"));
        QApplication::sendEvent(d.replacementField(), &e);
        press(d, "okButton");
    };
    DialogDriver driver(checker_, {typeThe, pressing("abortButton")});
    dispatch(framework::cmd::SpellCheck);
    // Eight bytes are compared: "th", E9, a space, "cat" and a space. Had the letter gone in as
    // its two UTF-8 bytes, everything after "th" would differ.
    EXPECT_EQ(textOf(ed).substr(0, 8), "th\xE9 cat ");
}

// Follows the list through three fillings: the run made when the dialog stops at the word, then
// one more for each press of Suggest. New runs are added below the old ones, and the selection
// moves to the best word of the newest run.
TEST_F(SpellPassOnDocuments, SuggestionsListAndSelectTheBestCandidate) {
    openText("a.txt", "recieve\n");
    std::vector<std::string> first, afterTwoSuggests, afterClick;
    std::string proposed, clicked;
    int current = -2;
    prompter.answers.push_back({framework::Answer::No, 0});
    DialogDriver driver(checker_, {[&](spell::SpellDialog& d) {
                            first = items(d);
                            proposed = d.replacement();
                            // Suggest twice with the same text appends the same run twice.
                            d.setReplacement("recieve");
                            press(d, "suggestButton");
                            press(d, "suggestButton");
                            afterTwoSuggests = items(d);
                            current = d.suggestionList()->currentRow();
                            EXPECT_EQ(d.replacement(), "recieve");  // Suggest leaves the field
                            // A click on an item takes its text.
                            QListWidget* list = d.suggestionList();
                            const QRect r = list->visualItemRect(list->item(0));
                            // Item rectangles are in the viewport's coordinates, so the click has
                            // to go to the viewport and not to the list itself.
                            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
                            clicked = d.replacement();
                            press(d, "abortButton");
                        }});
    dispatch(framework::cmd::SpellCheck);
    std::vector<std::string> sorted = first;
    // Sorted before comparing, so this check fixes which words are offered but not the order in
    // which they are listed.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"recede", "receive", "recipe"}));
    // recipe: 21 + 18 + 15 + 12 = 66, more than receive's 63.
    EXPECT_EQ(proposed, "recipe");
    // Three runs of three words make nine. It must be an ASSERT, because the iterators below reach
    // six places past the beginning.
    ASSERT_EQ(afterTwoSuggests.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(afterTwoSuggests.begin(), afterTwoSuggests.begin() + 3), first);
    EXPECT_EQ(std::vector<std::string>(afterTwoSuggests.begin() + 6, afterTwoSuggests.end()), first);
    const int best = static_cast<int>(std::find(first.begin(), first.end(), "recipe") - first.begin());
    // The third run begins at row 6. If "recipe" is at row 1 of the first run, for example, the
    // current row must be 7, not 1 or 4.
    EXPECT_EQ(current, 6 + best);
    EXPECT_EQ(clicked, first[0]);
}

TEST_F(SpellPassOnDocuments, SuggestWithNoCandidateLeavesNoSelection) {
    openText("a.txt", "recieve\n");
    // Both start with values the test would reject, so a step that never runs cannot pass as a
    // cleared selection. A list without a current row reports -1.
    int current = -2;
    bool anySelected = true;
    DialogDriver driver(checker_, {[&](spell::SpellDialog& d) {
                            // Gives the list a current row to lose. Without it, the test could not
                            // tell clearing the selection from never having had one.
                            d.suggestionList()->setCurrentRow(1);
                            d.setReplacement("qqqq");
                            press(d, "suggestButton");
                            current = d.suggestionList()->currentRow();
                            anySelected = !d.suggestionList()->selectedItems().isEmpty();
                            // The three candidates found for "recieve" when the dialog opened stay
                            // in the list; a search that finds nothing adds none and removes none.
                            EXPECT_EQ(d.suggestionList()->count(), 3);
                            press(d, "abortButton");
                        }});
    dispatch(framework::cmd::SpellCheck);
    EXPECT_EQ(current, -1);
    EXPECT_FALSE(anySelected);
}

// Three presses of Add in a single step cover a plain word, a word with a digit and a cancelled
// prompt. The pass must stay on the same suspect through all of them, until Ignore is pressed.
TEST_F(SpellPassOnDocuments, AddWritesTheUserListWithoutMovingThePass) {
    testsupport::writeBytes(programFile("user.dic"), "older");  // no final line end
    openText("a.txt", "Zorp 9lives\n");
    testsupport::PromptCall input;
    std::string suspectAfterAdd;
    prompter.texts.push_back(std::string("Zorp"));
    prompter.texts.push_back(std::string("9Lives"));
    prompter.texts.push_back(std::nullopt);  // cancelled: nothing
    DialogDriver driver(checker_, {[&](spell::SpellDialog& d) {
                                       d.setReplacement("zorp");
                                       press(d, "addButton");
                                       // Kept after the first press, because the later presses put
                                       // further calls in its place as the last one.
                                       input = prompter.last();
                                       press(d, "addButton");
                                       press(d, "addButton");
                                       suspectAfterAdd = d.suspect();
                                       press(d, "ignoreButton");
                                   },
                                   pressing("abortButton")});
    dispatch(framework::cmd::SpellCheck);
    EXPECT_EQ(input.kind, "text");
    EXPECT_EQ(input.title, "Orvel v3 Add Word");
    EXPECT_EQ(input.text, "Enter the word to add to dictionary");
    EXPECT_EQ(input.preset, "zorp");  // the replacement field
    EXPECT_EQ(suspectAfterAdd, "Zorp");
    // The old last word had no line end, so one is written before the first new word; otherwise
    // the file would hold "olderzorp". Words go in as lower case with CR LF line ends, and the
    // cancelled prompt leaves no trace.
    EXPECT_EQ(testsupport::readBytes(programFile("user.dic")), "older\r\nzorp\r\n9lives\r\n");
    EXPECT_TRUE(checker().store().containsWord("zorp"));
    // The file and the store differ for this entry: "9lives" is written to the file but is not in
    // the store as a word.
    EXPECT_FALSE(checker().store().containsWord("9lives"));
    // After Ignore the pass went on; 'lives' is unknown ('9' separates).
    EXPECT_EQ(driver.suspects, (std::vector<std::string>{"Zorp", "lives"}));
}

// When "user.dic" cannot be written the user is told, and the word stays out
// of the store too, so store and file agree.
TEST_F(SpellPassOnDocuments, AWordThatCannotBeWrittenIsReportedAndNotKept) {
    // The file has to go first, since a directory cannot be created over a file of the same name.
    // Removing a file that is not there is no error.
    std::filesystem::remove(programFile("user.dic"));
    std::filesystem::create_directory(programFile("user.dic"));  // a folder cannot take the word
    openText("a.txt", "Zorp\n");
    prompter.texts.push_back(std::string("zorp"));
    prompter.answer(framework::Answer::Ok);
    // The first step leaves the dialog open after the error message, and the second closes it.
    DialogDriver driver(checker_, {[&](spell::SpellDialog& d) { press(d, "addButton"); }, pressing("abortButton")});
    dispatch(framework::cmd::SpellCheck);
    ASSERT_EQ(messagesTitled("Orvel v3 Add Word").size(), 1u);
    EXPECT_EQ(messagesTitled("Orvel v3 Add Word")[0], "Unable to save file\n" + programFile("user.dic"));
    EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Error);
    EXPECT_FALSE(checker().store().containsWord("zorp"));
}

// The second step can run only if Help has left the dialog in place, so two suspects are expected
// even though the text holds one unknown word.
TEST_F(SpellPassOnDocuments, HelpShowsTheTopicAndTheDialogStays) {
    openText("a.txt", "wrod\n");
    bool stillOpen = false;
    DialogDriver driver(checker_, {[&](spell::SpellDialog& d) {
                                       press(d, "helpButton");
                                       stillOpen = d.isVisible();
                                   },
                                   pressing("abortButton")});
    dispatch(framework::cmd::SpellCheck);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(help.topics, (std::vector<std::string>{"#dictionary"}));
    EXPECT_EQ(driver.suspects.size(), 2u);
}

// Tries three ways of closing while the dialog is up: the document's close box, the main window's
// and Escape. Each must end the dialog alone and leave the document and both windows where they
// were.
TEST_F(SpellDialogTest, WhileOpenCloseRequestsCloseTheDialogAndCommandsAreDropped) {
    editor::EditorControl& ed = openText("a.txt", "wrod\n");
    QMdiSubWindow* sub = windows().subWindowOf(documents().at(0).window());
    // The actions are kept as functions and run inside the driver's step, because the dialog whose
    // reaction is tested exists only then.
    const struct {
        const char* name;
        std::function<void()> close;
    } rows[] = {
        {"document_close_box", [&] { sub->close(); }},
        {"main_window_close_box", [&] { loops.mainWindow()->close(); }},
        {"escape", [&] { QTest::keyClick(checker().dialog(), Qt::Key_Escape); }},
    };
    for (const auto& r : rows) {
        bool typedCounts = false;
        DialogDriver driver(orvel, {[&](spell::SpellDialog&) {
                                // Had either command been carried out, the number of documents
                                // would no longer be 1 after the dispatch. New and Close would
                                // cancel out in that count if both ran, but Close would also show
                                // in the sub-window's visibility.
                                commands().dispatch(framework::cmd::New);  // dropped
                                commands().dispatch(framework::cmd::Close);
                                // The documents still take typing.
                                ed.send(QsciScintillaBase::SCI_GOTOPOS, 0);
                                QTest::keyClick(&ed, Qt::Key_Z);
                                // Read inside the step, while the dialog is still open, so it
                                // shows that the key reached the document at that time and not
                                // afterwards.
                                typedCounts = modified(documents().at(0));
                                r.close();
                            }});
        dispatch(framework::cmd::SpellCheck);
        testsupport::settle();
        EXPECT_EQ(driver.stepsLeft(), 0u) << r.name;
        EXPECT_FALSE(driver.leftOpen()) << r.name;
        EXPECT_TRUE(typedCounts) << r.name;
        EXPECT_EQ(checker().dialog(), nullptr) << r.name;
        EXPECT_EQ(documents().size(), 1u) << r.name;
        EXPECT_TRUE(sub->isVisible()) << r.name;
        EXPECT_TRUE(loops.mainWindow()->isVisible()) << r.name;
        EXPECT_EQ(loops.depth(), 0) << r.name;
        EXPECT_TRUE(prompter.unscripted().empty()) << r.name;
        // Clears the mark left by the typed letter. Otherwise the next row would find the document
        // modified before it typed anything, and closing the sub-window after the loop would meet
        // unsaved changes.
        documents().at(0).markSaved();
    }
    // Once it has gone, the close box closes the document.
    sub->close();
    testsupport::settle();
    EXPECT_TRUE(documents().empty());
    EXPECT_EQ(checker().checkedDocument(), nullptr);
}

// Unlike the full pass, this command handles one unknown word and then closes the dialog,
// whichever of Ignore and OK is the answer, so each driver here has a single step and no Abort.
TEST_F(SpellPassOnDocuments, SpellContinueChecksOneWordFromTheCaret) {
    editor::EditorControl& ed = openText("a.txt", "abcx defx\nghix jklx\n");
    // The caret right after a word: the rest of that line is skipped.
    ed.send(QsciScintillaBase::SCI_GOTOPOS, 4);
    DialogDriver driver(checker_, {pressing("ignoreButton")});
    dispatch(framework::cmd::SpellContinue);
    EXPECT_EQ(driver.suspects, (std::vector<std::string>{"ghix"}));
    EXPECT_EQ(checker().dialog(), nullptr);                       // the first answer closes it
    EXPECT_EQ(selectionOf(ed), (std::pair<long, long>{10, 14}));  // Ignore leaves the word selected

    // The same document again, from the caret on.
    DialogDriver next(checker_, {replacingWith("ghi")});
    // 15 is the first letter of "jklx". At 14 the caret would be right behind "ghix", and the rest
    // of the line would be skipped as in the first half of the test.
    ed.send(QsciScintillaBase::SCI_GOTOPOS, 15);
    dispatch(framework::cmd::SpellContinue);
    EXPECT_EQ(next.suspects, (std::vector<std::string>{"jklx"}));
    EXPECT_EQ(textOf(ed), "abcx defx\nghix ghi\n");
    // The three letters of "ghi" go in at 15, so the caret ends right behind them at 18.
    EXPECT_EQ(ed.send(QsciScintillaBase::SCI_GETCURRENTPOS), 18);
    EXPECT_TRUE(modified(documents->at(0)));
}

// Each row puts the caret somewhere else in one text. An unknown word opens the dialog; a known
// word or an empty place brings a message instead. The lines start at 0, 9 and 13, from which the
// positions in the table follow.
TEST_F(SpellPassOnDocuments, SpellSuggestChecksTheWordAtTheCaret) {
    editor::EditorControl& ed = openText("a.txt", "the wrod\n   \nx HTML\n");
    const struct {
        const char* name;
        long caret;
        const char* title;  // the message shown, or nullptr for the dialog
        const char* text;
        // For a row with a title this is the selection left after the message. For the others it
        // is the one seen while the dialog is open.
        std::pair<long, long> selection;
    } rows[] = {
        {"inside_unknown", 6, nullptr, nullptr, {4, 8}},
        {"right_after_known", 3, "Drumlo Spell Check", "the is OK", {0, 3}},
        {"before_a_word", 0, "Drumlo Spell Check", "the is OK", {0, 3}},
        {"blank_line", 11, "Drumlo Spell Error", "No word found to check", {11, 11}},
        {"single_letter", 13, nullptr, nullptr, {13, 14}},
        {"capitals", 18, "Drumlo Spell Check", "HTML is OK", {15, 19}},
    };
    for (const auto& r : rows) {
        // The counts below are per row, so calls from earlier rows must go first.
        prompter.calls.clear();
        ed.send(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(r.caret));
        std::pair<long, long> selected;
        DialogDriver driver(checker_, {[&](spell::SpellDialog& d) {
                                selected = selectionOf(ed);
                                press(d, "abortButton");
                            }});
        // An answer is queued only where a message is due, so none is left over for a later row.
        if (r.title) prompter.answer(framework::Answer::Ok);
        dispatch(framework::cmd::SpellSuggest);
        if (r.title) {
            ASSERT_EQ(prompter.calls.size(), 1u) << r.name;
            EXPECT_EQ(prompter.last().title, r.title) << r.name;
            EXPECT_EQ(prompter.last().text, r.text) << r.name;
            EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::Ok) << r.name;
            EXPECT_TRUE(driver.suspects.empty()) << r.name;
            selected = selectionOf(ed);
        } else {
            EXPECT_TRUE(prompter.calls.empty()) << r.name;
            EXPECT_EQ(driver.suspects.size(), 1u) << r.name;
        }
        EXPECT_EQ(selected, r.selection) << r.name;
    }
    // The document stays recorded as the checked one after the last command has finished and its
    // dialog is gone.
    EXPECT_EQ(checker().checkedDocument(), &documents->at(0));
}

// Goes through a preview's life: with its source open, Spell Check works on the source; with the
// source closed, it can only report that there is nothing to check.
TEST_F(SpellDialogTest, SpellCheckOfAPreviewChecksItsSource) {
    editor::EditorControl& ed = openText("page.htm", "teh cat\n");
    auto addPreview = [&](const std::string& fileName) { return addPlaceholderPreview(fileName); };
    const int preview = addPreview(documents().at(0).fileName());
    // The commands act on the active child, so the test means something only while the preview,
    // and not the page's own window, is in front.
    ASSERT_EQ(activeChild(), preview);
    prompter.answers.push_back({framework::Answer::No, 0});
    DialogDriver driver(orvel, {replacingWith("the"), pressing("abortButton")});
    dispatch(framework::cmd::SpellCheck);
    EXPECT_EQ(driver.suspects, (std::vector<std::string>{"teh", "teh"}));
    EXPECT_EQ(textOf(ed), "the cat\n");
    EXPECT_EQ(checker().checkedDocument(), &documents().at(0));
    EXPECT_TRUE(modified(documents().at(0)));
    EXPECT_EQ(documents().size(), 1u) << "the preview is no document";

    // Spell Continue and Spell Suggest on a preview do nothing.
    prompter.calls.clear();
    ASSERT_EQ(activeChild(), preview);
    // This driver stays in place to the end of the test. Its one step must never be used up, which
    // shows that none of the later commands opens a dialog.
    DialogDriver none(orvel, {pressing("abortButton")});
    dispatch(framework::cmd::SpellContinue);
    dispatch(framework::cmd::SpellSuggest);
    EXPECT_EQ(none.stepsLeft(), 1u);
    EXPECT_TRUE(prompter.calls.empty());

    // With the source closed, the preview has nothing to check.
    prompter.answers.push_back({framework::Answer::No, 0});  // do not save the corrected page
    // The correction made above left the page modified, so closing it asks about saving; the
    // answer queued just before settles that. The preview is then the one child left.
    documents().closeDocument(documents().at(0));
    testsupport::settle();
    ASSERT_TRUE(documents().empty());
    ASSERT_EQ(childCount(), 1);
    EXPECT_EQ(checker().checkedDocument(), nullptr);
    prompter.calls.clear();
    prompter.answer(framework::Answer::Ok);
    dispatch(framework::cmd::SpellCheck);
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().title, "Orvel v3");
    EXPECT_EQ(prompter.last().text, "Unable to locate source to spellcheck");
    EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::Ok);
    EXPECT_EQ(none.stepsLeft(), 1u);
}

// With no child window open, the three commands must return without a message as well as without a
// dialog.
TEST_F(SpellDialogTest, NoDocumentWindowNoCommand) {
    for (int id : {framework::cmd::SpellCheck, framework::cmd::SpellContinue, framework::cmd::SpellSuggest})
        dispatch(id);
    EXPECT_TRUE(prompter.calls.empty());
    EXPECT_EQ(checker().dialog(), nullptr);
}

TEST_F(SpellDialogTest, ToolbarButtonAndCtrlKeysReachTheSpellCommands) {
    editor::EditorControl& ed = openText("a.txt", "the wrod\n");
    // Shortcuts are matched only in the active window, so the test waits for activation before it
    // sends keys; otherwise the key rows could fail for reasons that have nothing to do with the
    // menus.
    loops.mainWindow()->activateWindow();
    ed.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(loops.mainWindow()));
    QAction* button = nullptr;
    // Found by its tip, as the button is an action in the tool bar. Should several carry the tip,
    // the last one is taken.
    for (QAction* a : loops.mainWindow()->findChild<QToolBar*>("toolBar")->actions())
        if (a->toolTip() == "Spell Check") button = a;
    ASSERT_NE(button, nullptr);
    const struct {
        const char* name;
        std::function<void()> start;
        long caret;
        const char* suspect;
    } rows[] = {
        {"toolbar", [&] { button->trigger(); }, 6, "wrod"},
        {"ctrl_f4", [&] { QTest::keyClick(&ed, Qt::Key_F4, Qt::ControlModifier); }, 6, "wrod"},
        {"ctrl_f5", [&] { QTest::keyClick(&ed, Qt::Key_F5, Qt::ControlModifier); }, 4, "wrod"},
        {"ctrl_f6", [&] { QTest::keyClick(&ed, Qt::Key_F6, Qt::ControlModifier); }, 6, "wrod"},
        {"f4_alone", [&] { QTest::keyClick(&ed, Qt::Key_F4); }, 0, nullptr},
    };
    for (const auto& r : rows) {
        ed.send(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(r.caret));
        DialogDriver driver(orvel, {pressing("abortButton")});
        r.start();
        testsupport::settle();
        if (r.suspect)
            EXPECT_EQ(driver.suspects, std::vector<std::string>{r.suspect}) << r.name;
        else
            EXPECT_TRUE(driver.suspects.empty()) << r.name;
    }
    // Each pass ends with Abort, so the question about going on from the top never comes up.
    EXPECT_TRUE(prompter.calls.empty());
}

// OK puts the replacement in place of the selection as the control replaces
// it, should the user have made a block or several stretches meanwhile; Spell
// Suggest takes the word at the main caret.
TEST_F(SpellPassOnDocuments, ABlockOrSeveralStretchesAreReplacedAsTheControlDoes) {
    const struct {
        const char* name;
        std::function<void(documents::Document&)> select;
        std::string after;
    } rows[] = {
        {"a block", [](documents::Document& d) { d.selectBlock(1, 11); }, "t cat\nzthe dog\n"},
        {"several stretches",
         [](documents::Document& d) {
             d.select(0, 3);
             d.addSelection(9, 11);
         },
         "teh cat\nzthe dog\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        openText("a.txt", "teh cat\nzzq dog\n");
        documents::Document& d = *activeDocument();
        prompter.answers.push_back({framework::Answer::No, 0});
        DialogDriver driver(checker_, {[&](spell::SpellDialog& dialog) {
                                           // The selection is changed after the pass has selected
                                           // "teh" and before OK is pressed, as a user could do
                                           // while the dialog is open.
                                           r.select(d);
                                           dialog.setReplacement("the");
                                           press(dialog, "okButton");
                                       },
                                       pressing("abortButton")});
        dispatch(framework::cmd::SpellCheck);
        EXPECT_EQ(d.text(), r.after);
        EXPECT_EQ(driver.suspects.at(0), "teh");

        // Spell Suggest: the word at the main caret, "wrod" on the first line.
        d.markSaved();
        documents->closeDocument(d);
        documents::Document& other = open("b.txt", "wrod cat\nzzq dog\n");
        // Compared as a string, since comparing two char pointers would compare addresses and not
        // text.
        if (std::string(r.name) == "a block") {
            // The second argument is the caret's end, so the block starts on the second line and
            // its caret is at 2, inside "wrod". In the other branch the empty selection added last
            // at 2 is the main one, although the first stretch is on the second line.
            other.selectBlock(10, 2);
        } else {
            other.select(10, 12);
            other.addSelection(2, 2);
        }
        std::pair<long, long> selected;
        DialogDriver suggest(checker_, {[&](spell::SpellDialog& dialog) {
                                 selected = selectionOf(other.control());
                                 press(dialog, "abortButton");
                             }});
        dispatch(framework::cmd::SpellSuggest);
        EXPECT_EQ(suggest.suspects, std::vector<std::string>{"wrod"});
        EXPECT_EQ(selected, (std::pair<long, long>{0, 4}));
        // The block or the several stretches have given way to one plain selection of the word, 0
        // to 4, and Abort leaves the text untouched.
        EXPECT_EQ(other.selectionPieces().size(), 1u);
        EXPECT_EQ(other.text(), "wrod cat\nzzq dog\n");
        documents->closeDocument(other);
        testsupport::settle();
    }
}

}  // namespace spell
