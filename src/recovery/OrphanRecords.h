// SPDX-License-Identifier: GPL-3.0-or-later
// Finding, at start, the recovery records that no running program holds, and reading them back.
#pragma once

#include <string>
#include <vector>

#include "recovery/RecordFormat.h"
#include "recovery/RecoveryFolder.h"

namespace recovery {

// How the file a recovered text was made on compares with the file now.
enum class FileState {
    NoFile,     // the text never had a file (a new document)
    Unchanged,  // the file holds the bytes the unsaved text started from
    Changed,    // the file was changed since (or could not be read then or now)
    Missing,    // no file has that name any more
};

struct FoundRecord {
    std::string name;  // the record file's name in the folder
    RecoveredText content;
    FileState file = FileState::NoFile;
};

struct UnreadableRecord {
    std::string name;
    std::string reason;
    // Where it went in the damaged folder; empty when it could not be moved.
    std::string movedTo;
};

// Reads the folder once. A record that another running program holds (its lock
// is taken) is neither read nor touched. Every other record is locked, read
// back and kept locked until it is discarded or this object goes, so that a
// program starting meanwhile does not offer it too. A record whose text equals
// its file on disk holds nothing unsaved, nor does one whose last entry is a
// save of the bytes its file now holds (the program ended between a save and
// the record's removal): such records are deleted at once. Unreadable records
// (and whatever stands in a record's place: a link, a FIFO, a folder) are
// moved, with their separate bases, into the damaged folder beside the
// records, never following a link, so they are neither lost nor met again.
// Separate bases and half-written records left without a record are deleted
// once they are a minute old. No document file is ever written.
class OrphanRecords {
public:
    explicit OrphanRecords(const std::string& folder);
    ~OrphanRecords() = default;

    // Oldest change first.
    const std::vector<FoundRecord>& records() const { return records_; }
    const std::vector<UnreadableRecord>& unreadable() const { return unreadable_; }
    // The folder unreadable records are moved to.
    const std::string& damagedFolder() const { return damagedFolder_; }
    // How many of unreadable() were moved there.
    std::size_t movedCount() const;

    // Deletes the record file of records()[i] (its text was given back or declined).
    void discard(std::size_t i);
    void discardAll();
    // Leaves every remaining record for the next start.
    void keepAll();

private:
    void consider(const std::string& name);
    // Reads the record (and its separate base), decides how its file compares;
    // false when nothing is left to offer.
    bool readBack(const std::string& name, int fd, FoundRecord& found);
    void unreadable(const std::string& name, std::string reason);
    std::string moveToDamaged(const std::string& name);
    // Deletes the record file and its separate base, if any.
    void remove(const std::string& name);
    void tidyLeftover(const std::string& name);
    void tidyBase(const std::string& name);
    bool exists(const std::string& name) const;

    UniqueFd dir_;
    UniqueFd damaged_;
    std::string damagedFolder_;
    std::vector<FoundRecord> records_;
    std::vector<UniqueFd> locks_;  // one per record, same order
    std::vector<UnreadableRecord> unreadable_;
};

// Reads a whole regular file through its descriptor into out; false when it
// is larger than `limit` or cannot be read.
bool readWhole(int fd, std::uint64_t limit, std::string& out);

}  // namespace recovery
