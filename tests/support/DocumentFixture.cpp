// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the tests on documents without windows.
#include "support/DocumentFixture.h"

#include "support/OrvelFixture.h"

void DocumentFixture::SetUp() {
    settings.setProgramFolder(folder.path());
    documents = std::make_unique<Documents>(settings, prompter);
}

void DocumentFixture::TearDown() {
    documents.reset();
    // The controls go once the event loop has run.
    settle();
}

Document& DocumentFixture::open(const std::string& name, const std::string& bytes) {
    writeBytes(path(name), bytes);
    Document* d = documents->openDocument(path(name));
    if (!d) {
        ADD_FAILURE() << name << " did not load";
        return documents->newDocument();
    }
    return *d;
}

Document& DocumentFixture::newText(const std::string& bytes) {
    Document& d = documents->newDocument();
    d.insert(0, bytes);
    d.clearUndo();
    d.markSaved();
    d.setCaret(0);
    return d;
}
