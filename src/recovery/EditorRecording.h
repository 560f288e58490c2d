// SPDX-License-Identifier: GPL-3.0-or-later
// Follows one document's changes and keeps its recovery record up to date.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

#include "documents/Document.h"
#include "recovery/DocumentJournal.h"

namespace recovery {

// The document's text, read in place: ranges come without a copy, and its gap
// position keeps a copy from moving text in the control.
class DocumentText final : public TextSource {
public:
    explicit DocumentText(const documents::Document& document) : document_(document) {}
    std::uint64_t length() const override;
    std::string_view range(std::uint64_t position, std::uint64_t length) const override;
    std::uint64_t gap() const override;

private:
    const documents::Document& document_;
};

// Learns of every change before it is made (the document's aboutToInsert and
// aboutToDelete): the reports after the fact cost the control a count of every
// character before the change, which at the end of a large page costs far more
// than the key press itself. The journal's steps run from a zero-time timer
// after the reports, never inside them.
class EditorRecording : public QObject {
    Q_OBJECT
public:
    // currentInfo gives the document's name and kind as they are now; texts of
    // at least fileBaseFrom bytes that are still their file's have the file
    // as their record's base.
    EditorRecording(RecoveryWriter& writer, documents::Document& document, std::function<RecordInfo()> currentInfo,
                    std::uint64_t fileBaseFrom = DocumentJournal::defaultFileBaseFrom);
    ~EditorRecording() override;

    DocumentJournal& journal() { return journal_; }
    // Runs the journal's steps until nothing is left to do.
    void settle();
    // The journal's step runs soon, also without a change (the writer wants
    // a fresh base).
    void poke() { changeAhead(); }

private:
    void changeAhead();
    void step();

    documents::Document& document_;
    DocumentText text_;
    std::function<RecordInfo()> currentInfo_;
    DocumentJournal journal_;
    QTimer timer_;
};

}  // namespace recovery
