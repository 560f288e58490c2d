// SPDX-License-Identifier: GPL-3.0-or-later
// Unsaved text kept for after a crash: a record of every modified editor document, and the question at start.
#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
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

// How records are kept.
struct RecoveryOptions {
    // How long the writer gathers changes before it writes them.
    std::chrono::milliseconds syncDelay{250};
    // Texts of at least this many bytes that are still their file's have the
    // file as their record's base instead of a copy.
    std::uint64_t fileBaseFrom = DocumentJournal::defaultFileBaseFrom;
};

// Follows every document of the collection from the moment it joins until it
// closes. Records live in `folder`, never beside the documents; a clean run
// leaves the folder empty. When keeping records fails, the user is told once,
// and again only when it fails after it had worked again; each document's
// record is tried again at its next change.
class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    RecoveryKeeper(documents::Documents& documents, framework::Prompter& prompter, const std::string& folder,
                   RecoveryOptions options = {});
    ~RecoveryKeeper() override;

    // Offers the records that a program which has ended left behind, in one
    // question: Yes opens each in a window of its own (or, for a file open
    // unchanged, in its window as one Undo step), No discards them, Cancel keeps
    // them for the next start. Records that cannot be read are moved to the
    // damaged folder first, and the user is told where.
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
    RecoveryOptions options_;
    RecoveryWriter writer_;
    std::map<const documents::Document*, std::unique_ptr<EditorRecording>> recordings_;
};

// The keeper of a running editor, or none when `folder` is empty.
std::unique_ptr<RecoveryKeeper> installRecovery(documents::Documents& documents, framework::Prompter& prompter,
                                                const std::string& folder, RecoveryOptions options = {});

// A document's name, kind and whether it needs a name, as a record stores them.
RecordInfo infoOf(const documents::Document& document);

}  // namespace recovery
