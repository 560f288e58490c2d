// SPDX-License-Identifier: GPL-3.0-or-later
// Unsaved text kept for after a crash: a record of every modified editor document, and the question at start.
#pragma once

#include <QObject>
#include <map>
#include <memory>
#include <string>

#include "recovery/EditorRecording.h"
#include "recovery/RecoveryWriter.h"

struct AppContext;
struct DocumentRecord;
class DocumentManager;

namespace recovery {

class OrphanRecords;
struct FoundRecord;

// Follows every editor document of the owner from the moment its control is
// made until its window closes. Records live in `folder`, never beside the
// documents; a clean run leaves the folder empty.
class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    RecoveryKeeper(AppContext& ctx, DocumentManager& documents, const std::string& folder);
    ~RecoveryKeeper() override;

    // Offers the records that a program which has ended left behind, in one
    // question: Yes opens each in a window of its own (or, for a file open
    // unchanged, in its window as one Undo step), No discards them, Cancel keeps
    // them for the next start.
    void offerLeftRecords();

    RecoveryWriter& writer() { return writer_; }
    EditorRecording* recordingOf(int window) const;

private:
    void attach(int window);
    void detach(int window);
    void fileMatchesText(int window);
    void reportFailure(const std::string& why);
    RecordInfo infoOf(int window) const;
    void recover(const FoundRecord& found, std::map<std::string, bool>& usedWindows);

    AppContext& ctx_;
    DocumentManager& documents_;
    RecoveryWriter writer_;
    std::map<int, std::unique_ptr<EditorRecording>> recordings_;
    bool failureShown_ = false;
};

// The keeper of a running editor, or none when ctx.recoveryFolder is empty.
std::unique_ptr<RecoveryKeeper> installRecovery(AppContext& ctx, DocumentManager& documents);

// Document kinds as a record stores them.
std::int32_t kindNumber(const DocumentRecord& record);

}  // namespace recovery
