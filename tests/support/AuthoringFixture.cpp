// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the authoring command tests.
#include "support/AuthoringFixture.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/MainWindow.h"
#include "documents/DocumentManager.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"

void AuthoringTest::SetUp() {
    OrvelFixture::SetUp();
    ASSERT_TRUE(startOrvel());
    ctx.help = &help;
}

EditorControl* AuthoringTest::newText(const std::string& bytes) {
    ctx.documents->newDocument();
    EditorControl* ed = activeEditor();
    setText(*ed, bytes);
    ed->send(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    ed->send(QsciScintillaBase::SCI_GOTOPOS, 0);
    ctx.documents->markUnchanged(*ctx.documents->activeRecord());
    settle();
    return ed;
}

EditorControl* AuthoringTest::openFile(const std::string& name, const std::string& bytes) {
    writeBytes(programFile(name), bytes);
    EXPECT_TRUE(ctx.documents->openDocument(programFile(name)));
    settle();
    return activeEditor();
}

int AuthoringTest::addPreview() { return addPlaceholderPreview(programFile("tempweb.htm")); }

void AuthoringTest::activate(int window) {
    orvel->mainWindow()->mdiArea()->setActiveSubWindow(ctx.documents->subWindowOf(window));
    settle();
    ASSERT_EQ(ctx.documents->activeChild(), window);
}

EditorControl* AuthoringTest::editorOf(int window) const { return ctx.documents->editorOf(record(window)); }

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
    (id == cmd::LowerCaseTags ? ctx.tagCase : ctx.fileCase) = on ? 1 : 0;
    ctx.commands->setChecked(id, on);
}

std::string AuthoringTest::windowTitle(int window) const {
    return ctx.documents->subWindowOf(window)->windowTitle().toStdString();
}
