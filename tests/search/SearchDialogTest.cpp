// SPDX-License-Identifier: GPL-3.0-or-later
// The "Search and Replace" dialog: its layout, the rules that enable its buttons, its
// not-found questions, its replacements, and its own loop behind command 27.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/MainWindow.h"
#include "common/Charsets.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "search/SearchDialog.h"
#include "support/OrvelFixture.h"

namespace search {

namespace {

using Sci = QsciScintillaBase;

// Gives the position as a signed long, so it compares cleanly with the integer literals and with
// the long anchor and caret columns in the tables below.
long anchorOf(const documents::Document& d) { return d.anchor(); }
long caretOf(const documents::Document& d) { return d.caret(); }

// Records, for every box shown, whether the dialog was staying on top at that moment.
class OnTopWatchingPrompter : public testsupport::ScriptedPrompter {
public:
    // Not owned, and null until show() sets it. Boxes raised by a dialog that only a command
    // opened are therefore recorded in calls but leave no entry in onTopDuringBox.
    QWidget* dialog = nullptr;
    std::vector<bool> onTopDuringBox;
    framework::Answer message(const std::string& title, const std::string& text, framework::MessageIcon icon,
                              framework::MessageButtons buttons, const std::function<void()>& onHelp) override {
        // The flag is read from the native window, which exists only once the dialog has been
        // created on screen, and before the box is passed on, so it tells the state at the moment
        // the question is asked.
        if (dialog && dialog->windowHandle())
            onTopDuringBox.push_back(dialog->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        return testsupport::ScriptedPrompter::message(title, text, icon, buttons, onHelp);
    }
};

// Runs act once a visible search dialog exists (it runs its own loop meanwhile).
void whenDialogShown(std::function<void(search::SearchDialog*)> act) {
    // Call this before the command that opens the dialog, because runCommand() returns only when
    // the dialog's loop has ended. For the same reason act has to close the dialog itself, or the
    // watchdog closes it and fails the test.
    testsupport::whenShown(
        "Search and Replace dialog",
        [] {
            // The dialog is a window of its own and so is listed among the top-level widgets even
            // though it has a parent. One that exists but is hidden does not count.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<search::SearchDialog*>(w); d && d->isVisible()) return w;
            // The cast gives both return statements the type QWidget*, without which the lambda's
            // return type could not be deduced.
            return static_cast<QWidget*>(nullptr);
        },
        [act](QWidget* w) { act(static_cast<search::SearchDialog*>(w)); });
}

}  // namespace

// Tests drive the dialog in one of two ways: show() puts it up without a loop and the test clicks
// its buttons directly, or whenDialogShown() followed by runCommand() lets the real command run
// the dialog's loop while a callback acts inside it.
class SearchDialogTest : public testsupport::OrvelFixture {
protected:
    void SetUp() override {
        testsupport::OrvelFixture::SetUp();
        // Set before the start, so that boxes raised by dialogs the application opens itself also
        // land in watching.
        promptWith = &watching;
        // A fatal failure here makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_TRUE(startOrvel());
        // A dialog loop that does not end fails the test instead of hanging it.
        watchdog.setInterval(5000);
        // The timeout is delivered by the very loop that is stuck: reject() then ends that loop
        // and the blocked dispatch in runCommand() returns. The timer is only set up here;
        // runCommand() starts it.
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<search::SearchDialog*>(w); d && d->isVisible()) {
                    ADD_FAILURE() << "a search dialog was still open";
                    d->reject();
                }
        });
    }
    void TearDown() override {
        watchdog.stop();
        // The dialog was built from the base fixture's loops and one of its open documents, so it
        // is destroyed before the base tears itself down.
        dialog.reset();
        testsupport::OrvelFixture::TearDown();
    }
    // Writes the bytes to a file and opens that, so the document goes through the normal loading
    // path. The result is whichever document is active afterwards. Calls with the same name write
    // to the same path again.
    documents::Document& open(const std::string& bytes, const std::string& name = "page.htm") {
        const std::string path = folder.path() + name;
        testsupport::writeBytes(path, bytes);
        EXPECT_TRUE(documents().openDocument(path));
        testsupport::settle();
        return *activeDocument();
    }
    // The dialog on the document, shown without its loop so the test can drive it.
    search::SearchDialog& show(documents::Document& d) {
        // Assigning destroys the dialog of an earlier table row, but only after the new one has
        // been constructed.
        dialog = std::make_unique<search::SearchDialog>(loops, watching, state, d);
        dialog->show();
        testsupport::settle();
        // Pointed at the new dialog each time, since the previous one is gone by now.
        watching.dialog = dialog.get();
        return *dialog;
    }
    // Finds a widget by object name. The check is EXPECT because GoogleTest's ASSERT macros cannot
    // be used in a function that returns a value; a missing widget is reported by name and comes
    // back as null.
    template <typename T>
    T* child(const char* name) const {
        T* w = dialog->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* searchField() const { return child<QLineEdit>("searchField"); }
    QLineEdit* replaceField() const { return child<QLineEdit>("replaceField"); }
    QCheckBox* replaceCheck() const { return child<QCheckBox>("replaceCheck"); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    // Replace and All are expected to be switched together, so one answer stands for both, and a
    // disagreement between them is recorded as a failure at each call.
    bool replaceButtonsOn() const {
        EXPECT_EQ(button("replaceButton")->isEnabled(), button("allButton")->isEnabled());
        return button("replaceButton")->isEnabled();
    }
    // Search with these field contents, the box checked or not.
    void searchFor(const QString& text, bool withReplace = false, const QString& replacement = {}) {
        searchField()->setText(text);
        replaceCheck()->setChecked(withReplace);
        // setText() also works on a disabled field, so a replacement can be filled in while the
        // box is unchecked, as the third row of ReplaceButtonsFollowTheLastSearch needs.
        replaceField()->setText(replacement);
        button("searchButton")->click();
    }

    // Started by tests that run the dialog's own loop.
    void runCommand(int id) {
        // The watchdog covers just the dispatch, which blocks for as long as the dialog's loop
        // runs.
        watchdog.start();
        commands().dispatch(id);
        watchdog.stop();
    }

    QTimer watchdog;
    OnTopWatchingPrompter watching;
    // Handed to the dialogs made by show() and to searchAgain(), so within one test it carries the
    // texts from one to the next. It is filled before show() where a test needs remembered texts.
    search::SearchState state;
    // Declared last and so destroyed first, before the state and the prompter it was given.
    std::unique_ptr<search::SearchDialog> dialog;
};

TEST_F(SearchDialogTest, LayoutTitleAndWindowKind) {
    state.searchText = "<td>";
    state.replaceText = "<TD>";
    state.replaceReady = true;
    search::SearchDialog& d = show(open("x"));
    EXPECT_EQ(d.windowTitle(), "Search and Replace");
    EXPECT_EQ(d.pos(), QPoint(303, 177));
    EXPECT_EQ(d.size(), QSize(250, 111));
    const Qt::WindowFlags f = d.windowFlags();
    EXPECT_TRUE(f.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(f.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(f.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(f.testFlag(Qt::WindowCloseButtonHint));
    // A modal dialog would block input to the main window, where the user must still be able to
    // select text while this one is open.
    EXPECT_FALSE(d.isModal());
    EXPECT_FALSE(state.replaceReady);  // every opening starts without a replacement

    // Geometries are x, y, width and height within the dialog. The four buttons are 50 wide with
    // gaps of 10: the last starts at 190 and ends at 240, which leaves a margin of 10 in the width
    // of 250.
    const struct {
        const char* name;
        QRect geometry;
        QString text;
        bool enabled;
    } rows[] = {
        {"searchLabel", {30, 10, 60, 20}, "Search for:", true},
        {"replaceCheck", {10, 40, 90, 20}, "Replace With:", true},
        {"searchField", {100, 10, 140, 20}, "<td>", true},
        {"replaceField", {100, 40, 140, 20}, "<TD>", false},
        {"searchButton", {10, 70, 50, 30}, "Search", true},
        {"replaceButton", {70, 70, 50, 30}, "Replace", false},
        {"allButton", {130, 70, 50, 30}, "All", false},
        {"closeButton", {190, 70, 50, 30}, "Close", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        QWidget* w = child<QWidget>(r.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), r.geometry);
        EXPECT_EQ(w->isEnabled(), r.enabled);
        QString text;
        // At most one of the three casts succeeds for a widget; the check box and the push buttons
        // both go through QAbstractButton.
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
        EXPECT_EQ(text, r.text);
    }
    EXPECT_FALSE(replaceCheck()->isChecked());
    EXPECT_TRUE(button("closeButton")->isDefault());
    for (const char* name : {"searchButton", "replaceButton", "allButton"}) EXPECT_FALSE(button(name)->isDefault());
}

// A minimised dialog would leave every command blocked with no way back where
// there is no task bar: the dialog is transient for the main window, offers no
// minimise button, and comes back whenever the main window is activated.
TEST_F(SearchDialogTest, TransientWithoutMinimiseAndBackWhenTheMainWindowIsActivated) {
    open("x");
    // Starts false, so the test also fails if the callback never runs.
    bool back = false;
    whenDialogShown([&](search::SearchDialog* shown) {
        EXPECT_EQ(shown->parentWidget(), loops.mainWindow());
        // Qt needs this hint before single title bar buttons can be left out; without it the
        // platform's default set applies.
        EXPECT_TRUE(shown->windowFlags().testFlag(Qt::CustomizeWindowHint));
        EXPECT_FALSE(shown->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(shown->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        shown->showMinimized();
        testsupport::settle();
        // Sent directly to the main window, so the test does not depend on a window manager
        // delivering a real activation.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(loops.mainWindow(), &activate);
        testsupport::settle();
        back = shown->isVisible() && !shown->isMinimized();
        // Ends the dialog's loop, which lets runCommand() return.
        shown->reject();
    });
    runCommand(framework::cmd::Search);
    EXPECT_TRUE(back) << "the dialog stayed minimised";
}

// Replacing becomes possible only when a search succeeds with the box checked and a replacement
// that is not empty. In "one two one two" the first "two" covers bytes 4 to 7, and it is found in
// all three rows, so only the box and the replacement make the difference.
TEST_F(SearchDialogTest, ReplaceButtonsFollowTheLastSearch) {
    const struct {
        const char* name;
        bool check;
        QString replacement;
        bool ready;
    } rows[] = {
        {"checked_with_a_replacement", true, "X", true},
        {"checked_but_empty_replacement", true, "", false},
        {"unchecked_with_a_replacement", false, "X", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        documents::Document& ed = open("one two one two");
        show(ed);
        searchFor("two", r.check, r.replacement);
        EXPECT_EQ(anchorOf(ed), 4);
        EXPECT_EQ(caretOf(ed), 7);
        EXPECT_EQ(state.searchText, "two");
        EXPECT_EQ(state.replaceReady, r.ready);
        EXPECT_EQ(replaceButtonsOn(), r.ready);
        if (r.ready) {
            EXPECT_EQ(state.replaceText, "X");
        }
        EXPECT_TRUE(watching.calls.empty());
    }
}

// Readiness comes from a successful search, not from the box. Unchecking discards it, and checking
// the box again does not bring it back: another search is needed.
TEST_F(SearchDialogTest, TheCheckBoxSwitchesTheFieldAndUncheckingDisablesReplacing) {
    show(open("abc abc"));
    replaceCheck()->setChecked(true);
    EXPECT_TRUE(replaceField()->isEnabled());
    EXPECT_FALSE(replaceButtonsOn());  // checking alone enables nothing more
    searchFor("abc", true, "x");
    ASSERT_TRUE(replaceButtonsOn());
    replaceCheck()->setChecked(false);
    EXPECT_FALSE(replaceField()->isEnabled());
    EXPECT_FALSE(replaceButtonsOn());
    replaceCheck()->setChecked(true);
    EXPECT_FALSE(replaceButtonsOn());
}

TEST_F(SearchDialogTest, AnEmptySearchFieldDoesNothing) {
    documents::Document& ed = open("abc abc");
    // A selection other than the one at the start, so that any movement of the anchor or caret
    // would show.
    ed.select(1, 2);
    state.searchText = "abc";
    show(ed);
    searchFor("", true, "x");
    EXPECT_EQ(anchorOf(ed), 1);
    EXPECT_EQ(caretOf(ed), 2);
    EXPECT_EQ(state.searchText, "abc");
    EXPECT_FALSE(replaceButtonsOn());
    // click() has no effect on a disabled button, so All is enabled by hand to reach its handler.
    // The replace field holds "x" here, which leaves the empty search field as the only reason to
    // do nothing.
    button("allButton")->setEnabled(true);  // even when forced on, All needs both fields
    button("allButton")->click();
    EXPECT_EQ(textOf(ed), "abc abc");
    EXPECT_TRUE(watching.calls.empty());
}

// Each row searches for "TAB" from the end of the text, so the first attempt finds nothing ahead
// and asks. In "Tab tab" Yes starts again at 0 and selects 0 to 3, ignoring case, while No and
// Cancel leave the caret at 7. In "nothing" Yes leads to a second box and the caret stays at 0.
TEST_F(SearchDialogTest, NotFoundQuestionAndItsAnswers) {
    const struct {
        const char* name;
        std::string text;
        std::vector<framework::Answer> answers;
        bool stillOpen;
        long anchor, caret;
        bool replaceOn;
        std::vector<std::string> boxes;
    } rows[] = {
        {"yes_finds_the_first_match",
         "Tab tab",
         {framework::Answer::Yes},
         true,
         0,
         3,
         true,
         {"TAB  Not found\nStart from the beginning?"}},
        {"no_returns_to_the_dialog",
         "Tab tab",
         {framework::Answer::No},
         true,
         7,
         7,
         false,
         {"TAB  Not found\nStart from the beginning?"}},
        {"cancel_closes_the_dialog",
         "Tab tab",
         {framework::Answer::Cancel},
         false,
         7,
         7,
         false,
         {"TAB  Not found\nStart from the beginning?"}},
        {"yes_and_no_match_anywhere",
         "nothing",
         {framework::Answer::Yes, framework::Answer::Ok},
         true,
         0,
         0,
         false,
         {"TAB  Not found\nStart from the beginning?", "TAB  Not found"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        documents::Document& ed = open(r.text, std::string(r.name) + ".htm");
        ed.goTo(r.text.size());
        show(ed);
        // A successful search first, so that a failure has something to switch off.
        ed.goTo(0);
        // Skipped for the text without a match, where this search would itself raise a question
        // before its answers are queued.
        if (r.text.find("tab") != std::string::npos) {
            searchFor("tab", true, "x");
            ASSERT_TRUE(replaceButtonsOn());
            // Back to the end, so that the next search has no match in front of it.
            ed.goTo(r.text.size());
        }
        // Earlier rows have left their boxes here, and the counts below are for this row alone.
        watching.calls.clear();
        watching.onTopDuringBox.clear();
        // Queued before the search, because the boxes are answered while the button's click is
        // still being handled.
        for (framework::Answer a : r.answers) watching.answers.push_back({a, 0});
        searchFor("TAB", true, "x");
        EXPECT_EQ(dialog->isVisible(), r.stillOpen);
        EXPECT_EQ(anchorOf(ed), r.anchor);
        EXPECT_EQ(caretOf(ed), r.caret);
        EXPECT_EQ(replaceButtonsOn(), r.replaceOn);
        // Fatal on a mismatch, since the checks below index calls by the expected number of boxes.
        ASSERT_EQ(watching.calls.size(), r.boxes.size());
        EXPECT_EQ(watching.calls[0].icon, framework::MessageIcon::Question);
        EXPECT_EQ(watching.calls[0].buttons, framework::MessageButtons::YesNoCancel);
        for (std::size_t i = 0; i < r.boxes.size(); ++i) {
            EXPECT_EQ(watching.calls[i].title, "Search Replace");
            EXPECT_EQ(watching.calls[i].text, r.boxes[i]);
        }
        if (r.boxes.size() == 2) {
            EXPECT_EQ(watching.calls[1].icon, framework::MessageIcon::Information);
            EXPECT_EQ(watching.calls[1].buttons, framework::MessageButtons::Ok);
        }
        // No box may hide behind the dialog; it stays on top again afterwards.
        EXPECT_EQ(watching.onTopDuringBox, std::vector<bool>(r.boxes.size(), false));
        if (r.stillOpen) {
            EXPECT_TRUE(dialog->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        }
        EXPECT_TRUE(watching.unscripted().empty());
    }
}

// The replacement is taken from the field at the time of the click, so "green" goes in although
// the search was made with "blue". It is five bytes long, which puts the caret at 5 with nothing
// selected; the next "red" then lies at 6 to 9.
TEST_F(SearchDialogTest, ReplaceReplacesTheSelectionAndDoesNotSearchOn) {
    documents::Document& ed = open("red red red");
    show(ed);
    searchFor("RED", true, "blue");
    ASSERT_TRUE(replaceButtonsOn());
    replaceField()->setText("green");
    button("replaceButton")->click();
    EXPECT_EQ(textOf(ed), "green red red");
    EXPECT_EQ(anchorOf(ed), 5);
    EXPECT_EQ(caretOf(ed), 5);
    EXPECT_EQ(state.replaceText, "green");
    EXPECT_TRUE(modified(ed));
    // Search moves on to the next match; Replace again replaces that one.
    button("searchButton")->click();
    EXPECT_EQ(anchorOf(ed), 6);
    EXPECT_EQ(caretOf(ed), 9);
    button("replaceButton")->click();
    EXPECT_EQ(textOf(ed), "green green red");
}

// The replacement contains the search text, so looking again inside inserted text would never end.
// All continues after each insertion and stops at the end of the document: the "<b>" at 0, in
// front of the selection, stays as it is.
TEST_F(SearchDialogTest, AllStartsAtTheCurrentSelectionAndNeverLoops) {
    documents::Document& ed = open("<b>x</b> <B>y</B> <b>z</b>");
    show(ed);
    searchFor("<b>", true, "<b><b>");
    ASSERT_TRUE(replaceButtonsOn());
    // The user selects something else after the search: that is replaced first.
    ed.select(9, 10);  // "<" of the second tag
    // Bytes 9 to 10 become "<b><b>", six bytes for one, so the last "<b>" moves from 18 to 23.
    // Replacing it there puts the caret at 23 + 6 = 29.
    button("allButton")->click();
    EXPECT_EQ(textOf(ed), "<b>x</b> <b><b>B>y</B> <b><b>z</b>");
    EXPECT_EQ(caretOf(ed), 29);  // after the last text put in
    EXPECT_EQ(anchorOf(ed), 29);
    EXPECT_TRUE(modified(ed));
    // One undo takes back both replacements, so All has to form a single undo step.
    ed.undo();
    EXPECT_EQ(textOf(ed), "<b>x</b> <B>y</B> <b>z</b>");
}

TEST_F(SearchDialogTest, CommandsWaitWhileTheDialogRunsAndTextChangesStillCount) {
    documents::Document& ed = open("alpha beta alpha");
    // Counted beforehand, so that New can be shown to do nothing while the dialog is open and to
    // work again afterwards.
    const std::size_t windows = documents().size();
    bool ran = false;
    whenDialogShown([&](search::SearchDialog* d) {
        ran = true;
        EXPECT_EQ(loops.depth(), 1);
        EXPECT_TRUE(loops.mainWindow()->isEnabled());  // the user may still select text
        commands().dispatch(framework::cmd::New);
        // A second Search must not open another dialog inside the first one's loop.
        commands().dispatch(framework::cmd::Search);
        EXPECT_EQ(documents().size(), windows);
        // Typed straight into the editor control at position 0, which moves the caret to 1. The
        // search for "ALPHA" therefore selects 1 to 6.
        QTest::keyClicks(&ed.control(), "Z");
        EXPECT_TRUE(modified(ed));
        d->findChild<QLineEdit*>("searchField")->setText("ALPHA");
        d->findChild<QPushButton*>("searchButton")->click();
        d->findChild<QPushButton*>("closeButton")->click();
    });
    runCommand(framework::cmd::Search);
    // Without this, a callback that never ran would leave its checks unnoticed.
    ASSERT_TRUE(ran);
    testsupport::settle();
    EXPECT_EQ(loops.depth(), 0);
    EXPECT_TRUE(loops.mainWindow()->isEnabled());
    EXPECT_EQ(QApplication::activeWindow(), loops.mainWindow());
    // The closed dialog has to be destroyed, not just hidden.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<search::SearchDialog*>(w));
    EXPECT_EQ(textOf(ed), "Zalpha beta alpha");
    EXPECT_EQ(anchorOf(ed), 1);
    EXPECT_EQ(caretOf(ed), 6);
    dispatch(framework::cmd::New);
    EXPECT_EQ(documents().size(), windows + 1);
}

TEST_F(SearchDialogTest, TheSearchTextIsRememberedForTheNextDialogAndSearchAgain) {
    open("cat");
    whenDialogShown([&](search::SearchDialog* d) {
        // The widgets are looked up on the dialog passed in, because child() searches the
        // fixture's own dialog, which is null when a command opened this one.
        d->findChild<QLineEdit*>("searchField")->setText("Dog");
        d->findChild<QCheckBox*>("replaceCheck")->setChecked(true);
        d->findChild<QLineEdit*>("replaceField")->setText("Wolf");
        watching.answers.push_back({framework::Answer::Cancel, 0});  // not found: Cancel closes
        d->findChild<QPushButton*>("searchButton")->click();
    });
    runCommand(framework::cmd::Search);
    testsupport::settle();
    ASSERT_EQ(watching.calls.size(), 1u);
    EXPECT_EQ(watching.calls[0].text, "Dog  Not found\nStart from the beginning?");

    // Search Again repeats it in whatever document is active.
    documents::Document& other = open("a dog, a DOG", "other.txt");
    // Position 3 lies inside the first "dog" (2 to 5), so the next match is "DOG" at 9 to 12. The
    // text comes from a search that failed and was cancelled, so it must have been stored all the
    // same.
    other.goTo(3);
    dispatch(framework::cmd::SearchAgain);
    EXPECT_EQ(anchorOf(other), 9);
    EXPECT_EQ(caretOf(other), 12);

    QString searchShown, replaceShown;
    // Starts true, so the final check for false holds only if the callback really read the button.
    bool replaceOn = true;
    whenDialogShown([&](search::SearchDialog* d) {
        searchShown = d->findChild<QLineEdit*>("searchField")->text();
        replaceShown = d->findChild<QLineEdit*>("replaceField")->text();
        replaceOn = d->findChild<QPushButton*>("allButton")->isEnabled();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    runCommand(framework::cmd::Search);
    EXPECT_EQ(searchShown, "Dog");
    EXPECT_EQ(replaceShown, "Wolf");
    EXPECT_FALSE(replaceOn);
    EXPECT_EQ(loops.depth(), 0);
}

// In a page shown in a single-byte set, what is typed into the fields is
// looked for and written in the page's own bytes; Search Again does the same.
TEST_F(SearchDialogTest, APageInASingleByteSetIsSearchedInItsOwnBytes) {
    documents::Document& d = open("caf\xE9 au lait, th\xE9, caf\xE9 \x80", "old.htm");
    // The expected positions count one byte for each accented letter and for the euro sign, as in
    // Windows-1252, so going on with another charset would be pointless.
    ASSERT_EQ(d.charset(), common::Charset::Windows1252);
    d.goTo(0);
    show(d);
    // The fields hold Unicode text. Looked for in the page's bytes, the word is four bytes long
    // and the selection ends at 4, where its UTF-8 form would take five.
    searchFor(QString::fromUtf8("CAF\xC3\xA9"), true, QString::fromUtf8("tisane \xE2\x82\xAC"));
    EXPECT_EQ(anchorOf(d), 0);
    EXPECT_EQ(caretOf(d), 4);
    button("replaceButton")->click();
    EXPECT_EQ(textOf(d), "tisane \x80 au lait, th\xE9, caf\xE9 \x80");
    // The state keeps the texts as typed, for a page in any set.
    EXPECT_EQ(state.searchText, "CAF\xC3\xA9");
    dialog->reject();
    // Runs without the dialog, from the caret behind the replacement. "tisane" with the space and
    // the one-byte euro sign is 8 bytes in place of 4, so the last "caf\xE9" has moved from 19 to
    // 23.
    searchAgain(d, state, watching);
    EXPECT_EQ(d.mainSelection().start, 23);
    EXPECT_TRUE(watching.calls.empty());
}

}  // namespace search
