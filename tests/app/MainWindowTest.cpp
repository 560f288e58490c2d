// The main window as a user meets it: menus, toolbar, shortcuts, window list, geometry and closing.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include "common/IniFile.h"
#include "framework/CommandTable.h"
#include "app/MainWindow.h"
#include "documents/DocumentManager.h"
#include "editor/Editor.h"
#include "support/OrvelFixture.h"

namespace {

// Walks a menu into lines: "caption", "---" for a separator, nested menus
// indented by two blanks, and "[x]" / "[ ]" before check items.
void walk(const QMenu* menu, int depth, std::vector<std::string>& out) {
    for (const QAction* a : menu->actions()) {
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        if (a->isSeparator()) {
            out.push_back(indent + "---");
        } else if (a->menu()) {
            out.push_back(indent + a->text().toStdString() + " >");
            walk(a->menu(), depth + 1, out);
        } else {
            out.push_back(indent + (a->isCheckable() ? "[ ] " : "") + a->text().toStdString());
        }
    }
}

std::vector<std::string> menuLines(const QMainWindow* w) {
    std::vector<std::string> out;
    for (const QAction* a : w->menuBar()->actions()) {
        out.push_back(a->text().toStdString() + " >");
        walk(a->menu(), 1, out);
    }
    return out;
}

}  // namespace

class MainWindowTest : public OrvelFixture {};

TEST_F(MainWindowTest, MenuTreeHasEveryCaptionInPlace) {
    ASSERT_TRUE(startOrvel());
    const std::vector<std::string> expected = {
        "File >", "  New\tCtrl + N", "  Open\tCtrl + O", "  Save\tCtrl + S", "  Save As", "  Save All", "  ---",
        "  Close", "  Close All", "  ---", "  View >", "    View As Web", "    Refresh View", "    External View",
        "  FTP >", "    Accounts", "    Transfer Files", "  Recent Files >", "    1 - ", "    2 - ", "    3 - ",
        "    4 - ", "    5 - ", "    6 - ", "    7 - ", "    8 - ", "    9 - ", "    10 - ", "  ---",
        "  Exit\tAlt + F4",
        "Edit >", "  Cut\tCtrl + X", "  Copy\tCtrl + C", "  Paste\tCtrl + V", "  Select All\tCtrl + A", "  ---",
        "  Search\tF2", "  Search Again\tF3", "  Jump to Target\tCtrl + T", "  ---", "  Undo\tCtrl + Z",
        "  Redo\tCtrl + R", "  ---", "  Spell Check\tF4", "  Spell Continue\tF5", "  Spell Suggest\tF6",
        "Tags >", "  [ ] LCase Tags", "  [ ] LCase Files", "  ---", "  Help Page", "  Help Section",
        "  Help Contents", "  ---", "  Framed HTML", "  Blank Page\tCtrl + P", "  Body Settings", "  ---",
        "  Page Link\tCtrl + L", "  Image\tCtrl + I", "  Bullet List\tCtrl + B", "  Line", "  Music or Movie",
        "  Insert Table", "  Insert Line Break", "  Paragraph", "  Insert Comments", "  Insert Code",
        "  Bold Text", "  Underline Text", "  Italic Text", "  Center Text", "  Heading >",
        "    Default Heading\tCtrl + H", "    [ ] H1", "    [ ] H2", "    [ ] H3", "    [ ] H4", "    [ ] H5",
        "    [ ] H6", "  Font", "  Color", "  Special Characters >", "    Force Insert Space", "    > Greater Tag",
        "    < Lesser Tag", "    \" Quote Tag", "    && Ampersign Tag",
        "Colors >", "  [ ] View Space", "  [ ] View EOL", "  [ ] Line Wrap", "  Background", "  Font", "  Caret",
        "  Comments", "  Quotes", "  Tags",
        "Windows >", "  Tile Virtically", "  Tile Horzontally", "  Cascade", "  Previous", "  Next",
        "Help >", "  Contents\tF1", "  FTP", "  HTML", "  Toolbar", "  Dictionary", "  Scintilla", "  About",
    };
    EXPECT_EQ(menuLines(&window()), expected);
    EXPECT_EQ(ctx.mainWindow->windowTitle(), "Orvel");
    // The accelerator text is ours: no real shortcut is attached to a menu item.
    for (int id = 0; id < cmd::Count; ++id) {
        if (QAction* a = window().action(id)) {
            EXPECT_TRUE(a->shortcut().isEmpty()) << id;
        }
    }
}

