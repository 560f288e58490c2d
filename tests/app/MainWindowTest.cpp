// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a user meets it: menus, toolbar, shortcuts, window list, geometry and closing.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <set>

#include "app/MainWindow.h"
#include "common/IniFile.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "framework/MenuLayout.h"
#include "support/OrvelFixture.h"

namespace app {

namespace {

// Walks a menu into lines: "caption", "---" for a separator, nested menus
// indented by two blanks, and "[x]" / "[ ]" before check items.
void walk(const QMenu* menu, int depth, std::vector<std::string>& out) {
    // A submenu is walked where it stands, right after its heading, so the lines keep the order a
    // user sees from top to bottom.
    for (const QAction* a : menu->actions()) {
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        if (a->isSeparator()) {
            out.push_back(indent + "---");
        } else if (a->menu()) {
            // The closing " >" marks a heading; the caption test relies on it to tell headings
            // from items.
            out.push_back(indent + a->text().toStdString() + " >");
            walk(a->menu(), depth + 1, out);
        } else {
            // The box is written empty whatever the item's state, so the lines do not depend on
            // the settings.
            out.push_back(indent + (a->isCheckable() ? "[ ] " : "") + a->text().toStdString());
        }
    }
}

// Every entry of the menu bar must have a menu, because walk() goes straight into it. Its items
// start at depth 1, that is, two blanks in.
std::vector<std::string> menuLines(const QMainWindow* w) {
    std::vector<std::string> out;
    for (const QAction* a : w->menuBar()->actions()) {
        out.push_back(a->text().toStdString() + " >");
        walk(a->menu(), 1, out);
    }
    return out;
}

}  // namespace

// Each test calls startOrvel() itself, so that it can write the settings file before the program
// reads it.
class MainWindowTest : public testsupport::OrvelFixture {};

// The menus are built from the one menu table, and the keys shown in captions
// are the keys that work: each accelerator text agrees with the shortcut table.
// Named exceptions: the spell commands show F4, F5 and F6 but answer Ctrl with
// them (F4 alone belongs to the window manager's shortcuts); Exit shows Alt + F4,
// which the window manager turns into a close request; recent files answer
// Ctrl + digit without showing it.
TEST_F(MainWindowTest, MenuCaptionsAgreeWithTheMenuAndShortcutTables) {
    ASSERT_TRUE(startOrvel());
    EXPECT_EQ(loops.mainWindow()->windowTitle(), "Orvel");

    // The tree has exactly the table's items, in its order.
    std::vector<std::string> fromTable;
    // Separators and submenu headings of the table are left out here, and the walked lines drop
    // theirs below, so both lists hold items only.
    for (const framework::MenuEntry& e : framework::menuTable())
        if (e.kind == framework::MenuEntryKind::Item || e.kind == framework::MenuEntryKind::CheckItem)
            fromTable.push_back(QString(e.caption).toStdString());
    std::vector<std::string> shown;
    for (const std::string& line : menuLines(&window())) {
        // The indent goes first, then the check mark, since the mark is recognised only at the
        // start of the text.
        std::string caption = line.substr(line.find_first_not_of(' '));
        if (caption.rfind("[ ] ", 0) == 0) caption = caption.substr(4);
        // Lines with " - " in them are dropped from this side only; a table item with such a
        // caption would make the comparison fail.
        if (caption == "---" || caption.back() == '>' || caption.find(" - ") != std::string::npos) continue;
        shown.push_back(caption);
    }
    EXPECT_EQ(shown, fromTable);

    // Writes a shortcut the way the captions do: Ctrl with F5 becomes "Ctrl + F5", and a key
    // without Ctrl is just its name.
    const auto accelerator = [](const framework::ShortcutEntry& s) {
        const QKeyCombination k = QKeyCombination::fromCombined(s.qtKey);
        const std::string key = QKeySequence(k.key()).toString().toStdString();
        return (k.keyboardModifiers() & Qt::ControlModifier) ? "Ctrl + " + key : key;
    };
    const std::set<int> spell = {framework::cmd::SpellCheck, framework::cmd::SpellContinue,
                                 framework::cmd::SpellSuggest};
    std::set<int> shownIds;
    for (const framework::MenuEntry& e : framework::menuTable()) {
        if (e.kind != framework::MenuEntryKind::Item && e.kind != framework::MenuEntryKind::CheckItem) continue;
        // The key is shown as plain text after a tab in the caption. A shortcut set on the action
        // as well would be a second owner of the same key.
        EXPECT_TRUE(window().action(e.id)->shortcut().isEmpty()) << "the accelerator text is ours, not the toolkit's";
        const std::string caption = e.caption;
        const auto tab = caption.find('\t');
        // An item without a tab shows no key and stays out of shownIds, so the last loop reports
        // it if the shortcut table has a key for it after all.
        if (tab == std::string::npos) continue;
        shownIds.insert(e.id);
        const std::string shownKey = caption.substr(tab + 1);
        if (e.id == framework::cmd::Exit) {
            EXPECT_EQ(shownKey, "Alt + F4");
            continue;
        }
        std::vector<std::string> keys;
        for (const framework::ShortcutEntry& s : framework::shortcutTable())
            if (s.id == e.id) keys.push_back(accelerator(s));
        // This must stop the test when it fails, because keys[0] is read next. Two shortcuts for
        // one item fail too, as the caption can show just one.
        ASSERT_EQ(keys.size(), 1u) << caption;
        // For a spell command the caption's "F5" has to match "Ctrl + F5" from the table; for the
        // others both texts are the same.
        EXPECT_EQ(keys[0], spell.count(e.id) ? "Ctrl + " + shownKey : shownKey) << caption;
    }
    // The other direction: the loop above starts from captions and would miss a working key that
    // no caption mentions.
    for (const framework::ShortcutEntry& s : framework::shortcutTable()) {
        const bool recent = s.id >= framework::cmd::RecentFirst && s.id <= framework::cmd::RecentLast;
        EXPECT_TRUE(recent || shownIds.count(s.id)) << accelerator(s) << " works but no caption shows it";
    }
}

TEST_F(MainWindowTest, CheckMarksFollowStoredSettings) {
    // DefWrap = 7 checks that a number other than 1 also counts as on. ViewSpace has no entry here
    // and is expected to start unchecked.
    testsupport::writeBytes(settings.settingsFile,
                            "[Tags]\r\nTagCase = 1\r\nFileCase = 0\r\n[Colors]\r\nDefEOL = 1\r\nDefWrap = 7\r\n");
    ASSERT_TRUE(startOrvel());
    const MainWindow& w = window();
    EXPECT_TRUE(w.action(framework::cmd::LowerCaseTags)->isChecked());
    EXPECT_FALSE(w.action(framework::cmd::LowerCaseFiles)->isChecked());
    EXPECT_FALSE(w.action(framework::cmd::ViewSpace)->isChecked());
    EXPECT_TRUE(w.action(framework::cmd::ViewEol)->isChecked());
    EXPECT_TRUE(w.action(framework::cmd::LineWrap)->isChecked());
    // The loop needs the ids from H1 to H6 to follow one another without a gap.
    for (int id = framework::cmd::H1; id <= framework::cmd::H6; ++id) EXPECT_FALSE(w.action(id)->isChecked());
}

// The toolbar is built from the one toolbar table: its buttons in order, each
// with its tooltip and a picture, each sending its command.
TEST_F(MainWindowTest, ToolbarFollowsItsTable) {
    ASSERT_TRUE(startOrvel());
    std::vector<int> sent;
    // Recorders stand in for the real commands, so a click changes nothing else. Needs::Nothing
    // lets them run with no document open, and id is captured by value because the loop goes on
    // counting.
    for (int id = 0; id < framework::cmd::Count; ++id)
        commands().add(id, framework::Needs::Nothing, [&sent, id](int) { sent.push_back(id); });
    auto* bar = loops.mainWindow()->findChild<QToolBar*>("toolBar");
    ASSERT_NE(bar, nullptr);
    const QList<QAction*> actions = bar->actions();
    // The sizes must agree before the loop, which uses one index for both lists; separators take a
    // place in each.
    ASSERT_EQ(static_cast<std::size_t>(actions.size()), framework::toolbarTable().size());
    for (std::size_t i = 0; i < framework::toolbarTable().size(); ++i) {
        const framework::ToolbarEntry& e = framework::toolbarTable()[i];
        QAction* a = actions[static_cast<qsizetype>(i)];
        if (e.picture == framework::ToolbarPicture::Separator) {
            EXPECT_TRUE(a->isSeparator()) << i;
            continue;
        }
        EXPECT_EQ(a->toolTip().toStdString(), e.tooltip);
        EXPECT_FALSE(a->icon().isNull()) << e.tooltip;
        sent.clear();
        a->trigger();
        // The list was emptied just before the click, so this also fails when a button sends its
        // command twice.
        EXPECT_EQ(sent, std::vector<int>{e.id}) << e.tooltip;
    }
}

TEST_F(MainWindowTest, EveryShortcutReachesItsCommandWithAnEditorFocused) {
    ASSERT_TRUE(startOrvel());
    documents().newDocument();
    testsupport::settle();
    editor::EditorControl* ed = activeEditor();
    ASSERT_NE(ed, nullptr);
    // The text is compared again after all the keys, to show that none of them reached the editor
    // as an editing key.
    setText(*ed, "first line\r\nsecond line\r\n");
    loops.mainWindow()->activateWindow();
    ed->setFocus();
    // Qt matches window shortcuts only in the active window, so without this wait the key clicks
    // could go by unanswered.
    ASSERT_TRUE(QTest::qWaitForWindowActive(loops.mainWindow()));

    std::vector<int> sent;
    for (int id = 0; id < framework::cmd::Count; ++id)
        commands().add(id, framework::Needs::Nothing, [&sent, id](int) { sent.push_back(id); });
    for (const framework::ShortcutEntry& s : framework::shortcutTable()) {
        sent.clear();
        const QKeyCombination k = QKeyCombination::fromCombined(s.qtKey);
        // The key goes to the editor, not to the main window, as it does while a user is typing;
        // the editor must not keep it for itself.
        QTest::keyClick(ed, k.key(), k.keyboardModifiers());
        EXPECT_EQ(sent, std::vector<int>{s.id}) << QKeySequence(k).toString().toStdString();
    }
    // The editing control's own bindings of these keys are gone: nothing was cut or swapped.
    EXPECT_EQ(textOf(*ed), "first line\r\nsecond line\r\n");

    // The spell commands are on Ctrl only; F4, F5, F6 alone do nothing.
    sent.clear();
    for (Qt::Key k : {Qt::Key_F4, Qt::Key_F5, Qt::Key_F6}) QTest::keyClick(ed, k);
    EXPECT_TRUE(sent.empty());
}

TEST_F(MainWindowTest, WindowsMenuListsOpenWindowsAndActivatesTheChosenOne) {
    ASSERT_TRUE(startOrvel());
    testsupport::writeBytes(folder.path() + "a.txt", "a");
    documents().openDocument(folder.path() + "a.txt");
    documents().newDocument();
    testsupport::settle();
    QMenu* windows = loops.mainWindow()->findChild<QMenu*>("menuWindows");
    ASSERT_NE(windows, nullptr);
    // The list of windows is filled in when the menu is about to show. The menu is never opened
    // here, so the signal is sent by hand.
    emit windows->aboutToShow();
    std::vector<std::string> captions;
    for (QAction* a : windows->actions()) captions.push_back(a->isSeparator() ? "---" : a->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Tile Virtically", "Tile Horzontally", "Cascade", "Previous", "Next",
                                                  "---", "1 a.txt", "2 Untitled.txt"}));
    EXPECT_EQ(activeChild(), 14);
    // Five commands and the separator take indexes 0 to 5, so index 6 is "1 a.txt", the window
    // opened first.
    windows->actions()[6]->trigger();
    EXPECT_EQ(activeChild(), 13);
    // Shown again, the list is rebuilt, not appended to.
    emit windows->aboutToShow();
    // Eight is five commands, one separator and two windows; entries left over from the first
    // showing would make it more.
    EXPECT_EQ(windows->actions().size(), 8);
}

