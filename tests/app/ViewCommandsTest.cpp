// SPDX-License-Identifier: GPL-3.0-or-later
// Edit, view, colour, font and window commands on real editors.
#include <QFontInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/MainWindow.h"
#include "common/IniFile.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "editor/EditorSetup.h"
#include "framework/CommandTable.h"
#include "support/OrvelFixture.h"

namespace app {

// Sends menu commands to a running application and checks their effect in three places: the
// settings in memory, the settings file and the live Scintilla controls. Each test starts from an
// application that SetUp has already started, opens the documents it needs and dispatches command
// ids. Choices made in colour and font choosers are queued in the prompter before the command that
// asks for them. Window numbers begin at 13, so two new documents are 13 and 14, with the later
// one active, and tests use the earlier one to show that it was left alone.
class ViewCommandsTest : public testsupport::OrvelFixture {
protected:
    // The base set-up must come first, since it prepares what startOrvel uses. A failed assertion
    // here keeps the test body from running.
    void SetUp() override {
        testsupport::OrvelFixture::SetUp();
        ASSERT_TRUE(startOrvel());
    }
    // Parses the file again on every call, so a check sees what was really written and not the
    // value in memory.
    common::ini::IniDocument stored() const { return common::ini::readIniFile(settings.settingsFile); }
    // The window number must belong to an open document, because the result of the lookup is used
    // without a check.
    editor::EditorControl* editorOfWindow(int window) const { return &documents().find(window)->control(); }
};

TEST_F(ViewCommandsTest, ViewTogglesStoreTheValueAndReachOnlyTheActiveEditor) {
    const struct {
        int id;
        const char* key;
        unsigned int query;
    } rows[] = {
        {framework::cmd::ViewSpace, "DefVWS", QsciScintillaBase::SCI_GETVIEWWS},
        {framework::cmd::ViewEol, "DefEOL", QsciScintillaBase::SCI_GETVIEWEOL},
        {framework::cmd::LineWrap, "DefWrap", QsciScintillaBase::SCI_GETWRAPMODE},
    };
    documents().newDocument();
    documents().newDocument();
    for (const auto& r : rows) {
        // The same command is sent twice, on and then off, so every row ends where it began and
        // the next row starts clean.
        dispatch(r.id);
        // The default of -1 is neither on nor off, so a key missing from the file fails here and
        // also in the check for 0 below.
        EXPECT_EQ(stored().number("Colors", r.key, -1), 1) << r.key;
        EXPECT_TRUE(window().action(r.id)->isChecked());
        EXPECT_EQ(editorOfWindow(14)->send(r.query), 1) << r.key;
        // Window 13 was opened first and is not active. It keeps its old view although the stored
        // value has changed.
        EXPECT_EQ(editorOfWindow(13)->send(r.query), 0) << r.key;
        dispatch(r.id);
        EXPECT_EQ(stored().number("Colors", r.key, -1), 0) << r.key;
        EXPECT_FALSE(window().action(r.id)->isChecked());
        EXPECT_EQ(editorOfWindow(14)->send(r.query), 0) << r.key;
    }
}

TEST_F(ViewCommandsTest, MenuTriggerTogglesOnceAndKeepsTheCheckMarkInStep) {
    QAction* a = window().action(framework::cmd::ViewSpace);
    // Qt flips the mark of a checkable action before it reports the trigger. If the command then
    // flipped the mark once more, it would end up opposite to the setting, so both are checked
    // after each trigger.
    a->trigger();
    EXPECT_TRUE(a->isChecked());
    EXPECT_EQ(settings.editor.viewSpace, 1);
    a->trigger();
    EXPECT_FALSE(a->isChecked());
    EXPECT_EQ(settings.editor.viewSpace, 0);
}

TEST_F(ViewCommandsTest, ColourCommandsStoreTheChoiceAndRestyleTheActiveEditorOnly) {
    const struct {
        int id;
        const char* key;
        // A pointer to member, which lets one loop read each setting in memory beside its key in
        // the file.
        framework::Colour framework::EditorSettings::*field;
        int style;  // a style whose foreground shows it, or -1
    } rows[] = {
        {framework::cmd::BackgroundColour, "Back", &framework::EditorSettings::backColour, -1},
        {framework::cmd::CaretColour, "Caret", &framework::EditorSettings::caretLineColour, -1},
        {framework::cmd::CommentColour, "Comment", &framework::EditorSettings::commentColour, 1},
        {framework::cmd::QuoteColour, "Quote", &framework::EditorSettings::quoteColour, 4},
        {framework::cmd::TagTextColour, "Tag", &framework::EditorSettings::tagColour, 2},
    };
    documents().newDocument();
    documents().newDocument();
    // Each row gets its own colour (0x102030, then 0x112131 and so on), so a value written to the
    // wrong key is noticed. The three bytes also differ, which would reveal swapped red and blue.
    framework::Colour next = 0x102030;
    for (const auto& r : rows) {
        const framework::Colour before = settings.editor.*r.field;
        // An empty choice stands for a cancelled chooser: the command must ask, starting at the
        // current colour, and then change nothing.
        prompter.colours.push_back(std::nullopt);
        dispatch(r.id);
        EXPECT_EQ(settings.editor.*r.field, before) << r.key;
        EXPECT_EQ(prompter.last().text, std::to_string(before)) << r.key;  // starts at the current colour

        prompter.colours.push_back(next);
        dispatch(r.id);
        EXPECT_EQ(settings.editor.*r.field, next);
        EXPECT_EQ(stored().number("Colors", r.key, -1), next) << r.key;
        if (r.style >= 0) {
            EXPECT_EQ(
                editorOfWindow(14)->send(QsciScintillaBase::SCI_STYLEGETFORE, static_cast<unsigned long>(r.style)),
                next);
            // The inactive editor still shows the colour from before this row, since each setting
            // is changed just once in the loop.
            EXPECT_EQ(
                editorOfWindow(13)->send(QsciScintillaBase::SCI_STYLEGETFORE, static_cast<unsigned long>(r.style)),
                before);
        }
        next += 0x010101;
    }
    // The two colours without a style number are checked here, after all five commands. The
    // background was set first, so this also shows that the four later commands did not undo it.
    EXPECT_EQ(editorOfWindow(14)->send(QsciScintillaBase::SCI_STYLEGETBACK, 0), settings.editor.backColour);
    EXPECT_EQ(editorOfWindow(14)->send(QsciScintillaBase::SCI_GETCARETLINEBACK), settings.editor.caretLineColour);
}

TEST_F(ViewCommandsTest, ColourCommandWithoutADocumentStillStoresTheColour) {
    // No document is open, so there is no editor to restyle; the choice must still reach the file
    // for editors opened later.
    prompter.colours.push_back(0xABCDEF);
    dispatch(framework::cmd::TagTextColour);
    EXPECT_EQ(stored().number("Colors", "Tag", -1), 0xABCDEF);
}

TEST_F(ViewCommandsTest, FontCommandStoresFaceSizeAndColourInOneGroup) {
    documents().newDocument();
    // The choice is face, size and colour. 0x0000FF is pure red, as the lowest byte holds red.
    prompter.fonts.push_back(framework::FontChoice{"DejaVu Sans Mono", 12, 0x0000FF});
    dispatch(framework::cmd::EditorFont);
    // "Courier New" is not installed here: the chooser starts on the font the editor is shown in.
    EXPECT_EQ(prompter.last().text, editor::shownFontFamily("Courier New") + "|16|0");
    const common::ini::IniDocument d = stored();
    EXPECT_EQ(d.text("Colors", "Font", ""), "DejaVu Sans Mono");
    EXPECT_EQ(d.number("Colors", "Size", -1), 12);
    EXPECT_EQ(d.number("Colors", "Color", -1), 0x0000FF);
    editor::EditorControl* ed = activeEditor();
    EXPECT_EQ(ed->send(QsciScintillaBase::SCI_STYLEGETSIZE, 0), 12);
    EXPECT_EQ(ed->send(QsciScintillaBase::SCI_STYLEGETFORE, 0), 0x0000FF);
    // Scintilla copies the face name here without being told the size of the buffer, so the array
    // must have room for the longest expected name and its closing NUL.
    char face[64] = {};
    ed->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, 0UL, face);
    EXPECT_STREQ(face, "DejaVu Sans Mono");

