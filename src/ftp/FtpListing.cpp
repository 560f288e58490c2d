// SPDX-License-Identifier: GPL-3.0-or-later
// Folder listings as FTP servers send them: MLSD facts, Unix "ls -l" lines and the DOS/IIS form.
#include "ftp/FtpListing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

namespace ftp {
namespace {

// Turns the raw bytes of a folder listing into RemoteEntry values. ListingParser::feed cuts the
// bytes into lines and holds an unfinished one in pending_ until later bytes or finish() complete
// it. takeLine passes a line to the MLSD parser or to the LIST parser, which tries the Unix form
// and then the DOS form. Lines that parse to nothing are skipped. Call finish() after the last
// feed(), or a last line without a line feed is lost. Once overflowed_ is set it stays set, and no
// further entries are taken.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// Decimal digits into 64 bits; nothing for an empty or non-digit text, the
// largest value for one that overflows.
std::optional<std::uint64_t> parseSize(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (!isDigit(c)) return std::nullopt;
        const unsigned d = static_cast<unsigned>(c - '0');
        // Tests for overflow before multiplying, as unsigned arithmetic would wrap silently. With
        // value 1844674407370955161 a next digit of 5 still fits and gives exactly the 64-bit
        // maximum, while a 6 returns that maximum early.
        if (value > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
            return std::numeric_limits<std::uint64_t>::max();
        value = value * 10 + d;
    }
    return value;
}

bool isDotName(std::string_view name) { return name == "." || name == ".."; }

// The text is a view into the line, so a token must not outlive the line's bytes.
struct Token {
    std::string_view text;
    std::size_t end;  // position just after the token in the line
};

// Splits at runs of blanks and stops after maxTokens. Callers use a token's end to go back to the
// line and take the name from there, since splitting would lose the blanks inside a name.
std::vector<Token> tokens(std::string_view line, std::size_t maxTokens) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size() && out.size() < maxTokens) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        out.push_back({line.substr(start, i - start), i});
    }
    return out;
}

bool isMonth(std::string_view t) {
    static constexpr std::array<std::string_view, 12> months = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                "jul", "aug", "sep", "oct", "nov", "dec"};
    return t.size() == 3 &&
           std::any_of(months.begin(), months.end(), [&](std::string_view m) { return equalsNoCase(t, m); });
}

bool isDay(std::string_view t) { return !t.empty() && t.size() <= 2 && std::all_of(t.begin(), t.end(), isDigit); }

// "12:34" or a year such as "2019".
bool isTimeOrYear(std::string_view t) {
    if (t.size() == 4 && std::all_of(t.begin(), t.end(), isDigit)) return true;
    const auto colon = t.find(':');
    // Requires one or two characters before the colon and exactly two after it, which also keeps
    // the two index reads below in range. "9:05" passes with colon 1 and size 4.
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || t.size() - colon != 3) return false;
    return std::all_of(t.begin(), t.begin() + colon, isDigit) && isDigit(t[colon + 1]) && isDigit(t[colon + 2]);
}

}  // namespace