TEST_F(MainWindowTest, OpensCentredAtSixHundredByThreeHundredWithoutStoredGeometry) {
    ASSERT_TRUE(startOrvel());
    const QRect g = loops.mainWindow()->geometry();
    EXPECT_EQ(g.width(), 600);
    EXPECT_EQ(g.height(), 300);
    const QRect avail = loops.mainWindow()->screen()->availableGeometry();
    // One pixel of play is allowed because QRect rounds its centre: a width of 600 starting at 0
    // has its centre at 299.
    EXPECT_NEAR(g.center().x(), avail.center().x(), 1);
    EXPECT_NEAR(g.center().y(), avail.center().y(), 1);
}

TEST_F(MainWindowTest, StoredGeometryComesBackWithoutDrift) {
    // Written once, ahead of the loop: the second and third runs start from what the run before
    // them stored, so a small shift per run would add up and show.
    testsupport::writeBytes(settings.settingsFile,
                            "[Window]\r\nDefHeight = 410\r\nDefWidth = 620\r\nDefX = 33\r\nDefY = 44\r\n");
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(startOrvel());
        EXPECT_EQ(loops.mainWindow()->geometry(), QRect(33, 44, 620, 410)) << "run " << run;
        // The stored numbers are read after the program has shut down and been destroyed; the next
        // run needs orvel to be free again.
        orvel->shutdown();
        orvel.reset();
        testsupport::settle();
        const common::ini::IniDocument d = common::ini::readIniFile(settings.settingsFile);
        // The fallback of -1 differs from each expected number, so a missing entry fails instead
        // of passing unnoticed.
        EXPECT_EQ(d.number("Window", "DefX", -1), 33);
        EXPECT_EQ(d.number("Window", "DefY", -1), 44);
        EXPECT_EQ(d.number("Window", "DefWidth", -1), 620);
        EXPECT_EQ(d.number("Window", "DefHeight", -1), 410);
    }
}

