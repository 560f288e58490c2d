// SPDX-License-Identifier: GPL-3.0-or-later
// Changes other programs make to the files of open documents: found by a stat when asked, told once each, reloaded.
#pragma once

#include <QObject>
#include <map>
#include <string>
#include <string_view>

#include "documents/FileIdentity.h"
#include "framework/Prompter.h"

namespace documents {

class Document;
class Documents;

// Each document remembers what its file was when it was read or saved
// (Document::fileIdentity). Whoever knows that the user may have been away
// (a window was activated) calls checkAll(); every save calls mayReplace()
// first. Nothing polls and nothing runs in the background: each check is a
// stat per document, and a file is read again only when its stat changed and
// it is small enough to have a digest.
class FileChanges : public QObject {
    Q_OBJECT
public:
    FileChanges(Documents& documents, framework::Prompter& prompter);

    // Looks at the file of every document that has one. A file another
    // program changed is asked about once per change ("Reload" / "Keep
    // Mine"); a file that went away leaves its document open and modified, so
    // that Save writes it again. Does nothing while a check is under way.
    void checkAll();

    // Before `document` is written to `path`: the other documents' files are
    // checked as checkAll() does; when `path` is the document's own file and
    // another program changed it since it was read or saved, the user is
    // asked whether to replace it. False when the answer is No: nothing is
    // to be written.
    bool mayReplace(Document& document, const std::string& path);

    // The document's text was just read from its file, or written to it:
    // `stat` is the file's stat taken before (a read) or after (a save),
    // `first` and `second` the text in its two halves.
    void noteFile(Document& document, FileIdentity stat, std::string_view first, std::string_view second = {});

    // Replaces the text by the file's bytes as one Undo step, the character
    // set chosen again from them. False when the file could not be read (the
    // user has been told).
    bool reload(Document& document);

private:
    void check(Document& document);
    void forget(Document& document);

    Documents& documents_;
    framework::Prompter& prompter_;
    // Per document, the stat of its file last looked at: a change is asked
    // about once, when the stat first shows it.
    std::map<const Document*, FileIdentity> seen_;
    bool checking_ = false;
};

}  // namespace documents
