// SPDX-License-Identifier: GPL-3.0-or-later
// The typing aids at work in the editor: Edit > Typing Aids and what each document does as keys are typed.
#pragma once

#include <QObject>

#include "documents/Document.h"
#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/Settings.h"

namespace typing {

using documents::Document;
using documents::Documents;
using framework::CommandTable;
using framework::Settings;

// The aids of one document, a child of it. They act only while it is an HTML
// page with one selection, and read the switches (and LCase Tags) from
// `settings` each time, so a change reaches every document at once.
//   - Close Tags: a typed "</" gets the rest of the end tag of the innermost
//     open element as a change of its own, so Undo leaves the "</".
//   - Show Matching Tag: with the caret in a tag, it and its partner are marked.
//   - Offer Names: element names after "<" and a letter, attribute names after
//     a blank in a start tag; typing on narrows the list, Backspace widens it.
class DocumentAids : public QObject {
    Q_OBJECT
public:
    DocumentAids(Document& document, const Settings& settings);

    // After a switch or the document's kind changed: marks and lists no longer
    // wanted go, the marks wanted now appear.
    void refresh();

private:
    void characterAdded(int character);
    void nameShortened();
    void offer();
    void markTags();
    bool acting() const;

    Document& document_;
    const Settings& settings_;
};

// Close Tags, Show Matching Tag and Offer Names in the table (check items
// stored in the settings file) and the aids on every document.
void installTypingAids(CommandTable& table, Documents& documents, Settings& settings);

}  // namespace typing
