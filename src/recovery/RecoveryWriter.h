// SPDX-License-Identifier: GPL-3.0-or-later
// Writes recovery records on a background thread, so that no keystroke waits for the disk.
#pragma once

#include <sys/stat.h>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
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
//
// A record that fails (a full disk, a folder that cannot be used) stops being
// written; its document is asked for a fresh base at its next change
// (takeBaseWanted), which writes the record anew. Failures come in episodes:
// the first failure after recording worked (or the first of all) is told,
// those after it are not, until every record is written again.
class RecoveryWriter {
public:
    using RecordId = std::uint64_t;

    // How a record's base was made.
    enum class BaseWay {
        None,      // not yet (or it failed)
        Inline,    // a copy of the text, handed over by the document
        Clone,     // the document's file cloned into the folder
        Link,      // the document's file linked into the folder
        FileCopy,  // the document's file copied into the folder on the thread
    };

    struct Reports {
        // A failure episode began; on the writer's thread.
        std::function<void(const std::string& why)> failed;
        // The record has no base it can use: its file could not be taken as
        // the base, or another program wrote into the file its base shares.
        // The document should hand over its text soon (takeBaseWanted then
        // says so); on the writer's thread.
        std::function<void(RecordId)> baseWanted;
    };

    // syncDelay: how long the thread gathers changes before it writes them.
    explicit RecoveryWriter(std::string folder, std::chrono::milliseconds syncDelay = std::chrono::milliseconds(250),
                            Reports reports = {});
    // Finishes the queued work; records still open stay on disk, unlocked.
    // Records whose base was still being copied are not written.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // A record for a document that has just left its saved state. When its
    // text was loaded from or saved to fileName (madeOnFile) and the file had
    // the identity `file` then, the file is read on the thread for its digest;
    // a file that no longer has that identity leaves the digest unknown.
    RecordId begin(const std::string& fileName, bool madeOnFile, std::optional<FileIdentity> file);
    // A record whose base is the document's file, for a text that was loaded
    // from or saved to info.fileName when the file had the identity `file`
    // and has not changed since. On the thread, a file that still has that
    // identity is cloned into the folder; where it cannot be, it is linked
    // there when it is on the folder's file system and a save replaces it by
    // a new file (it has no other name of the user's, and its owner and
    // folder allow that), so the link keeps the old bytes; otherwise it is
    // copied there in steps between the other work. Journal entries appended
    // meanwhile wait for the base. When none of that works, baseWanted tells.
    RecordId beginOnFile(const RecordInfo& info, std::int64_t timeMs, const FileIdentity& file);
    // Writes the record file anew with this base copy of the text (replacing
    // the record's earlier base and journal, if any).
    void setBase(RecordId id, const RecordInfo& info, std::int64_t lastChangeMs, std::string base);
    // Appends encoded journal entries to the record written by setBase.
    void append(RecordId id, std::string entries);
    // Deletes the record file.
    void remove(RecordId id);

    // True, once, when the record needs a fresh base from its document
    // (setBase): it failed, or its base cannot be used.
    bool takeBaseWanted(RecordId id);
    // How the record's base was made, as far as the thread has come.
    BaseWay baseWay(RecordId id) const;

    // Waits until everything queued so far is written and synced, bases being
    // copied included.
    void flush();
    // The first failure (folder unusable, disk full, ...) not taken yet.
    std::optional<std::string> takeFailure();
    const std::string& folder() const { return folder_; }
    // Bytes written to record files so far.
    std::uint64_t bytesWritten() const;

private:
    struct Op {
        enum Kind { Begin, BeginOnFile, Base, Append, Remove } kind = Begin;
        RecordId id = 0;
        std::string fileName;
        bool madeOnFile = false;
        std::optional<FileIdentity> file;
        RecordInfo info;
        std::int64_t lastChangeMs = 0;
        std::string bytes;
    };
    // A base being copied from the document's file, a step at a time.
    struct Copying {
        UniqueFd from;
        std::uint64_t done = 0;
        FileIdentity file;
        RecordHeader header;
        bool plainCopy = false;  // copy_file_range is not to be had here
    };
    struct Live {
        RecordId id = 0;
        FileBasis basis;
        UniqueFd fd;
        std::string name;  // empty until the file exists
        bool failed = false;
        bool dirty = false;  // written since the last sync
        // A base in a file of its own beside the record.
        std::string baseName;  // empty when there is none
        UniqueFd baseFd;       // open on the base (for a link, the document's file itself)
        BaseIdentity baseIdentity;
        bool baseShared = false;  // a link: other programs may write into it
        std::unique_ptr<Copying> copying;
        UniqueFd part;            // the record being made while its base is
        std::string pendingName;  // made, and the name it will have
        std::string held;         // journal entries waiting for the record file
    };

    void enqueue(Op op);
    void run();
    void process(Op& op);
    void beginOnFile(Live& live, const Op& op);
    bool makeBase(Live& live, const Op& op, int from, const struct stat& st);
    void copyStep(Live& live);
    void finishOnFile(Live& live, const RecordHeader& header);
    void writeBase(Live& live, const Op& op);
    void dropSeparateBase(Live& live);
    void checkSharedBases();
    bool openFolder();
    bool openPart(Live& live, std::string& name, UniqueFd& fd);
    void fail(Live* live, const std::string& why);
    void wantBase(Live& live, bool tell);
    void setWay(RecordId id, BaseWay way);

    std::string folder_;
    std::chrono::milliseconds syncDelay_;
    Reports reports_;
    UniqueFd dir_;
    std::string lastFolderError_;    // why the folder could not be opened
    std::map<RecordId, Live> live_;  // used by the thread only
    bool namesChanged_ = false;
    bool healthy_ = true;        // no failure since recording last worked (thread only)
    bool wroteInBatch_ = false;  // thread only
    RecordId nextId_ = 1;        // used by the caller's thread only

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Op> queue_;
    std::chrono::steady_clock::time_point firstQueued_;
    std::uint64_t flushAsked_ = 0;
    std::uint64_t flushDone_ = 0;
    bool stop_ = false;
    bool copyPending_ = false;
    std::optional<std::string> failure_;
    std::uint64_t bytesWritten_ = 0;
    std::set<RecordId> baseWanted_;
    std::map<RecordId, BaseWay> ways_;
    std::thread thread_;
};

}  // namespace recovery
