// SPDX-License-Identifier: GPL-3.0-or-later
// What was published from a site folder to an account: the record kept in the
// program's state folder, its text form, and the journal that keeps it up to
// date after every file.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "common/FileLock.h"
#include "ftp/RemoteSession.h"

namespace site {

// A file as it was last uploaded.
struct PublishedFile {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // the local file's modification time, in nanoseconds since 1970
    std::string sha256;           // of its bytes, 64 lower-case hexadecimal digits
    ftp::FileFacts remote;        // what the server reported of it after the upload
    bool timeSet = false;         // the server took the local modification time
    bool operator==(const PublishedFile&) const = default;
};

// An upload that began and is not known to have ended: the file's state as it
// was sent, and the name of the partial file it went to on the server (which
// a killed program leaves behind there).
struct StartedUpload {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::string sha256;
    std::string partial;
    bool operator==(const StartedUpload&) const = default;
};

struct PublishRecord {
    std::string server;         // the account and its server, as ftp::serverKeyOf names them
    std::string siteFolder;     // the site folder's real path
    std::string remoteFolder;   // the server's folder the site goes to ("/public_html"); empty before the first publish
    bool timesRefused = false;  // the server did not take modification times the last time it was asked
    // By path below the site folder, "/" between names.
    std::map<std::string, PublishedFile> files;
    std::map<std::string, StartedUpload> started;
    bool operator==(const PublishRecord&) const = default;
};

// The record's text: a first line naming the form, then one line for each
// fact, fields separated by tabs, with "%", tabs, line ends and every other
// control byte percent-escaped.
std::string recordText(const PublishRecord& record);
// False (and out untouched) for a text that is not a record of this form.
bool parseRecord(std::string_view text, PublishRecord& out);

// Journal lines, one per change since the record was last written whole.
std::string startedLine(const std::string& path, const StartedUpload& upload);
std::string publishedLine(const std::string& path, const PublishedFile& file);
std::string goneLine(const std::string& path);
std::string timesLine(bool refused);
// Applies the journal's lines in order. A line that does not parse (a torn
// last line of a program that was killed while writing it) changes nothing.
void applyJournal(std::string_view text, PublishRecord& record);

// $XDG_STATE_HOME/orvel/publish, or ~/.local/state/orvel/publish when
// XDG_STATE_HOME is unset, empty or not an absolute path; empty without a home folder.
std::string publishRecordFolder(const char* xdgStateHome, const char* home);
std::string publishRecordFolder();  // from this process's environment

// The record of one account and site folder on disk, locked while the object
// lives, so that two programs never publish the same folder to the same
// account at once. The folder has mode 0700, the files 0600.
class PublishRecordStore {
public:
    PublishRecordStore(std::string folder, std::string server, std::string siteFolder);
    ~PublishRecordStore();
    PublishRecordStore(const PublishRecordStore&) = delete;
    PublishRecordStore& operator=(const PublishRecordStore&) = delete;

    enum class Opened { Ready, Busy, Unusable };
    // Makes the folder, takes the lock and reads the record and its journal.
    // Unusable: why() tells; Busy: another program holds the lock.
    Opened open();
    const std::string& why() const { return why_; }

    const PublishRecord& record() const { return record_; }
    // The server's folder the site goes to, as the login reports it. When it
    // differs from the record's, what was published went elsewhere: the
    // record starts afresh.
    void setRemoteFolder(const std::string& folder);
    // Each adds its change to the record and to the journal; false when the
    // journal could not be written (the change then lives in memory only).
    // What is written survives the program being killed at once; it is made
    // to survive the machine stopping a few times a second and by save().
    bool noteStarted(const std::string& path, const StartedUpload& upload);
    // A published file whose bytes are unchanged got another size or time.
    bool noteTouched(const std::string& path, std::uint64_t size, std::int64_t modifiedNs);
    bool notePublished(const std::string& path, const PublishedFile& file);
    bool noteGone(const std::string& path);
    bool noteTimes(bool refused);
    // Writes the whole record through the safe writer and empties the
    // journal, once the journal has grown long or the record is new; until
    // then the journal, synced to disk, is the record's tail.
    bool save();
    static constexpr std::uint64_t journalLimit = 64 * 1024;

    // The files, for tests: "<key>.record" and "<key>.journal" in the folder.
    std::string recordPath() const;
    std::string journalPath() const;

private:
    bool append(const std::string& line, bool sync);
    bool sync();

    std::string folder_;
    std::string key_;
    PublishRecord record_;
    std::unique_ptr<common::filelock::FileLock> lock_;
    int journal_ = -1;
    std::uint64_t journalBytes_ = 0;
    bool unsynced_ = false;
    std::chrono::steady_clock::time_point lastSync_;
    bool rewrite_ = false;
    std::string why_;
};

}  // namespace site
