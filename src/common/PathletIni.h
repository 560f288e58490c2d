// SPDX-License-Identifier: GPL-3.0-or-later
// "Pathlet.ini", the file through which Orvel and Pathlet talk: its keys, values and file form.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/IniFile.h"

namespace common::pathletini {

inline constexpr const char* fileName = "Pathlet.ini";
// Each read-modify-write of the file holds an advisory lock on this file beside it.
inline constexpr const char* lockSuffix = ".lock";
// How long a rewrite waits for that lock before it goes ahead without it.
inline constexpr std::chrono::milliseconds lockWait{500};

// Keys; every key of the file stands at the top level, outside any group.
inline constexpr const char* helpFileKey = "HelpFile";
inline constexpr const char* titleKey = "Title";
inline constexpr const char* lastHelpKey = "LASTHELP";
inline constexpr const char* lastTimeKey = "LASTTIME";
inline constexpr const char* handleKey = "HANDLE";
inline constexpr const char* winXKey = "WinX";
inline constexpr const char* winYKey = "WinY";
inline constexpr const char* winWKey = "WinW";
inline constexpr const char* winHKey = "WinH";

// LASTTIME: the state of the exchange.
inline constexpr const char* requestMark = "50";    // editor: a topic waits in LASTHELP
inline constexpr const char* takenMark = "999";     // viewer: running, last request taken
inline constexpr const char* quitMark = "666";      // editor: it is ending, the viewer must quit
inline constexpr const char* endedMark = "000";     // viewer: it has ended
inline constexpr std::int32_t requestsBelow = 111;  // any LASTTIME below this is a request
inline constexpr std::int32_t quitValue = 666;

// Which version of the file a read saw: two reads with equal stamps saw the
// same bytes. Every write replaces the file or changes its modification time;
// a change of its mode alone keeps the version. A missing file has the stamp
// with exists false.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The keys of one "Pathlet.ini" held in memory, as a program has it between
// opening and closing the file. It keeps every line it does not change, and it
// is written back only when a key changed, in one atomic replace, so the other
// program never reads half a file.
class PathletIni {
public:
    PathletIni() = default;
    // A missing file reads as empty; so does one that cannot be read, which
    // is then never replaced.
    static PathletIni read(const std::string& path);
    static PathletIni parse(std::string_view bytes);

    std::optional<std::string> value(std::string_view key) const;
    std::string text(std::string_view key, std::string_view fallback) const;
    // The value's leading number (anything else reads 0); fallback when absent.
    std::int32_t number(std::string_view key, std::int32_t fallback) const;

    // Sets keys, creating those that are missing. False, changing nothing,
    // when a value holds a line break.
    bool set(const std::vector<ini::KeyValue>& values);
    bool changed() const { return changed_; }

    // Closing the file: writes it when something changed. True when nothing
    // needed writing or the write succeeded.
    bool close(const std::string& path);

    std::string serialize() const;

    // The file's version as read; nothing for a text that was parsed, or when
    // the file changed while it was being read.
    const std::optional<FileStamp>& stamp() const { return stamp_; }

private:
    ini::IniDocument doc_;
    bool bom_ = false;
    bool changed_ = false;
    bool unreadable_ = false;
    std::optional<FileStamp> stamp_;
};

// One read-modify-write of the file at path: takes the lock beside it, reads
// the file, lets change look at it and set keys, and closes it (written only
// when a key changed). Returns what close returned. When the lock is not had
// within lockWait (another process holds it, or no lock file can be made) the
// rewrite goes ahead without it, as it would with no lock at all: losing a
// key to a concurrent rewrite is better than a program that stops answering.
bool update(const std::string& path, const std::function<void(PathletIni&)>& change);

// HANDLE as a window id: the decimal digits at the start of the value; 0 when
// there are none or they do not fit in 32 bits.
std::uint32_t parseHandle(std::string_view value);

}  // namespace common::pathletini
