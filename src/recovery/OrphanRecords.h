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
};

// Reads the folder once. A record that another running program holds (its lock
// is taken) is neither read nor touched. Every other record is locked, read
// back and kept locked until it is discarded or this object goes, so that a
// program starting meanwhile does not offer it too. A record whose text equals
// its file on disk holds nothing unsaved (the program ended between a save and
// the record's removal) and is deleted at once. Unreadable records are listed
// and left where they are; no document file is ever written.
class OrphanRecords {
public:
    explicit OrphanRecords(const std::string& folder);
    ~OrphanRecords() = default;

    // Oldest change first.
    const std::vector<FoundRecord>& records() const { return records_; }
    const std::vector<UnreadableRecord>& unreadable() const { return unreadable_; }

    // Deletes the record file of records()[i] (its text was given back or declined).
    void discard(std::size_t i);
    void discardAll();
    // Leaves every remaining record for the next start.
    void keepAll();

private:
    void consider(const std::string& name);
    void tidyLeftover(const std::string& name);

    UniqueFd dir_;
    std::vector<FoundRecord> records_;
    std::vector<UniqueFd> locks_;  // one per record, same order
    std::vector<UnreadableRecord> unreadable_;
};

// Reads a whole regular file through its descriptor into out; false when it
// is larger than `limit` or cannot be read.
bool readWhole(int fd, std::uint64_t limit, std::string& out);

}  // namespace recovery
