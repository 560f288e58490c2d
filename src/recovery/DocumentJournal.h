// SPDX-License-Identifier: GPL-3.0-or-later
// Follows one document's edits and keeps its recovery record: a base copy taken in bounded steps, then a journal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "recovery/RecordFormat.h"
#include "recovery/RecoveryFolder.h"
#include "recovery/RecoveryWriter.h"

namespace recovery {

// Read access to the document's text as it stands.
class TextSource {
public:
    virtual std::uint64_t length() const = 0;
    // The bytes [position, position + length). A range that crosses gap() may
    // make the store move text; ranges on one side of it never do.
    virtual std::string_view range(std::uint64_t position, std::uint64_t length) const = 0;
    // Where the store is split (an editing control's gap); the end when it is not.
    virtual std::uint64_t gap() const { return length(); }

protected:
    ~TextSource() = default;
};

// The editor tells it of every change before the change happens (position and
// length, as the editing control's "before insert" and "before delete"
// notifications do) and calls step() soon after; nothing heavy runs inside the
// notifications. The first change after a save point starts a record. When the
// text is still its file's (and at least `fileBaseFrom` bytes long), the
// record's base is the file itself, which the writer clones, links or copies
// beside the record, and every edit is a journal entry from the first on.
// Otherwise the text is copied in steps of at most `stepBytes`, edits made
// meanwhile are applied to the part already copied, and once the copy is whole
// it goes to the writer as the base; later edits become journal entries. When
// the journal has grown past the text's size (and a few MiB), or the writer
// asks for one (its base could not be used, or writing failed), a fresh base is
// copied the same way.
class DocumentJournal {
public:
    static constexpr std::uint64_t defaultStepBytes = std::uint64_t{4} << 20;
    // A text that one step copies whole is copied: its file is left alone.
    static constexpr std::uint64_t defaultFileBaseFrom = defaultStepBytes;
    // The saving entry carries the saved text's digest up to this size (a few
    // milliseconds of reading).
    static constexpr std::uint64_t savingDigestUpTo = std::uint64_t{64} << 20;
    // A fresh base the writer asks for is copied at the next change, for a
    // text of this size or more only once this long after the last one.
    static constexpr std::uint64_t retryPauseFrom = std::uint64_t{64} << 20;
    static constexpr std::int64_t retryPauseMs = 5000;

    DocumentJournal(RecoveryWriter& writer, const TextSource& text, RecordInfo info,
                    std::uint64_t stepBytes = defaultStepBytes, std::uint64_t fileBaseFrom = defaultFileBaseFrom);
    // The document is gone: so is its record.
    ~DocumentJournal();
    DocumentJournal(const DocumentJournal&) = delete;
    DocumentJournal& operator=(const DocumentJournal&) = delete;

    // The text now equals its file (just loaded or saved: madeOnFile, and
    // `file` is the file's identity then), or is a new document's: the record goes.
    void markSaved(const RecordInfo& info, bool madeOnFile, std::optional<FileIdentity> file);
    // The text is back at its save point (Undo), or its changes were declined:
    // the record goes, and the text stays made on the same file.
    void markUnchanged();
    // Name or kind changed.
    void setInfo(const RecordInfo& info);
    // The text is about to be written to info.fileName: every entry (and,
    // for a text up to savingDigestUpTo, the digest of what is saved) is on
    // disk when this returns, so a program that ends after the file is
    // replaced leaves a record that shows the text was saved.
    void aboutToSave(const RecordInfo& info);

    void beforeInsert(std::uint64_t position, std::uint64_t length);
    void beforeDelete(std::uint64_t position, std::uint64_t length);

    // Reads what was inserted last, copies at most stepBytes of a base copy
    // and hands the journal to the writer. True while work remains (call again
    // soon).
    bool step();
    bool hasWork() const { return pending_.has_value() || copying() || !entries_.empty(); }
    // The writer's record of the unsaved text; 0 before the first change.
    RecoveryWriter::RecordId recordId() const { return state_ == State::Saved ? 0 : id_; }

private:
    enum class State { Saved, Copying, Journaling };

    bool copying() const { return state_ == State::Copying || copyingAgain_; }
    // A change is about to be made: the record starts if there is none, and the
    // last insertion is read while its bytes are still in place.
    void beginChange();
    void startRecord();
    void startCopy();
    // The writer asked for a fresh base: one is copied, unless one is on its way.
    void takeBaseWanted();
    void finishCopy();
    void flushPending();
    void applyToCopy(bool insert, std::uint64_t position, std::string_view bytes, std::uint64_t length);
    void dropRecord();

    RecoveryWriter& writer_;
    const TextSource& text_;
    RecordInfo info_;
    std::uint64_t stepBytes_;
    std::uint64_t fileBaseFrom_;
    bool madeOnFile_ = false;
    std::optional<FileIdentity> file_;

    State state_ = State::Saved;
    RecoveryWriter::RecordId id_ = 0;
    std::int64_t lastChangeMs_ = 0;
    // An insertion announced but not yet read: its bytes are in the text from
    // the moment the control has made it until the next change.
    struct Pending {
        std::uint64_t position;
        std::uint64_t length;
        std::int64_t timeMs;
    };
    std::optional<Pending> pending_;
    // The base copy being made: copy_ equals the text's first copy_.size() bytes.
    std::string copy_;
    bool copyingAgain_ = false;         // a fresh base while the journal goes on
    std::int64_t lastFreshBaseMs_ = 0;  // when the writer's last wish for one was taken
    std::string entries_;               // journal entries not yet handed to the writer
    std::uint64_t journalBytes_ = 0;    // in the record since its base
};

std::int64_t wallClockMs();

}  // namespace recovery