std::optional<RemoteEntry> parseMlsdLine(std::string_view line) {
    // facts ";"-separated, then one blank, then the name (which may hold blanks and ";").
    const auto gap = line.find(' ');
    if (gap == std::string_view::npos) return std::nullopt;
    const std::string_view facts = line.substr(0, gap);
    RemoteEntry entry;
    entry.name = std::string(line.substr(gap + 1));
    if (entry.name.empty() || isDotName(entry.name)) return std::nullopt;
    bool typed = false;
    std::size_t pos = 0;
    while (pos < facts.size()) {
        auto semi = facts.find(';', pos);
        if (semi == std::string_view::npos) semi = facts.size();
        const std::string_view fact = facts.substr(pos, semi - pos);
        pos = semi + 1;
        // The first "=" ends the key, because a value may hold another: "type=OS.unix=slink:/pub"
        // has the key "type" and the value "OS.unix=slink:/pub", whose link target is "/pub".
        const auto eq = fact.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = fact.substr(0, eq);
        const std::string_view value = fact.substr(eq + 1);
        if (equalsNoCase(key, "type")) {
            typed = true;
            if (equalsNoCase(value, "cdir") || equalsNoCase(value, "pdir")) return std::nullopt;
            if (equalsNoCase(value, "dir")) {
                entry.kind = remoteFolder;
            } else if (equalsNoCase(value, "file")) {
                entry.kind = remoteFile;
            } else if (startsWithNoCase(value, "OS.unix=slink") || startsWithNoCase(value, "OS.unix=symlink")) {
                entry.link = true;
                entry.kind = remoteFile;
                const auto colon = value.find(':');
                if (colon != std::string_view::npos) entry.linkTarget = std::string(value.substr(colon + 1));
            } else {
                return std::nullopt;  // devices, pipes and other kinds are not transferable
            }
        } else if (equalsNoCase(key, "unique")) {
            entry.unique = std::string(value);
        } else if (equalsNoCase(key, "size") || (equalsNoCase(key, "sizd") && entry.size == 0)) {
            // A value that is not a number leaves the size as it was. A nonzero "size" wins over
            // "sizd" in either order, because "sizd" is read just while the size is 0.
            if (auto size = parseSize(value)) entry.size = *size;
        }
    }
    // Without a type fact the kind is unknown. This also drops ordinary text whose first word
    // merely stood where the facts belong.
    if (!typed) return std::nullopt;
    return entry;
}

std::optional<RemoteEntry> parseUnixLine(std::string_view line) {
    // The type letter, nine mode letters and at least one more character; the reads of positions 0
    // to 9 below rely on it.
    if (line.size() < 11) return std::nullopt;
    const char type = line[0];
    if (type != '-' && type != 'd' && type != 'l') return std::nullopt;
    // The rest of the mode: nine permission letters, sometimes followed by "+", "@" or ".".
    for (std::size_t i = 1; i < 10; ++i)
        if (std::string_view("rwxsStTl-").find(line[i]) == std::string_view::npos) return std::nullopt;
    // Find "month day time-or-year"; the size is the token before the month, the
    // name everything after the single blank that follows the time or year.
    const auto toks = tokens(line, 9);
    // The date is searched for because the number of columns before it varies with the server.
    // Starting at 2 keeps the mode from being read as the size. In "-rw-r--r-- 1 joe staff 1234
    // Jan 5 12:34 a b" the month is token 5 and the size token 4; without the group column they
    // are 4 and 3.
    for (std::size_t m = 2; m + 2 < toks.size(); ++m) {
        if (!isMonth(toks[m].text) || !isDay(toks[m + 1].text) || !isTimeOrYear(toks[m + 2].text)) continue;
        const auto size = parseSize(toks[m - 1].text);
        if (!size) continue;
        std::size_t nameStart = toks[m + 2].end;
        // A line that ends at the date has no name. The check also keeps nameStart within the line
        // after the increment, as substr throws for a start past the end.
        if (nameStart >= line.size()) return std::nullopt;
        ++nameStart;  // the one separating blank; further blanks belong to the name
        RemoteEntry entry;
        entry.size = *size;
        std::string_view name = line.substr(nameStart);
        if (type == 'd') {
            entry.kind = remoteFolder;
        } else if (type == 'l') {
            entry.link = true;
            // Splits for links alone, so a plain file may have " -> " in its name. "cur -> v2"
            // gives the name "cur" and the target "v2"; without an arrow the whole text is the
            // name and the target stays empty.
            const auto arrow = name.find(" -> ");
            if (arrow != std::string_view::npos) {
                entry.linkTarget = std::string(name.substr(arrow + 4));
                name = name.substr(0, arrow);
            }
        }
        if (name.empty() || isDotName(name)) return std::nullopt;
        entry.name = std::string(name);
        return entry;
    }
    return std::nullopt;
}

