// SPDX-License-Identifier: GPL-3.0-or-later
// A document's recovery record as its edits arrive: base copy in steps, then journal entries.
#include "recovery/DocumentJournal.h"

#include <algorithm>
#include <chrono>

namespace recovery {

std::int64_t wallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

DocumentJournal::DocumentJournal(RecoveryWriter& writer, const TextSource& text, RecordInfo info,
                                 std::uint64_t stepBytes, std::uint64_t fileBaseFrom)
    : writer_(writer),
      text_(text),
      info_(std::move(info)),
      stepBytes_(std::max<std::uint64_t>(stepBytes, 1)),
      fileBaseFrom_(fileBaseFrom) {}

DocumentJournal::~DocumentJournal() { dropRecord(); }

void DocumentJournal::markSaved(const RecordInfo& info, bool madeOnFile, std::optional<FileIdentity> file) {
    dropRecord();
    info_ = info;
    madeOnFile_ = madeOnFile;
    file_ = file;
}

void DocumentJournal::markUnchanged() { dropRecord(); }

void DocumentJournal::setInfo(const RecordInfo& info) {
    if (info == info_) return;
    info_ = info;
    // While the first copy is made, the base carries the new name.
    if (state_ == State::Journaling) {
        flushPending();
        appendInfo(entries_, wallClockMs(), info_);
    }
}

void DocumentJournal::aboutToSave(const RecordInfo& info) {
    if (state_ != State::Saved) {
        flushPending();
        setInfo(info);
    }
    // Before the first base is whole nothing of this record is on disk to
    // mark. With every entry on disk the record's text is the saved text: the
    // next start compares it with the file the mark names. The digest of the
    // saved bytes says the same for a record whose base can no longer be
    // read; it is left out where reading the whole text would slow the save.
    if (state_ == State::Journaling) {
        std::optional<Digest> digest;
        if (const std::uint64_t length = text_.length(); length <= savingDigestUpTo) {
            DigestBuilder b;
            const std::uint64_t gap = std::min(text_.gap(), length);
            b.add(text_.range(0, gap));
            b.add(text_.range(gap, length - gap));
            digest = b.finish();
        }
        appendSaving(entries_, wallClockMs(), info.fileName, digest);
        journalBytes_ += entries_.size();
        writer_.append(id_, std::move(entries_));
        entries_.clear();
    }
    // Also the removal of the record an earlier save ended: left queued, it
    // would outlive this save with the older text.
    writer_.flush();
}

void DocumentJournal::takeBaseWanted() {
    if (state_ != State::Journaling || copyingAgain_) return;
    // A large text is copied again at most every few seconds while the disk
    // keeps refusing it.
    const std::int64_t now = wallClockMs();
    if (text_.length() >= retryPauseFrom && now - lastFreshBaseMs_ < retryPauseMs) return;
    if (!writer_.takeBaseWanted(id_)) return;
    lastFreshBaseMs_ = now;
    startCopy();
}

void DocumentJournal::beginChange() {
    if (state_ == State::Saved)
        startRecord();
    else
        takeBaseWanted();
    flushPending();
    lastChangeMs_ = wallClockMs();
}

void DocumentJournal::beforeInsert(std::uint64_t position, std::uint64_t length) {
    if (length == 0) return;
    beginChange();
    pending_ = Pending{position, length, lastChangeMs_};
}

void DocumentJournal::beforeDelete(std::uint64_t position, std::uint64_t length) {
    if (length == 0) return;
    beginChange();
    if (state_ == State::Journaling) appendDelete(entries_, lastChangeMs_, position, length);
    if (copying()) applyToCopy(false, position, {}, length);
}

void DocumentJournal::flushPending() {
    if (!pending_) return;
    const Pending p = *pending_;
    pending_.reset();
    const std::string_view bytes = text_.range(p.position, p.length);
    if (state_ == State::Journaling) appendInsert(entries_, p.timeMs, p.position, bytes);
    if (copying()) applyToCopy(true, p.position, bytes, p.length);
}

// Keeps copy_ equal to the start of the text: an edit inside the part already
// copied is made on the copy too; one beyond it will be copied later.
void DocumentJournal::applyToCopy(bool insert, std::uint64_t position, std::string_view bytes, std::uint64_t length) {
    if (position >= copy_.size()) return;
    if (insert)
        copy_.insert(position, bytes);
    else
        copy_.erase(position, std::min<std::uint64_t>(length, copy_.size() - position));
}

bool DocumentJournal::step() {
    flushPending();
    takeBaseWanted();
    if (copying()) {
        std::uint64_t budget = stepBytes_;
        const std::uint64_t end = text_.length();
        while (budget > 0 && copy_.size() < end) {
            const std::uint64_t at = copy_.size();
            const std::uint64_t gap = text_.gap();
            const std::uint64_t limit = at < gap ? gap : end;
            const std::uint64_t n = std::min(budget, limit - at);
            copy_.append(text_.range(at, n));
            budget -= n;
        }
        if (copy_.size() == end) finishCopy();
    }
    if (state_ == State::Journaling && !entries_.empty()) {
        journalBytes_ += entries_.size();
        writer_.append(id_, std::move(entries_));
        entries_.clear();
    }
    // A long session's journal would make recovery slow: start again from a
    // fresh copy once it outgrows the text.
    if (state_ == State::Journaling && !copyingAgain_ && journalBytes_ > text_.length() + (std::uint64_t{4} << 20))
        startCopy();
    return hasWork();
}

void DocumentJournal::startRecord() {
    journalBytes_ = 0;
    entries_.clear();
    // The text is its file's bytes: they are the base, and nothing is copied.
    if (madeOnFile_ && file_ && file_->size == text_.length() && text_.length() >= fileBaseFrom_) {
        id_ = writer_.beginOnFile(info_, wallClockMs(), *file_);
        state_ = State::Journaling;
        return;
    }
    id_ = writer_.begin(info_.fileName, madeOnFile_, file_);
    state_ = State::Copying;
    startCopy();
}

void DocumentJournal::startCopy() {
    if (state_ == State::Journaling) copyingAgain_ = true;
    copy_.clear();
    const std::uint64_t n = text_.length();
    copy_.reserve(n + n / 8 + 4096);
}

void DocumentJournal::finishCopy() {
    writer_.setBase(id_, info_, lastChangeMs_, std::move(copy_));
    copy_ = std::string();
    state_ = State::Journaling;
    copyingAgain_ = false;
    // Entries made while the copy was taken are in the copy already; those
    // handed over before reach the old base, which the new one then replaces.
    entries_.clear();
    journalBytes_ = 0;
}

void DocumentJournal::dropRecord() {
    if (state_ != State::Saved) writer_.remove(id_);
    state_ = State::Saved;
    pending_.reset();
    copy_ = std::string();
    copyingAgain_ = false;
    entries_.clear();
    journalBytes_ = 0;
}

}  // namespace recovery
