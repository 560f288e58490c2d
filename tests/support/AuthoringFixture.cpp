// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the authoring command tests.
#include "support/AuthoringFixture.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/MainWindow.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "windows/ChildWindows.h"

void AuthoringTest::SetUp() {
    OrvelFixture::SetUp();
    OrvelFixture::help = &help;
    ASSERT_TRUE(startOrvel());
}

EditorControl* AuthoringTest::newText(const std::string& bytes) {
    Document& d = documents().newDocument();
    EditorControl* ed = &d.control();
    setText(*ed, bytes);
    d.clearUndo();
    d.goTo(0);
    d.markSaved();
    settle();
    return ed;
}

EditorControl* AuthoringTest::openFile(const std::string& name, const std::string& bytes) {
    writeBytes(programFile(name), bytes);
    EXPECT_TRUE(documents().openDocument(programFile(name)));
    settle();
    return activeEditor();
}

int AuthoringTest::addPreview() { return addPlaceholderPreview(programFile("tempweb.htm")); }

void AuthoringTest::activate(int window) {
    orvel->mainWindow()->mdiArea()->setActiveSubWindow(windows().subWindowOf(window));
    settle();
    ASSERT_EQ(activeChild(), window);
}

EditorControl* AuthoringTest::editorOf(int window) const { return &record(window).control(); }

void AuthoringTest::select(EditorControl& editor, long anchor, long caretAt) {
    editor.send(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(anchor), caretAt);
}

long AuthoringTest::caret(const EditorControl& editor) { return editor.send(QsciScintillaBase::SCI_GETCURRENTPOS); }

bool AuthoringTest::undo(EditorControl& editor) {
    if (!editor.send(QsciScintillaBase::SCI_CANUNDO)) return false;
    editor.send(QsciScintillaBase::SCI_UNDO);
    return true;
}

void AuthoringTest::setOption(int id, bool on) {
    (id == cmd::LowerCaseTags ? settings.tagCase : settings.fileCase) = on ? 1 : 0;
    commands().setChecked(id, on);
}

std::string AuthoringTest::windowTitle(int window) const {
    return windows().subWindowOf(window)->windowTitle().toStdString();
}
