// SPDX-License-Identifier: GPL-3.0-or-later
// Wiring recovery records into the document owner, and giving texts back at start.
#include "recovery/Recovery.h"

#include "documents/DocumentManager.h"
#include "editor/Editor.h"
#include "framework/AppContext.h"
#include "framework/Prompter.h"
#include "recovery/OrphanRecords.h"
#include "recovery/RecoveryQuestion.h"

namespace recovery {

namespace {

// The recovered text becomes the document's, as one Undo step: Undo shows the
// file as it was saved.
void replaceAsOneStep(EditorControl& ed, const std::string& text) {
    ed.send(QsciScintillaBase::SCI_BEGINUNDOACTION);
    ed.send(QsciScintillaBase::SCI_SETTARGETSTART, 0);
    ed.send(QsciScintillaBase::SCI_SETTARGETEND, static_cast<unsigned long>(ed.send(QsciScintillaBase::SCI_GETLENGTH)));
    ed.sendPointer(QsciScintillaBase::SCI_REPLACETARGET, text.size(), text.data());
    ed.send(QsciScintillaBase::SCI_ENDUNDOACTION);
}

// Fills a new, empty window. The text is not an undoable step (Undo would
// empty the window), and the window counts as modified until it is saved: the
// save point is moved to a state Undo cannot reach any more (a step made after
// undoing past the save point drops it) and the one step left changes nothing.
void fillAsUnsaved(EditorControl& ed, const std::string& text) {
    ed.send(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0);
    ed.send(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(text.size() + 1));
    ed.sendPointer(QsciScintillaBase::SCI_APPENDTEXT, text.size(), text.data());
    ed.send(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1);
    ed.send(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    ed.sendPointer(QsciScintillaBase::SCI_INSERTTEXT, 0, " ");
    ed.send(QsciScintillaBase::SCI_SETSAVEPOINT);
    ed.send(QsciScintillaBase::SCI_UNDO);
    ed.send(QsciScintillaBase::SCI_BEGINUNDOACTION);
    ed.sendPointer(QsciScintillaBase::SCI_INSERTTEXT, 0, " ");
    ed.send(QsciScintillaBase::SCI_DELETERANGE, 0, 1);
    ed.send(QsciScintillaBase::SCI_ENDUNDOACTION);
    ed.send(QsciScintillaBase::SCI_GOTOPOS, 0);
}

}  // namespace

std::int32_t kindNumber(const DocumentRecord& record) { return record.kind == DocumentKind::Html ? 1 : 0; }

RecoveryKeeper::RecoveryKeeper(AppContext& ctx, DocumentManager& documents, const std::string& folder)
    : ctx_(ctx),
      documents_(documents),
      // The writer's thread ends inside the writer's destructor, before this
      // object is gone; a message it posted and nobody took goes with the object.
      writer_(folder, std::chrono::milliseconds(250), [this](const std::string& why) {
          QMetaObject::invokeMethod(
              this, [this, why] { reportFailure(why); }, Qt::QueuedConnection);
      }) {
    connect(&documents_, &DocumentManager::editorCreated, this, &RecoveryKeeper::attach);
    connect(&documents_, &DocumentManager::windowClosing, this, &RecoveryKeeper::detach);
    connect(&documents_, &DocumentManager::documentLoaded, this, &RecoveryKeeper::fileMatchesText);
    connect(&documents_, &DocumentManager::documentSaved, this, &RecoveryKeeper::fileMatchesText);
}

RecoveryKeeper::~RecoveryKeeper() {
    // Every record goes with its document; the writer finishes before it ends.
    recordings_.clear();
}

EditorRecording* RecoveryKeeper::recordingOf(int window) const {
    const auto it = recordings_.find(window);
    return it == recordings_.end() ? nullptr : it->second.get();
}

RecordInfo RecoveryKeeper::infoOf(int window) const {
    const DocumentRecord* r = documents_.find(window);
    return r ? RecordInfo{r->fileName, kindNumber(*r), r->needsName != 0} : RecordInfo{};
}

void RecoveryKeeper::attach(int window) {
    const DocumentRecord* r = documents_.find(window);
    EditorControl* ed = r ? documents_.editorOf(*r) : nullptr;
    if (!ed) return;
    recordings_[window] = std::make_unique<EditorRecording>(writer_, *ed, [this, window] { return infoOf(window); });
    // A control that goes without its window closing (a file that failed to load).
    connect(ed, &QObject::destroyed, this, [this, window] { detach(window); });
}

void RecoveryKeeper::detach(int window) { recordings_.erase(window); }

void RecoveryKeeper::fileMatchesText(int window) {
    if (EditorRecording* rec = recordingOf(window)) {
        const RecordInfo info = infoOf(window);
        rec->journal().markSaved(info, true, identityOfFile(info.fileName));
    }
}

void RecoveryKeeper::reportFailure(const std::string& why) {
    if (failureShown_) return;
    failureShown_ = true;
    ctx_.prompter->message("Orvel3 Error", "Unsaved changes cannot be kept for recovery\n" + why, MessageIcon::Error,
                           MessageButtons::Ok);
}

void RecoveryKeeper::offerLeftRecords() {
    OrphanRecords found(writer_.folder());
    if (found.records().empty()) return;
    const Answer a = ctx_.prompter->message(questionTitle, recoveryQuestion(found.records()), MessageIcon::Question,
                                            MessageButtons::YesNoCancel);
    if (a == Answer::Cancel) {
        found.keepAll();
        return;
    }
    if (a == Answer::Yes) {
        std::map<std::string, bool> usedWindows;
        for (const FoundRecord& r : found.records()) recover(r, usedWindows);
        // The old records go only once the texts are in records of their own.
        for (auto& [window, rec] : recordings_) rec->settle();
        writer_.flush();
    }
    found.discardAll();
}

void RecoveryKeeper::recover(const FoundRecord& found, std::map<std::string, bool>& usedWindows) {
    const RecoveredText& content = found.content;
    const DocumentKind kind = content.info.kind == 1 ? DocumentKind::Html : DocumentKind::Text;
    // A file opened unchanged (named on the command line) takes its text as one Undo step.
    if (found.file == FileState::Unchanged && !usedWindows[content.info.fileName]) {
        for (std::size_t i = 0; i < documents_.size(); ++i) {
            DocumentRecord& r = documents_.at(i);
            EditorControl* ed = r.kind == DocumentKind::Preview ? nullptr : documents_.editorOf(r);
            if (!ed || r.fileName != content.info.fileName || documents_.isModified(r)) continue;
            usedWindows[content.info.fileName] = true;
            replaceAsOneStep(*ed, content.text);
            documents_.setKind(r, kind);
            return;
        }
    }
    documents_.newDocument();
    DocumentRecord& r = documents_.at(documents_.size() - 1);
    // A text whose file changed since must not be saved over the new file
    // unasked: it comes back untitled.
    if (found.file != FileState::Changed) {
        documents_.rename(r, content.info.fileName);
        r.needsName = content.info.needsName ? 1 : 0;
    }
    documents_.setKind(r, kind);
    EditorControl* ed = documents_.editorOf(r);
    if (!ed) return;
    if (EditorRecording* rec = recordingOf(r.window)) {
        const bool madeOnFile = found.file == FileState::Unchanged;
        rec->journal().markSaved(infoOf(r.window), madeOnFile,
                                 madeOnFile ? identityOfFile(content.info.fileName) : std::nullopt);
    }
    fillAsUnsaved(*ed, content.text);
}

std::unique_ptr<RecoveryKeeper> installRecovery(AppContext& ctx, DocumentManager& documents) {
    if (ctx.recoveryFolder.empty()) return nullptr;
    return std::make_unique<RecoveryKeeper>(ctx, documents, ctx.recoveryFolder);
}

}  // namespace recovery
