// SPDX-License-Identifier: GPL-3.0-or-later
// Unsaved text kept for after a crash: a record of every modified editor document, and the question at start.
#pragma once

#include <QObject>
#include <map>
#include <memory>
#include <string>

#include "documents/Document.h"
#include "documents/Documents.h"
#include "framework/Prompter.h"
#include "recovery/EditorRecording.h"
#include "recovery/RecoveryWriter.h"

namespace recovery {

class OrphanRecords;
struct FoundRecord;

// Follows every document of the collection from the moment it joins until it
// closes. Records live in `folder`, never beside the documents; a clean run
// leaves the folder empty.
class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    RecoveryKeeper(documents::Documents& documents, framework::Prompter& prompter, const std::string& folder);
    ~RecoveryKeeper() override;

    // Offers the records that a program which has ended left behind, in one
    // question: Yes opens each in a window of its own (or, for a file open
    // unchanged, in its window as one Undo step), No discards them, Cancel keeps
    // them for the next start.
    void offerLeftRecords();

    RecoveryWriter& writer() { return writer_; }
    EditorRecording* recordingOf(const documents::Document& document) const;

private:
    void attach(documents::Document& document);
    void detach(const documents::Document& document);
    void fileMatchesText(const documents::Document& document);
    void reportFailure(const std::string& why);
    void recover(const FoundRecord& found, std::map<std::string, bool>& usedWindows);

    documents::Documents& documents_;
    framework::Prompter& prompter_;
    RecoveryWriter writer_;
    std::map<const documents::Document*, std::unique_ptr<EditorRecording>> recordings_;
    bool failureShown_ = false;
};

// The keeper of a running editor, or none when `folder` is empty.
std::unique_ptr<RecoveryKeeper> installRecovery(documents::Documents& documents, framework::Prompter& prompter,
                                                const std::string& folder);

// A document's name, kind and whether it needs a name, as a record stores them.
RecordInfo infoOf(const documents::Document& document);

}  // namespace recovery