TEST_F(MainWindowTest, CheckMarksFollowStoredSettings) {
    writeBytes(ctx.settingsFile, "[Tags]\r\nTagCase = 1\r\nFileCase = 0\r\n[Colors]\r\nDefEOL = 1\r\nDefWrap = 7\r\n");
    ASSERT_TRUE(startOrvel());
    const MainWindow& w = window();
    EXPECT_TRUE(w.action(cmd::LowerCaseTags)->isChecked());
    EXPECT_FALSE(w.action(cmd::LowerCaseFiles)->isChecked());
    EXPECT_FALSE(w.action(cmd::ViewSpace)->isChecked());
    EXPECT_TRUE(w.action(cmd::ViewEol)->isChecked());
    EXPECT_TRUE(w.action(cmd::LineWrap)->isChecked());
    for (int id = cmd::H1; id <= cmd::H6; ++id) EXPECT_FALSE(w.action(id)->isChecked());
}

TEST_F(MainWindowTest, ToolbarHasTwentyFiveButtonsWithTooltipsInOrder) {
    ASSERT_TRUE(startOrvel());
    auto* bar = ctx.mainWindow->findChild<QToolBar*>("toolBar");
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> seen;
    for (const QAction* a : bar->actions()) {
        if (a->isSeparator()) {
            seen.push_back("|");
        } else {
            seen.push_back(a->toolTip().toStdString());
            EXPECT_FALSE(a->icon().isNull()) << a->toolTip().toStdString();
        }
    }
    const std::vector<std::string> expected = {
        "New Document", "Open Document", "Save Document", "Close Document", "|", "Cut", "Copy", "Paste", "|",
        "Find", "Spell Check", "|", "Transfer files over internet", "|", "View as Web page", "Jump to Link",
        "Font Color", "Insert Heading", "Insert a Link or Target", "Insert an image", "Insert a bullet list",
        "Insert a horizontal line", "Insert Comments", "Bold Text", "Underline Text", "Italic Text", "Center Text",
        "Insert a line break", "|", "Help"};
    EXPECT_EQ(seen, expected);
}

TEST_F(MainWindowTest, ToolbarButtonsSendTheirCommands) {
    ASSERT_TRUE(startOrvel());
    std::vector<int> sent;
    for (int id = 0; id < cmd::Count; ++id) ctx.commands->add(id, Needs::Nothing, [&sent, id](int) { sent.push_back(id); });
    auto* bar = ctx.mainWindow->findChild<QToolBar*>("toolBar");
    for (QAction* a : bar->actions())
        if (!a->isSeparator()) a->trigger();
    EXPECT_EQ(sent, (std::vector<int>{0, 1, 2, 8, 23, 24, 25, 27, 32, 11, 5, 29, 63, 49, 45, 46, 47, 48, 56, 59, 60,
                                      61, 62, 65, 80}));
}

TEST_F(MainWindowTest, EveryShortcutReachesItsCommandWithAnEditorFocused) {
    ASSERT_TRUE(startOrvel());
    ctx.documents->newDocument();
    settle();
    EditorControl* ed = activeEditor();
    ASSERT_NE(ed, nullptr);
    setText(*ed, "first line\r\nsecond line\r\n");
    ctx.mainWindow->activateWindow();
    ed->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ctx.mainWindow));

    std::vector<int> sent;
    for (int id = 0; id < cmd::Count; ++id) ctx.commands->add(id, Needs::Nothing, [&sent, id](int) { sent.push_back(id); });
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int id;
    } rows[] = {
        {Qt::Key_N, Qt::ControlModifier, 0},   {Qt::Key_O, Qt::ControlModifier, 1},
        {Qt::Key_S, Qt::ControlModifier, 2},   {Qt::Key_X, Qt::ControlModifier, 23},
        {Qt::Key_C, Qt::ControlModifier, 24},  {Qt::Key_V, Qt::ControlModifier, 25},
        {Qt::Key_A, Qt::ControlModifier, 26},  {Qt::Key_F2, Qt::NoModifier, 27},
        {Qt::Key_F3, Qt::NoModifier, 28},      {Qt::Key_T, Qt::ControlModifier, 29},
        {Qt::Key_Z, Qt::ControlModifier, 30},  {Qt::Key_R, Qt::ControlModifier, 31},
        {Qt::Key_F4, Qt::ControlModifier, 32}, {Qt::Key_F5, Qt::ControlModifier, 33},
        {Qt::Key_F6, Qt::ControlModifier, 34}, {Qt::Key_P, Qt::ControlModifier, 42},
        {Qt::Key_L, Qt::ControlModifier, 45},  {Qt::Key_I, Qt::ControlModifier, 46},
        {Qt::Key_B, Qt::ControlModifier, 47},  {Qt::Key_H, Qt::ControlModifier, 49},
        {Qt::Key_F1, Qt::NoModifier, 80},      {Qt::Key_1, Qt::ControlModifier, 12},
        {Qt::Key_2, Qt::ControlModifier, 13},  {Qt::Key_3, Qt::ControlModifier, 14},
        {Qt::Key_4, Qt::ControlModifier, 15},  {Qt::Key_5, Qt::ControlModifier, 16},
        {Qt::Key_6, Qt::ControlModifier, 17},  {Qt::Key_7, Qt::ControlModifier, 18},
        {Qt::Key_8, Qt::ControlModifier, 19},  {Qt::Key_9, Qt::ControlModifier, 20},
        {Qt::Key_0, Qt::ControlModifier, 21},
    };
    for (const auto& r : rows) {
        sent.clear();
        QTest::keyClick(ed, r.key, r.mods);
        EXPECT_EQ(sent, std::vector<int>{r.id}) << QKeySequence(r.key | r.mods).toString().toStdString();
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
    writeBytes(folder.path() + "a.txt", "a");
    ctx.documents->openDocument(folder.path() + "a.txt");
    ctx.documents->newDocument();
    settle();
    QMenu* windows = ctx.mainWindow->findChild<QMenu*>("menuWindows");
    ASSERT_NE(windows, nullptr);
    emit windows->aboutToShow();
    std::vector<std::string> captions;
    for (QAction* a : windows->actions()) captions.push_back(a->isSeparator() ? "---" : a->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Tile Virtically", "Tile Horzontally", "Cascade", "Previous", "Next",
                                                  "---", "1 a.txt", "2 Untitled.txt"}));
    EXPECT_EQ(ctx.documents->activeChild(), 14);
    windows->actions()[6]->trigger();
    EXPECT_EQ(ctx.documents->activeChild(), 13);
    // Shown again, the list is rebuilt, not appended to.
    emit windows->aboutToShow();
    EXPECT_EQ(windows->actions().size(), 8);
}