std::optional<RemoteEntry> parseDosLine(std::string_view line) {
    // "01-31-20  09:05PM       <DIR>          name" or "01-31-2020  09:05AM  1234 name"
    const auto toks = tokens(line, 3);
    if (toks.size() < 3) return std::nullopt;
    const std::string_view date = toks[0].text;
    // Date and time are checked just for their shape, as the entry keeps neither. The length test
    // comes first because positions 0 and 2 are read after it.
    if (date.size() < 8 || !isDigit(date[0]) || (date[2] != '-' && date[2] != '/')) return std::nullopt;
    const std::string_view time = toks[1].text;
    if (time.size() < 6 || !isDigit(time[0]) || time.find(':') == std::string_view::npos) return std::nullopt;
    RemoteEntry entry;
    if (toks[2].text == "<DIR>") {
        entry.kind = remoteFolder;
    } else {
        const auto size = parseSize(toks[2].text);
        if (!size) return std::nullopt;
        entry.size = *size;
    }
    // Blanks before the name are column padding in this form, so the whole run is skipped, not one
    // blank as in the Unix form.
    std::size_t nameStart = toks[2].end;
    while (nameStart < line.size() && isBlank(line[nameStart])) ++nameStart;
    const std::string_view name = line.substr(nameStart);
    if (name.empty() || isDotName(name)) return std::nullopt;
    entry.name = std::string(name);
    return entry;
}

std::optional<RemoteEntry> parseListLine(std::string_view line) {
    // No line fits both forms: a Unix line starts with "-", "d" or "l", while the first token of a
    // DOS line starts with a digit.
    if (auto entry = parseUnixLine(line)) return entry;
    return parseDosLine(line);
}

ListingParser::ListingParser(ListingForm form, std::size_t maxEntries) : form_(form), maxEntries_(maxEntries) {}

bool ListingParser::feed(std::string_view bytes) {
    if (overflowed_) return false;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto nl = bytes.find('\n', start);
        if (nl == std::string_view::npos) {
            // Keeps the unfinished tail for the next call: "drwxr-" now and "xr-x ..." later are
            // joined before parsing. More than 1048576 bytes without a line feed count as
            // overflow.
            pending_.append(bytes.substr(start));
            // A "line" that never ends is as endless as a listing that never ends.
            if (pending_.size() > (std::size_t{1} << 20)) overflowed_ = true;
            break;
        }
        // A line that lies wholly within these bytes is parsed in place, without a copy. Otherwise
        // its start is in pending_, which may be cleared only after takeLine has returned, because
        // takeLine reads it through a view.
        if (pending_.empty()) {
            takeLine(bytes.substr(start, nl - start));
        } else {
            pending_.append(bytes.substr(start, nl - start));
            takeLine(pending_);
            pending_.clear();
        }
        start = nl + 1;
        if (overflowed_) break;
    }
    return !overflowed_;
}

void ListingParser::finish() {
    if (!pending_.empty() && !overflowed_) takeLine(pending_);
    pending_.clear();
}

void ListingParser::takeLine(std::string_view line) {
    // The CR is removed here, on the joined line, so a CR LF pair split between two feed() calls
    // is handled as well.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto entry = form_ == ListingForm::Mlsd ? parseMlsdLine(line) : parseListLine(line);
    if (!entry) return;
    // The limit trips on the first entry beyond it: with a limit of 2, two entries are fine, and a
    // third sets overflowed_ and is dropped while the two stay. Skipped lines do not count.
    if (entries_.size() >= maxEntries_) {
        overflowed_ = true;
        return;
    }
    entries_.push_back(std::move(*entry));
}

std::vector<RemoteEntry> parseListing(std::string_view text, ListingForm form) {
    ListingParser parser(form);
    parser.feed(text);
    parser.finish();
    // entries() returns a reference to the parser's member, so without std::move the whole vector
    // would be copied.
    return std::move(parser.entries());
}

bool featuresOfferMlsd(std::string_view featReply) {
    std::size_t pos = 0;
    while (pos < featReply.size()) {
        auto nl = featReply.find('\n', pos);
        if (nl == std::string_view::npos) nl = featReply.size();
        std::string_view line = featReply.substr(pos, nl - pos);
        pos = nl + 1;
        // Feature lines start with a blank; the reply's own lines start with "211".
        if (line.empty() || line[0] != ' ') continue;
        while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
        // A prefix is enough, because the feature name may be followed by its facts, as in "MLST
        // type*;size*;".
        if (startsWithNoCase(line, "MLST") || startsWithNoCase(line, "MLSD")) return true;
    }
    return false;
}

}  // namespace ftp