    // A cancelled chooser leaves the size of 12 from the first choice in the file.
    prompter.fonts.push_back(std::nullopt);
    dispatch(framework::cmd::EditorFont);
    EXPECT_EQ(stored().number("Colors", "Size", -1), 12);
}

TEST_F(ViewCommandsTest, AStoredFontThatIsNotInstalledShowsTheFixedFontAndStaysStoredUntilAnotherIsPicked) {
    const std::string shown = editor::shownFontFamily("Courier New");
    // On a machine that has the font, the shown and stored names would be equal and the checks
    // below would prove nothing, so the test stops with a message.
    ASSERT_NE(shown, "Courier New") << "the test needs a machine without Courier New";
    EXPECT_TRUE(QFontInfo(QFont(QString::fromStdString(shown))).fixedPitch());
    documents().newDocument();
    char face[64] = {};
    activeEditor()->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, 0UL, face);
    EXPECT_EQ(face, shown);
    // OK without a change: only size and colour are stored, the font name stays.
    prompter.fonts.push_back(framework::FontChoice{shown, 16, 0});
    dispatch(framework::cmd::EditorFont);
    EXPECT_EQ(prompter.last().text, shown + "|16|0");
    // The fallback is empty, so this passes only if the name is really in the file. Had the shown
    // family been stored instead, the preferred font would be lost on a machine that does have it.
    EXPECT_EQ(stored().text("Colors", "Font", ""), "Courier New");
    EXPECT_EQ(settings.editor.fontName, "Courier New");
}

