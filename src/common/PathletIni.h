// "Pathlet.ini", the file through which Orvel and Pathlet talk: its keys, values and file form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/IniFile.h"

namespace pathletini {

inline constexpr const char* fileName = "Pathlet.ini";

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

private:
    ini::IniDocument doc_;
    bool bom_ = false;
    bool changed_ = false;
    bool unreadable_ = false;
};

// HANDLE as a window id: the decimal digits at the start of the value; 0 when
// there are none or they do not fit in 32 bits.
std::uint32_t parseHandle(std::string_view value);

}  // namespace pathletini
