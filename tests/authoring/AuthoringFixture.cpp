// Helpers of the authoring command tests.
#include "AuthoringFixture.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/MainWindow.h"
#include "documents/DocumentManager.h"
#include "editor/Editor.h"

// Starts the program for an authoring test and wraps the document manager and the editor's
// messages in short helpers. The helpers newText and openFile put given bytes into a window and
// settle before handing back its editor; the others act on such an editor or on a window number.
// The help handler set here captures the fixture and collects each topic in helpTopics.
void AuthoringTest::SetUp() {
    OrvelFixture::SetUp();
    ASSERT_TRUE(startOrvel());
    ctx.helpHandler = [this](const std::string& topic) { helpTopics.push_back(topic); };
}

EditorControl* AuthoringTest::newText(const std::string& bytes) {
    ctx.documentManager->newDocument();
    EditorControl* ed = activeEditor();
    setText(*ed, bytes);
    // Emptying the undo buffer after the text is set keeps a test's first undo from reaching back
    // past the starting text.
    ed->send(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    ed->send(QsciScintillaBase::SCI_GOTOPOS, 0);
    ctx.documentManager->markUnchanged(*ctx.documents.current());
    settle();
    return ed;
}

EditorControl* AuthoringTest::openFile(const std::string& name, const std::string& bytes) {
    writeBytes(programFile(name), bytes);
    EXPECT_TRUE(ctx.documentManager->openDocument(programFile(name)));
    settle();
    return activeEditor();
}

int AuthoringTest::addPreview() { return addPlaceholderPreview(programFile("tempweb.htm")); }

void AuthoringTest::activate(int window) {
    ctx.mainWindow->mdiArea()->setActiveSubWindow(ctx.documentManager->subWindowOf(window));
    settle();
    // A failed ASSERT leaves only this helper; the calling test goes on with the wrong window
    // active.
    ASSERT_EQ(ctx.documentManager->activeChild(), window);
}

EditorControl* AuthoringTest::editorOf(int window) const { return ctx.documentManager->editorOf(record(window)); }

void AuthoringTest::select(EditorControl& editor, long anchor, long caretAt) {
    editor.send(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(anchor), caretAt);
}

long AuthoringTest::caret(const EditorControl& editor) { return editor.send(QsciScintillaBase::SCI_GETCURRENTPOS); }

bool AuthoringTest::undo(EditorControl& editor) {
    // Asked first so that the result tells a test whether there was a step to take back.
    if (!editor.send(QsciScintillaBase::SCI_CANUNDO)) return false;
    editor.send(QsciScintillaBase::SCI_UNDO);
    return true;
}

void AuthoringTest::setOption(int id, bool on) { ctx.mainWindow->setChecked(id, on); }

std::string AuthoringTest::windowTitle(int window) const {
    return ctx.documentManager->subWindowOf(window)->windowTitle().toStdString();
}
