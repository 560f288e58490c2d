// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the tests on documents without windows.
#include "support/DocumentFixture.h"

#include "editor/Editor.h"
#include "support/OrvelFixture.h"

namespace testsupport {

// Runs documents and commands without any window, wired to the fixture's settings, prompter and
// loops. Commands find their target through active, which open and newText set by ending in
// activate, and dispatch settles the event loop before the test looks at the result.
void DocumentFixture::SetUp() {
    settings.setProgramFolder(folder.path());
    documents = std::make_unique<documents::Documents>(settings, prompter);
    commands = std::make_unique<framework::CommandTable>(loops);
    commands->setActiveWindow(&active);
}

void DocumentFixture::TearDown() {
    // Cleared first, since active holds a plain pointer that would dangle once the documents are
    // destroyed.
    active.set(nullptr);
    commands.reset();
    documents.reset();
    // The controls go once the event loop has run.
    settle();
}

documents::Document& DocumentFixture::open(const std::string& name, const std::string& bytes) {
    writeBytes(path(name), bytes);
    documents::Document* d = documents->openDocument(path(name));
    if (!d) {
        ADD_FAILURE() << name << " did not load";
        // The failure is already recorded; an empty document keeps the returned reference valid.
        d = &documents->newDocument();
    }
    activate(*d);
    return *d;
}

documents::Document& DocumentFixture::newText(const std::string& bytes) {
    documents::Document& d = documents->newDocument();
    d.insert(0, bytes);
    d.clearUndo();
    d.markSaved();
    d.setCaret(0);
    activate(d);
    return d;
}

void DocumentFixture::activate(const documents::Document& document) {
    active.set(&document);
    QObject::connect(&document, &documents::Document::closing, &document, [this, d = &document] {
        // Only the active document's closing clears the target: after activating A and then B,
        // closing A leaves B active.
        if (active.activeChild() == d->window()) active.set(nullptr);
    });
}

void DocumentFixture::dispatch(int id) {
    commands->dispatch(id);
    settle();
}

std::string DocumentFixture::textOf(const editor::EditorControl& editor) { return controlText(editor); }

void DocumentFixture::setText(editor::EditorControl& editor, const std::string& bytes) {
    replaceAsTyped(editor, bytes);
}

}  // namespace testsupport