TEST_F(MainWindowTest, OpensCentredAtSixHundredByThreeHundredWithoutStoredGeometry) {
    ASSERT_TRUE(startOrvel());
    const QRect g = ctx.mainWindow->geometry();
    EXPECT_EQ(g.width(), 600);
    EXPECT_EQ(g.height(), 300);
    const QRect avail = ctx.mainWindow->screen()->availableGeometry();
    EXPECT_NEAR(g.center().x(), avail.center().x(), 1);
    EXPECT_NEAR(g.center().y(), avail.center().y(), 1);
}

TEST_F(MainWindowTest, StoredGeometryComesBackWithoutDrift) {
    writeBytes(ctx.settingsFile, "[Window]\r\nDefHeight = 410\r\nDefWidth = 620\r\nDefX = 33\r\nDefY = 44\r\n");
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(startOrvel());
        EXPECT_EQ(ctx.mainWindow->geometry(), QRect(33, 44, 620, 410)) << "run " << run;
        orvel->shutdown();
        orvel.reset();
        settle();
        const ini::IniDocument d = ini::readIniFile(ctx.settingsFile);
        EXPECT_EQ(d.number("Window", "DefX", -1), 33);
        EXPECT_EQ(d.number("Window", "DefY", -1), 44);
        EXPECT_EQ(d.number("Window", "DefWidth", -1), 620);
        EXPECT_EQ(d.number("Window", "DefHeight", -1), 410);
    }
}

TEST_F(MainWindowTest, CloseBoxWithCancelKeepsRunningAndStoresGeometry) {
    ASSERT_TRUE(startOrvel());
    ctx.documents->newDocument();
    setText(*activeEditor(), "changed");
    QSignalSpy quit(&window(), &MainWindow::quitRequested);
    prompter.answers.push_back({Answer::Cancel});
    ctx.mainWindow->close();
    settle();
    EXPECT_EQ(quit.count(), 0);
    EXPECT_TRUE(ctx.mainWindow->isVisible());
    EXPECT_EQ(ctx.documents->size(), 1u);
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().text, "Untitled.txt has changed.\nDo you wish to save changes?");
    EXPECT_TRUE(ini::readIniFile(ctx.settingsFile).hasGroup("Window"));

    prompter.answers.push_back({Answer::No});
    ctx.mainWindow->close();
    settle();
    EXPECT_EQ(quit.count(), 1);
    EXPECT_TRUE(ctx.documents->empty());
}

TEST_F(MainWindowTest, ExitClosesEverythingThenAsksToQuit) {
    ASSERT_TRUE(startOrvel());
    ctx.documents->newDocument();
    ctx.documents->newDocument();
    QSignalSpy quit(&window(), &MainWindow::quitRequested);
    dispatch(cmd::Exit);
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(window().mdiArea()->subWindowList().size(), 0);
    EXPECT_TRUE(prompter.calls.empty());
}
