// SPDX-License-Identifier: GPL-3.0-or-later
// The INI form: a tolerant reader and a writer that changes only the lines it must.
#include "common/IniFile.h"

#include "common/SafeFile.h"

#include <sys/stat.h>
#include <cerrno>
#include <limits>

namespace common::ini {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kNewLineEnd = "\r\n";

std::string_view trimBlanks(std::string_view s) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool holdsLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// What one stored line means to the reader.
struct LineMeaning {
    enum Kind { Other, Group, Key } kind = Other;  // Other: comment, blank or junk
    std::string_view name;                         // group or key name
    std::string_view value;                        // key value
};

// Classifies a line. The first line of the file may start with a byte order
// mark, which is not part of its content; it stays in the stored line so a
// write gives it back unchanged.
LineMeaning classify(std::string_view raw, bool firstLine) {
    if (firstLine && raw.substr(0, kBom.size()) == kBom) raw.remove_prefix(kBom.size());
    const std::string_view line = trimBlanks(raw);
    LineMeaning meaning;
    if (line.empty() || line.front() == ';') return meaning;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
        meaning.kind = LineMeaning::Group;
        meaning.name = trimBlanks(line.substr(1, line.size() - 2));
        return meaning;
    }
    const auto eq = raw.find('=');
    if (eq == std::string_view::npos) return meaning;
    const std::string_view key = trimBlanks(raw.substr(0, eq));
    if (key.empty()) return meaning;
    meaning.kind = LineMeaning::Key;
    meaning.name = key;
    // A value is stored as it stands after " = ": only the one blank of that
    // separator is not part of it, so leading and trailing blanks of a value
    // read back as written. A hand-written "key=value" reads the same.
    std::string_view value = raw.substr(eq + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    meaning.value = value;
    return meaning;
}

}  // namespace

std::int32_t parseNumber(std::string_view value) {
    std::size_t i = 0;
    // Blanks before the number (a hand-written "key =  5") are not part of it.
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    // Accumulate in 64 bits and stop growing once past the 32-bit range, so
    // any run of digits saturates instead of overflowing.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (value[i] - '0');
        if (magnitude > limit) magnitude = limit;
    }
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (result < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(result);
}

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument doc;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const auto end = bytes.find_first_of("\r\n", pos);
        Line line;
        if (end == std::string_view::npos) {
            line.raw.assign(bytes.substr(pos));
            pos = bytes.size();
        } else {
            line.raw.assign(bytes.substr(pos, end - pos));
            const std::size_t endLen = (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
            line.ending.assign(bytes.substr(end, endLen));
            pos = end + endLen;
        }
        doc.lines_.push_back(std::move(line));
    }
    return doc;
}

bool IniDocument::hasGroup(std::string_view group) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const LineMeaning m = classify(lines_[i].raw, i == 0);
        if (m.kind == LineMeaning::Group && m.name == group) return true;
    }
    return false;
}

std::optional<std::string> IniDocument::value(std::string_view group, std::string_view key) const {
    // Only the first group of a name counts; its section ends at the next group header.
    bool inGroup = false;
    bool seenGroup = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const LineMeaning m = classify(lines_[i].raw, i == 0);
        if (m.kind == LineMeaning::Group) {
            if (inGroup) return std::nullopt;
            inGroup = !seenGroup && m.name == group;
            seenGroup = seenGroup || inGroup;
        } else if (inGroup && m.kind == LineMeaning::Key && m.name == key) {
            return std::string(m.value);
        }
    }
    return std::nullopt;
}

std::string IniDocument::text(std::string_view group, std::string_view key, std::string_view fallback) const {
    auto v = value(group, key);
    return v ? std::move(*v) : std::string(fallback);
}

std::int32_t IniDocument::number(std::string_view group, std::string_view key, std::int32_t fallback) const {
    const auto v = value(group, key);
    return v ? parseNumber(*v) : fallback;
}

bool IniDocument::set(std::string_view group, const std::vector<KeyValue>& values) {
    // Refuse before touching anything: a line break would split the line and
    // change the meaning of the file.
    if (holdsLineBreak(group)) return false;
    for (const auto& [key, val] : values) {
        if (holdsLineBreak(key) || holdsLineBreak(val)) return false;
    }
    if (values.empty()) return true;

    for (const auto& [key, val] : values) {
        std::string newRaw = key;
        newRaw += " = ";
        newRaw += val;

        // Find the first group of this name: its header, its last key line and
        // the first line holding this key.
        std::optional<std::size_t> header;
        std::optional<std::size_t> lastKeyLine;
        std::optional<std::size_t> keyLine;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const LineMeaning m = classify(lines_[i].raw, i == 0);
            if (m.kind == LineMeaning::Group) {
                if (header) break;
                if (m.name == group) header = i;
            } else if (header && m.kind == LineMeaning::Key) {
                lastKeyLine = i;
                if (m.name == key) {
                    keyLine = i;
                    break;
                }
            }
        }

        if (keyLine) {
            // The line keeps its own line end; only its content changes.
            lines_[*keyLine].raw = std::move(newRaw);
            continue;
        }

        const auto insertAfter = [this](std::size_t index, std::string raw) {
            if (lines_[index].ending.empty()) lines_[index].ending = kNewLineEnd;
            lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                          Line{std::move(raw), std::string(kNewLineEnd)});
        };

        if (header) {
            insertAfter(lastKeyLine ? *lastKeyLine : *header, std::move(newRaw));
            continue;
        }

        if (!lines_.empty() && lines_.back().ending.empty()) lines_.back().ending = kNewLineEnd;
        std::string headerRaw = "[";
        headerRaw += group;
        headerRaw += ']';
        lines_.push_back(Line{std::move(headerRaw), std::string(kNewLineEnd)});
        lines_.push_back(Line{std::move(newRaw), std::string(kNewLineEnd)});
    }
    return true;
}

std::string IniDocument::serialize() const {
    std::size_t total = 0;
    for (const auto& line : lines_) total += line.raw.size() + line.ending.size();
    std::string out;
    out.reserve(total);
    for (const auto& line : lines_) {
        out += line.raw;
        out += line.ending;
    }
    return out;
}

IniDocument readIniFile(const std::string& path) {
    std::string bytes;
    if (!safefile::readWholeFile(path, bytes)) return {};
    return IniDocument::parse(bytes);
}

bool writeIniValues(const std::string& path, std::string_view group, const std::vector<KeyValue>& values) {
    std::string bytes;
    if (!safefile::readWholeFile(path, bytes)) {
        // Only a file that is not there starts empty. One that exists but
        // cannot be read (a folder, no permission) must not be replaced by a
        // file holding just the new keys.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 || errno != ENOENT) return false;
        bytes.clear();
    }
    IniDocument doc = IniDocument::parse(bytes);
    if (!doc.set(group, values)) return false;
    const std::string out = doc.serialize();
    return safefile::writeFileSafely(path, out.data(), out.size());
}

bool writeIniText(const std::string& path, std::string_view group, std::string_view key, std::string_view text) {
    return writeIniValues(path, group, {KeyValue{std::string(key), std::string(text)}});
}

bool writeIniNumber(const std::string& path, std::string_view group, std::string_view key, std::int32_t value) {
    return writeIniValues(path, group, {KeyValue{std::string(key), std::to_string(value)}});
}

}  // namespace common::ini