TEST_F(MainWindowTest, CloseBoxWithCancelKeepsRunningAndStoresGeometry) {
    ASSERT_TRUE(startOrvel());
    documents().newDocument();
    setText(*activeEditor(), "changed");
    QSignalSpy quit(&window(), &MainWindow::quitRequested);
    // The answer has to be queued before close(), which leads to the question about the changed
    // document.
    prompter.answers.push_back({framework::Answer::Cancel});
    loops.mainWindow()->close();
    testsupport::settle();
    EXPECT_EQ(quit.count(), 0);
    EXPECT_TRUE(loops.mainWindow()->isVisible());
    EXPECT_EQ(documents().size(), 1u);
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().text, "Untitled.txt has changed.\nDo you wish to save changes?");
    // The geometry is stored on a close request even when the user cancels it and the window
    // stays.
    EXPECT_TRUE(common::ini::readIniFile(settings.settingsFile).hasGroup("Window"));

    prompter.answers.push_back({framework::Answer::No});
    loops.mainWindow()->close();
    testsupport::settle();
    // The spy counts over both attempts, so 1 means that the cancelled one sent nothing and the
    // second asked to quit once.
    EXPECT_EQ(quit.count(), 1);
    EXPECT_TRUE(documents().empty());
}

// Both documents are new and unchanged, so they close without a question and the prompter is never
// called.
TEST_F(MainWindowTest, ExitClosesEverythingThenAsksToQuit) {
    ASSERT_TRUE(startOrvel());
    documents().newDocument();
    documents().newDocument();
    QSignalSpy quit(&window(), &MainWindow::quitRequested);
    dispatch(framework::cmd::Exit);
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(window().mdiArea()->subWindowList().size(), 0);
    EXPECT_TRUE(prompter.calls.empty());
}

}  // namespace app
