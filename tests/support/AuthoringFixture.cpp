// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the authoring command tests.
#include "support/AuthoringFixture.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/MainWindow.h"
#include "authoring/Authoring.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "styles/StyleCommands.h"
#include "windows/ChildWindows.h"

namespace testsupport {

// Sets up two fixtures that offer tests nearly the same helpers, one on a started editor with
// windows and one on documents alone. Both put text into an editor, open files, move the
// selection, undo and switch options, and the Scintilla calls they share sit in free functions
// between them. Here the base is set up first, then its help pointer is aimed at this fixture's
// recorder, and only then does the editor start, so requests from the start on can be recorded.
void AuthoringTest::SetUp() {
    OrvelFixture::SetUp();
    OrvelFixture::help = &help;
    ASSERT_TRUE(startOrvel());
}

// The order matters: the history is cleared after the text is set, so undo has nothing to take
// back until a command changes something, and the document is marked saved last.
editor::EditorControl* AuthoringTest::newText(const std::string& bytes) {
    documents::Document& d = documents().newDocument();
    editor::EditorControl* ed = &d.control();
    setText(*ed, bytes);
    d.clearUndo();
    d.goTo(0);
    d.markSaved();
    settle();
    return ed;
}

// The file has to exist before it is opened. A failed open is reported but doesn't stop the test,
// and the editor returned is then whichever is active.
editor::EditorControl* AuthoringTest::openFile(const std::string& name, const std::string& bytes) {
    writeBytes(programFile(name), bytes);
    EXPECT_TRUE(documents().openDocument(programFile(name)));
    settle();
    return activeEditor();
}

int AuthoringTest::addPreview() { return addPlaceholderPreview(programFile("tempweb.htm")); }

void AuthoringTest::activate(int window) {
    orvel->mainWindow()->mdiArea()->setActiveSubWindow(windows().subWindowOf(window));
    settle();
    // A fatal assertion leaves only this function; the calling test goes on with its next line.
    ASSERT_EQ(activeChild(), window);
}

editor::EditorControl* AuthoringTest::editorOf(int window) const { return &record(window).control(); }

namespace {

// Positions count bytes, not characters. The caret may lie before the anchor, which gives a
// backward selection.
void selectRange(editor::EditorControl& editor, long anchor, long caretAt) {
    editor.send(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(anchor), caretAt);
}

long caretOf(const editor::EditorControl& editor) { return editor.send(QsciScintillaBase::SCI_GETCURRENTPOS); }

// Takes back one undo step and returns false if there is none, so a test can check that a command
// made exactly one step.
bool undoOnce(editor::EditorControl& editor) {
    if (!editor.send(QsciScintillaBase::SCI_CANUNDO)) return false;
    editor.send(QsciScintillaBase::SCI_UNDO);
    return true;
}

}  // namespace

void AuthoringTest::select(editor::EditorControl& editor, long anchor, long caretAt) {
    selectRange(editor, anchor, caretAt);
}

long AuthoringTest::caret(const editor::EditorControl& editor) { return caretOf(editor); }

bool AuthoringTest::undo(editor::EditorControl& editor) { return undoOnce(editor); }

// Any id other than LowerCaseTags is taken as the file name case, so pass only the two case
// toggles. Setting and check mark change together, as the command itself doesn't run.
void AuthoringTest::setOption(int id, bool on) {
    (id == framework::cmd::LowerCaseTags ? settings.tagCase : settings.fileCase) = on ? 1 : 0;
    commands().setChecked(id, on);
}

std::string AuthoringTest::windowTitle(int window) const {
    return windows().subWindowOf(window)->windowTitle().toStdString();
}

// The base has to come first, because it makes the documents and the command table used here. The
// services must exist before the commands that receive them are installed.
void AuthoringOnDocuments::SetUp() {
    DocumentFixture::SetUp();
    services.reset(new authoring::Services{*documents, prompter, settings, loops, help});
    authoring::installAuthoring(*commands, *services);
    styles::registerStyleCommands(*commands, *services);
}

// The services go last, so they still exist while the base takes down what the commands were
// installed on.
void AuthoringOnDocuments::TearDown() {
    DocumentFixture::TearDown();
    services.reset();
}

editor::EditorControl* AuthoringOnDocuments::newText(const std::string& bytes) {
    return &DocumentFixture::newText(bytes).control();
}

editor::EditorControl* AuthoringOnDocuments::openFile(const std::string& name, const std::string& bytes) {
    return &DocumentFixture::open(name, bytes).control();
}

// Checked before use, as an unknown window number finds no document.
void AuthoringOnDocuments::activate(int window) {
    const documents::Document* d = documents->find(window);
    ASSERT_NE(d, nullptr) << window;
    DocumentFixture::activate(*d);
}

editor::EditorControl* AuthoringOnDocuments::editorOf(int window) const { return &record(window).control(); }

// Null when no document is active.
editor::EditorControl* AuthoringOnDocuments::activeEditor() const {
    documents::Document* d = activeDocument();
    return d ? &d->control() : nullptr;
}

void AuthoringOnDocuments::select(editor::EditorControl& editor, long anchor, long caretAt) {
    selectRange(editor, anchor, caretAt);
}

long AuthoringOnDocuments::caret(const editor::EditorControl& editor) { return caretOf(editor); }

bool AuthoringOnDocuments::undo(editor::EditorControl& editor) { return undoOnce(editor); }

void AuthoringOnDocuments::setOption(int id, bool on) {
    (id == framework::cmd::LowerCaseTags ? settings.tagCase : settings.fileCase) = on ? 1 : 0;
    commands->setChecked(id, on);
}

}  // namespace testsupport
