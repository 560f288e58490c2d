// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the tests on documents without windows.
#include "support/DocumentFixture.h"

#include "editor/Editor.h"
#include "support/OrvelFixture.h"

void DocumentFixture::SetUp() {
    settings.setProgramFolder(folder.path());
    documents = std::make_unique<Documents>(settings, prompter);
    commands = std::make_unique<CommandTable>(loops);
    commands->setActiveWindow(&active);
}

void DocumentFixture::TearDown() {
    active.set(nullptr);
    commands.reset();
    documents.reset();
    // The controls go once the event loop has run.
    settle();
}

Document& DocumentFixture::open(const std::string& name, const std::string& bytes) {
    writeBytes(path(name), bytes);
    Document* d = documents->openDocument(path(name));
    if (!d) {
        ADD_FAILURE() << name << " did not load";
        d = &documents->newDocument();
    }
    activate(*d);
    return *d;
}

Document& DocumentFixture::newText(const std::string& bytes) {
    Document& d = documents->newDocument();
    d.insert(0, bytes);
    d.clearUndo();
    d.markSaved();
    d.setCaret(0);
    activate(d);
    return d;
}

void DocumentFixture::activate(const Document& document) {
    active.set(&document);
    QObject::connect(&document, &Document::closing, &document, [this, d = &document] {
        if (active.activeChild() == d->window()) active.set(nullptr);
    });
}

void DocumentFixture::dispatch(int id) {
    commands->dispatch(id);
    settle();
}

std::string DocumentFixture::textOf(const EditorControl& editor) { return controlText(editor); }

void DocumentFixture::setText(EditorControl& editor, const std::string& bytes) { replaceAsTyped(editor, bytes); }