TEST_F(ViewCommandsTest, EditCommandsActOnTheActiveEditor) {
    documents().newDocument();
    editor::EditorControl* ed = activeEditor();
    setText(*ed, "hello");
    // Clears the modified state left by filling in the text, so that the check after the cut sees
    // a change made by the cut itself.
    activeDocument()->markSaved();
    dispatch(framework::cmd::SelectAll);
    EXPECT_EQ(ed->send(QsciScintillaBase::SCI_GETSELECTIONEND), 5);
    dispatch(framework::cmd::Copy);
    dispatch(framework::cmd::Cut);
    EXPECT_EQ(textOf(*ed), "");
    EXPECT_TRUE(modified(*activeDocument()));
    dispatch(framework::cmd::Paste);
    dispatch(framework::cmd::Paste);
    EXPECT_EQ(textOf(*ed), "hellohello");
    // Each paste is an undo step of its own: one undo takes back the second hello only, and one
    // redo brings it back.
    dispatch(framework::cmd::Undo);
    EXPECT_EQ(textOf(*ed), "hello");
    dispatch(framework::cmd::Redo);
    EXPECT_EQ(textOf(*ed), "hellohello");
}

TEST_F(ViewCommandsTest, WindowArrangementCommands) {
    for (int i = 0; i < 3; ++i) documents().newDocument();
    testsupport::settle();
    QMdiArea* area = window().mdiArea();
    // Reads the positions afresh after each command. Qt lists the subwindows in creation order by
    // default, so index 0 is the first document however the windows are stacked.
    auto geometries = [&] {
        std::vector<QRect> g;
        for (QMdiSubWindow* s : area->subWindowList()) g.push_back(s->geometry());
        return g;
    };
    dispatch(framework::cmd::TileVertically);
    auto g = geometries();
    // The comparisons below index up to 2, so a wrong number of windows has to end the test here.
    ASSERT_EQ(g.size(), 3u);
    // Tiling vertically puts the windows side by side, each at full height, with the left edges
    // growing in creation order. Tiling horizontally below is the same with the axes exchanged.
    for (const QRect& r : g) {
        EXPECT_EQ(r.top(), 0);
        EXPECT_EQ(r.height(), area->contentsRect().height());
    }
    EXPECT_LT(g[0].left(), g[1].left());
    EXPECT_LT(g[1].left(), g[2].left());

    dispatch(framework::cmd::TileHorizontally);
    g = geometries();
    for (const QRect& r : g) {
        EXPECT_EQ(r.left(), 0);
        EXPECT_EQ(r.width(), area->contentsRect().width());
    }
    EXPECT_LT(g[0].top(), g[1].top());
    EXPECT_LT(g[1].top(), g[2].top());

    dispatch(framework::cmd::Cascade);
    g = geometries();
    EXPECT_LT(g[0].top(), g[1].top());
    EXPECT_LT(g[0].left(), g[1].left());

    // Arranging must not change which window is active: 15 is the third and last document opened.
    EXPECT_EQ(activeChild(), 15);
    dispatch(framework::cmd::NextWindow);
    const int afterNext = activeChild();
    // Which window follows 15 is left open. What matters is that the command leaves it and that
    // the previous-window command returns to it.
    EXPECT_NE(afterNext, 15);
    dispatch(framework::cmd::PreviousWindow);
    EXPECT_EQ(activeChild(), 15);
}

}  // namespace app
