// SPDX-License-Identifier: GPL-3.0-or-later
// Writes recovery records on a background thread, so that no keystroke waits for the disk.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "recovery/RecordFormat.h"
#include "recovery/RecoveryFolder.h"

namespace recovery {

// Every call only queues work and returns at once. The thread gathers what
// arrives within syncDelay of the first queued change, writes it and syncs it
// to disk, so a change reaches the disk within syncDelay plus the time of the
// write. Each record file stays open and locked (flock) while its document has
// unsaved changes, which tells other running copies to leave it alone. The
// thread starts with the first queued work.
class RecoveryWriter {
public:
    using RecordId = std::uint64_t;

    // syncDelay: how long the thread gathers changes before it writes them.
    // onFailure is told of each failure as it happens, on the writer's thread.
    explicit RecoveryWriter(std::string folder, std::chrono::milliseconds syncDelay = std::chrono::milliseconds(250),
                            std::function<void(const std::string& why)> onFailure = {});
    // Finishes the queued work; records still open stay on disk, unlocked.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // A record for a document that has just left its saved state. When its
    // text was loaded from or saved to fileName (madeOnFile) and the file had
    // the identity `file` then, the file is read on the thread for its digest;
    // a file that no longer has that identity leaves the digest unknown.
    RecordId begin(const std::string& fileName, bool madeOnFile, std::optional<FileIdentity> file);
    // Writes the record file anew with this base copy of the text (replacing
    // the record's earlier base and journal, if any).
    void setBase(RecordId id, const RecordInfo& info, std::int64_t lastChangeMs, std::string base);
    // Appends encoded journal entries to the record written by setBase.
    void append(RecordId id, std::string entries);
    // Deletes the record file.
    void remove(RecordId id);

    // Waits until everything queued so far is written and synced.
    void flush();
    // The first failure (folder unusable, disk full, ...) not taken yet.
    std::optional<std::string> takeFailure();
    const std::string& folder() const { return folder_; }
    // Bytes written to record files so far.
    std::uint64_t bytesWritten() const;

private:
    struct Op {
        enum Kind { Begin, Base, Append, Remove } kind = Begin;
        RecordId id = 0;
        std::string fileName;
        bool madeOnFile = false;
        std::optional<FileIdentity> file;
        RecordInfo info;
        std::int64_t lastChangeMs = 0;
        std::string bytes;
    };
    struct Live {
        FileBasis basis;
        UniqueFd fd;
        std::string name;  // empty until the file exists
        bool failed = false;
        bool dirty = false;  // written since the last sync
    };

    void enqueue(Op op);
    void run();
    void process(Op& op);
    void writeBase(Live& live, const Op& op);
    bool openFolder();
    void fail(Live* live, const std::string& why);

    std::string folder_;
    std::chrono::milliseconds syncDelay_;
    std::function<void(const std::string&)> onFailure_;
    UniqueFd dir_;
    std::map<RecordId, Live> live_;  // used by the thread only
    bool namesChanged_ = false;
    RecordId nextId_ = 1;  // used by the caller's thread only

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Op> queue_;
    std::chrono::steady_clock::time_point firstQueued_;
    std::uint64_t flushAsked_ = 0;
    std::uint64_t flushDone_ = 0;
    bool stop_ = false;
    std::optional<std::string> failure_;
    bool failureTaken_ = false;
    std::uint64_t bytesWritten_ = 0;
    std::thread thread_;
};

}  // namespace recovery
