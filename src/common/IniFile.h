// SPDX-License-Identifier: GPL-3.0-or-later
// The INI file form shared by Orvel and Pathlet: tolerant reading, exact-preserving atomic writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace common::ini {

// One key and its new value, for writes that change several keys of a group at once.
using KeyValue = std::pair<std::string, std::string>;

// Parses a stored value as an integer the way the settings form reads numbers:
// an optional sign and the digits that follow it; text that does not begin with
// a number reads as 0; values beyond the 32-bit range saturate.
std::int32_t parseNumber(std::string_view value);

// An INI text held in memory. It keeps every original line (comments, junk,
// blank lines, their own line ends) so that a write changes only the keys it
// names. Groups and keys are matched exactly as written; the first of
// duplicate groups or keys is the one read and replaced.
class IniDocument {
public:
    IniDocument() = default;
    static IniDocument parse(std::string_view bytes);

    bool hasGroup(std::string_view group) const;
    std::optional<std::string> value(std::string_view group, std::string_view key) const;
    std::string text(std::string_view group, std::string_view key, std::string_view fallback) const;
    // Missing key: fallback. Present key: parseNumber of its value.
    std::int32_t number(std::string_view group, std::string_view key, std::int32_t fallback) const;

    // Sets the keys in the group, creating the group (at the end) and keys
    // (after the group's last key line) as needed; lines written anew end with CR LF.
    // Returns false and changes nothing when any value or name holds CR or LF.
    bool set(std::string_view group, const std::vector<KeyValue>& values);

    std::string serialize() const;

private:
    struct Line {
        std::string raw;     // the line without its line end
        std::string ending;  // "\r\n", "\n", "\r" or "" for a last line without one
    };
    std::vector<Line> lines_;
};

// Reads the file at path; a missing or unreadable file gives an empty document.
IniDocument readIniFile(const std::string& path);

// Reads the file, sets the keys of one group and replaces the file atomically
// (temporary file beside it, then rename). Returns false when a value holds
// CR or LF or the file cannot be written; the file is then left as it was.
bool writeIniValues(const std::string& path, std::string_view group, const std::vector<KeyValue>& values);

bool writeIniText(const std::string& path, std::string_view group, std::string_view key, std::string_view text);
bool writeIniNumber(const std::string& path, std::string_view group, std::string_view key, std::int32_t value);

}  // namespace common::ini
