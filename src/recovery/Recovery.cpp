// SPDX-License-Identifier: GPL-3.0-or-later
// Wiring recovery records into the documents, and giving texts back at start.
#include "recovery/Recovery.h"

#include "documents/Document.h"
#include "documents/Documents.h"
#include "framework/Prompter.h"
#include "recovery/OrphanRecords.h"
#include "recovery/RecoveryQuestion.h"

namespace recovery {

RecordInfo infoOf(const documents::Document& document) {
    return {document.fileName(), document.isHtml() ? 1 : 0, document.needsName()};
}

RecoveryKeeper::RecoveryKeeper(documents::Documents& documents, framework::Prompter& prompter,
                               const std::string& folder, RecoveryOptions options)
    : documents_(documents),
      prompter_(prompter),
      options_(options),
      // The writer's thread ends inside the writer's destructor, before this
      // object is gone; a message it posted and nobody took goes with the object.
      writer_(folder, options.syncDelay,
              {[this](const std::string& why) {
                   QMetaObject::invokeMethod(
                       this, [this, why] { reportFailure(why); }, Qt::QueuedConnection);
               },
               // The journal that wants a base finds out at its next step.
               [this](RecoveryWriter::RecordId) {
                   QMetaObject::invokeMethod(
                       this,
                       [this] {
                           for (auto& [document, rec] : recordings_) rec->poke();
                       },
                       Qt::QueuedConnection);
               }}) {
    connect(&documents_, &documents::Documents::added, this, &RecoveryKeeper::attach);
    connect(&documents_, &documents::Documents::loaded, this, &RecoveryKeeper::fileMatchesText);
    for (documents::Document* d : documents_.all()) attach(*d);
}

RecoveryKeeper::~RecoveryKeeper() {
    // Every record goes with its document; the writer finishes before it ends.
    recordings_.clear();
}

EditorRecording* RecoveryKeeper::recordingOf(const documents::Document& document) const {
    const auto it = recordings_.find(&document);
    return it == recordings_.end() ? nullptr : it->second.get();
}

void RecoveryKeeper::attach(documents::Document& document) {
    const documents::Document* d = &document;
    recordings_[d] = std::make_unique<EditorRecording>(
        writer_, document, [d] { return infoOf(*d); }, options_.fileBaseFrom);
    // The record says what is being saved before the file is replaced.
    connect(&document, &documents::Document::aboutToSave, this, [this, d] {
        if (EditorRecording* rec = recordingOf(*d)) rec->journal().aboutToSave(infoOf(*d));
    });
    connect(&document, &documents::Document::saved, this, [this, d] { fileMatchesText(*d); });
    connect(&document, &documents::Document::closing, this, [this, d] { detach(*d); });
}

void RecoveryKeeper::detach(const documents::Document& document) { recordings_.erase(&document); }

void RecoveryKeeper::fileMatchesText(const documents::Document& document) {
    if (EditorRecording* rec = recordingOf(document)) {
        const RecordInfo info = infoOf(document);
        rec->journal().markSaved(info, true, identityOfFile(info.fileName));
    }
}

// The writer tells each failure episode once.
void RecoveryKeeper::reportFailure(const std::string& why) {
    prompter_.message("Orvel3 Error", "Unsaved changes cannot be kept for recovery\n" + why,
                      framework::MessageIcon::Error, framework::MessageButtons::Ok);
}

void RecoveryKeeper::offerLeftRecords() {
    OrphanRecords found(writer_.folder());
    if (const std::size_t moved = found.movedCount(); moved > 0)
        prompter_.message("Orvel3 Error", damagedRecordsText(moved, found.damagedFolder()),
                          framework::MessageIcon::Error, framework::MessageButtons::Ok);
    if (found.records().empty()) return;
    const framework::Answer a =
        prompter_.message(questionTitle, recoveryQuestion(found.records()), framework::MessageIcon::Question,
                          framework::MessageButtons::YesNoCancel);
    if (a == framework::Answer::Cancel) {
        found.keepAll();
        return;
    }
    if (a == framework::Answer::Yes) {
        std::map<std::string, bool> usedWindows;
        for (const FoundRecord& r : found.records()) recover(r, usedWindows);
        // The old records go only once the texts are in records of their own.
        for (auto& [document, rec] : recordings_) rec->settle();
        writer_.flush();
    }
    found.discardAll();
}

void RecoveryKeeper::recover(const FoundRecord& found, std::map<std::string, bool>& usedWindows) {
    const RecoveredText& content = found.content;
    const documents::DocumentKind kind =
        content.info.kind == 1 ? documents::DocumentKind::Html : documents::DocumentKind::Text;
    // A file opened unchanged (named on the command line) takes its text as one
    // Undo step: Undo shows the file as it was saved.
    if (found.file == FileState::Unchanged && !usedWindows[content.info.fileName]) {
        for (documents::Document* d : documents_.all()) {
            if (d->fileName() != content.info.fileName || d->isModified()) continue;
            usedWindows[content.info.fileName] = true;
            d->replaceKeepingCaret(0, d->length(), content.text);
            d->setKind(kind);
            return;
        }
    }
    documents::Document& d = documents_.newDocument();
    // A text whose file changed since must not be saved over the new file
    // unasked: it comes back untitled.
    if (found.file != FileState::Changed) {
        d.setFileName(content.info.fileName);
        d.setNeedsName(content.info.needsName);
    }
    d.setKind(kind);
    if (EditorRecording* rec = recordingOf(d)) {
        const bool madeOnFile = found.file == FileState::Unchanged;
        rec->journal().markSaved(infoOf(d), madeOnFile,
                                 madeOnFile ? identityOfFile(content.info.fileName) : std::nullopt);
    }
    d.fillAsUnsaved(content.text);
}

std::unique_ptr<RecoveryKeeper> installRecovery(documents::Documents& documents, framework::Prompter& prompter,
                                                const std::string& folder, RecoveryOptions options) {
    if (folder.empty()) return nullptr;
    return std::make_unique<RecoveryKeeper>(documents, prompter, folder, options);
}

}  // namespace recovery
