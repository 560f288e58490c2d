// SPDX-License-Identifier: GPL-3.0-or-later
// Names and characters of the character sets, UTF-8 validation, and the set a page's head names.
#include "common/Charsets.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "common/AsciiCase.h"
#include "common/CharsetTables.h"

namespace common {

namespace {

// Maps character set names to sets, bytes to characters and back, and picks the set for a file's
// bytes. chooseCharset tries isValidUtf8 first, then for HTML asks metaCharset, which walks the
// page's tags through readAttributes and charsetInContent and looks the name it finds up with
// charsetNamed. A set's enum value is its index in this list, in the names and in the built
// tables, so all of them must keep the enum's order. The name map and the character tables are
// built on first use and read from then on.
constexpr std::array<Charset, charsetCount> everySet = {
    Charset::Utf8,        Charset::Iso8859_1,   Charset::Iso8859_2,   Charset::Iso8859_3,   Charset::Iso8859_4,
    Charset::Iso8859_5,   Charset::Iso8859_6,   Charset::Iso8859_7,   Charset::Iso8859_8,   Charset::Iso8859_9,
    Charset::Iso8859_10,  Charset::Iso8859_11,  Charset::Iso8859_13,  Charset::Iso8859_14,  Charset::Iso8859_15,
    Charset::Iso8859_16,  Charset::Windows1250, Charset::Windows1251, Charset::Windows1252, Charset::Windows1253,
    Charset::Windows1254, Charset::Windows1255, Charset::Windows1256, Charset::Windows1257, Charset::Windows1258,
    Charset::Koi8R,       Charset::Koi8U,
};
// The extra one is UTF-8, which has no row of its own in upperHalves: 26 rows and 27 sets. This
// checks the count, not the order.
static_assert(everySet.size() == tables::singleByteSets + 1);

// Read by enum value in charsetName, so each name must stand at its set's position.
constexpr std::string_view names[] = {
    "UTF-8",        "ISO-8859-1",   "ISO-8859-2",   "ISO-8859-3",   "ISO-8859-4",   "ISO-8859-5",   "ISO-8859-6",
    "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-9",   "ISO-8859-10",  "ISO-8859-11",  "ISO-8859-13",  "ISO-8859-14",
    "ISO-8859-15",  "ISO-8859-16",  "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
    "windows-1255", "windows-1256", "windows-1257", "windows-1258", "KOI8-R",       "KOI8-U",
};

std::size_t indexOf(Charset set) { return static_cast<std::size_t>(set); }

// A name without letter case, hyphens, underscores, blanks and dots.
std::string folded(std::string_view name) {
    // "ISO_8859-1" and "iso8859-1" both become "iso88591". Map keys and looked-up names go through
    // the same folding, which is why they meet.
    std::string out;
    for (const char c : name)
        if (c != '-' && c != '_' && c != ' ' && c != '.') out += ascii::lower(c);
    return out;
}

const std::unordered_map<std::string, Charset>& knownNames() {
    static const std::unordered_map<std::string, Charset> map = [] {
        std::unordered_map<std::string, Charset> m;
        // emplace leaves an existing key alone, so where a later entry repeats a folded name, such
        // as "koi8r" from "KOI8-R", the set put in here stays.
        for (const Charset set : everySet) m.emplace(folded(charsetName(set)), set);
        m.emplace("utf8", Charset::Utf8);
        // ISO-8859-n: "iso8859n" (from "ISO_8859-n", "iso8859-n") and the Latin and script names.
        const std::pair<const char*, Charset> others[] = {
            {"latin1", Charset::Iso8859_1},   {"latin2", Charset::Iso8859_2},   {"latin3", Charset::Iso8859_3},
            {"latin4", Charset::Iso8859_4},   {"latin5", Charset::Iso8859_9},   {"latin6", Charset::Iso8859_10},
            {"latin7", Charset::Iso8859_13},  {"latin8", Charset::Iso8859_14},  {"latin9", Charset::Iso8859_15},
            {"latin10", Charset::Iso8859_16}, {"cyrillic", Charset::Iso8859_5}, {"arabic", Charset::Iso8859_6},
            {"greek", Charset::Iso8859_7},    {"hebrew", Charset::Iso8859_8},   {"iso88598i", Charset::Iso8859_8},
            {"tis620", Charset::Iso8859_11},  {"koi8r", Charset::Koi8R},        {"koi8u", Charset::Koi8U},
        };
        // These names go in as written, without folded(), so they must already be in folded form:
        // a key "latin-1" would never be found. "iso88598i" answers "ISO-8859-8-I".
        for (const auto& [name, set] : others) m.emplace(name, set);
        for (int n = 0; n <= 8; ++n) {
            // Relies on Windows1250 to Windows1258 being consecutive in the enum: n = 2 gives
            // Windows1252 under "cp1252" and "xcp1252", the latter being "x-cp1252" folded.
            const auto set = static_cast<Charset>(indexOf(Charset::Windows1250) + static_cast<std::size_t>(n));
            m.emplace("cp125" + std::to_string(n), set);
            m.emplace("xcp125" + std::to_string(n), set);
        }
        return m;
    }();
    return map;
}

// Both directions of the mapping, indexed by the set's enum value.
struct Tables {
    std::array<std::array<char16_t, 256>, tables::singleByteSets + 1> characters;
    // Per set, the byte of each character beyond ASCII.
    std::array<std::unordered_map<char32_t, unsigned char>, tables::singleByteSets + 1> bytes;
};

const Tables& allTables() {
    static const Tables t = [] {
        Tables out;
        for (std::size_t s = 0; s < out.characters.size(); ++s) {
            auto& chars = out.characters[s];
            for (std::size_t b = 0; b < 0x80; ++b) chars[b] = static_cast<char16_t>(b);
            for (std::size_t b = 0x80; b < 0x100; ++b) {
                // UTF-8's entry is ISO-8859-1's: the table of the first single-byte set.
                const char16_t c = tables::upperHalves[s == 0 ? 0 : s - 1][b - 0x80];
                // An undefined byte 0x81 becomes U+F781, so it still has a character of its own
                // and byteOf can turn it back into 0x81.
                chars[b] = c == tables::undefined ? static_cast<char16_t>(undefinedByteBase + b) : c;
                // Filled for bytes from 0x80 up; byteOf answers ASCII itself without looking here.
                out.bytes[s].emplace(chars[b], static_cast<unsigned char>(b));
            }
        }
        return out;
    }();
    return t;
}

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The result is a view into the same characters, empty when there is nothing but white space.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Letter case is removed from s alone, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (ascii::lower(s[i]) != prefix[i]) return false;
    return true;
}

// The value after "charset" and "=" in a content attribute's value
// ("text/html; charset=windows-1252"), without quotes; empty when it has none.
std::string_view charsetInContent(std::string_view content) {
    // 7 is the length of "charset". In "text/html; charset=windows-1252" the word is found at 11,
    // the "=" at 18, and the value runs from 19 up to 31.
    for (std::size_t at = 0; at + 7 <= content.size(); ++at) {
        if (!startsWithNoCase(content.substr(at), "charset")) continue;
        std::size_t p = at + 7;
        while (p < content.size() && space(content[p])) ++p;
        // The word without a "=" after it is not a parameter; the search goes on one character
        // further.
        if (p >= content.size() || content[p] != '=') continue;
        ++p;
        while (p < content.size() && space(content[p])) ++p;
        // Stays 0 for an unquoted value, which then also ends at white space. A semicolon ends the
        // value even within quotes.
        char quote = 0;
        if (p < content.size() && (content[p] == '"' || content[p] == '\'')) quote = content[p++];
        std::size_t end = p;
        while (end < content.size() && content[end] != ';' && content[end] != quote && (quote || !space(content[end])))
            ++end;
        return content.substr(p, end - p);
    }
    return {};
}

// The attributes of one tag from just after its name up to its ">" (or the
// end of the text); `at` moves past them.
struct MetaAttributes {
    // Views into the scanned text, valid no longer than that text is.
    std::string_view charset, httpEquiv, content;
    bool hasCharset = false;
};

// Works in one pass: skip blanks and slashes, take a name, then a value if "=" follows. Each round
// moves `at` forward, even for a stray "=" with no name before it, so the loop ends on malformed
// tags too.
MetaAttributes readAttributes(std::string_view text, std::size_t& at) {
    MetaAttributes out;
    const std::size_t n = text.size();
    while (at < n) {
        while (at < n && (space(text[at]) || text[at] == '/')) ++at;
        // `at` is left on the ">", not past it; metaCharset's search for the next "<" goes on from
        // there.
        if (at >= n || text[at] == '>') break;
        const std::size_t nameStart = at;
        while (at < n && !space(text[at]) && text[at] != '=' && text[at] != '>' && text[at] != '/') ++at;
        const std::string_view name = text.substr(nameStart, at - nameStart);
        while (at < n && space(text[at])) ++at;
        std::string_view value;
        if (at < n && text[at] == '=') {
            ++at;
            while (at < n && space(text[at])) ++at;
            if (at < n && (text[at] == '"' || text[at] == '\'')) {
                // Within quotes only the same quote ends the value, so it may hold blanks, ">" and
                // the other quote. Without a closing quote it runs to the end of the text.
                const char quote = text[at++];
                const std::size_t start = at;
                while (at < n && text[at] != quote) ++at;
                value = text.substr(start, at - start);
                if (at < n) ++at;
            } else {
                const std::size_t start = at;
                while (at < n && !space(text[at]) && text[at] != '>') ++at;
                value = text.substr(start, at - start);
            }
        }
        const std::string lowerName = ascii::toLower(name);
        // The first charset attribute counts, even an empty one, while for http-equiv and content
        // a later one replaces an earlier one.
        if (lowerName == "charset" && !out.hasCharset) {
            out.charset = trimmed(value);
            out.hasCharset = true;
        } else if (lowerName == "http-equiv") {
            out.httpEquiv = trimmed(value);
        } else if (lowerName == "content") {
            out.content = value;
        }
    }
    return out;
}

}  // namespace

std::span<const Charset> allCharsets() { return everySet; }

std::string_view charsetName(Charset set) { return names[indexOf(set)]; }

// " Latin-1 " is trimmed and folded to "latin1" and so gives ISO-8859-1.
std::optional<Charset> charsetNamed(std::string_view name) {
    const auto& known = knownNames();
    const auto found = known.find(folded(trimmed(name)));
    if (found == known.end()) return std::nullopt;
    return found->second;
}

const std::array<char16_t, 256>& charsetCharacters(Charset set) { return allTables().characters[indexOf(set)]; }

bool definesByte(Charset set, unsigned char byte) {
    if (byte < 0x80) return true;
    const char16_t c = charsetCharacters(set)[byte];
    return c < undefinedByteBase + 0x80 || c > undefinedByteBase + 0xFF;
}

std::optional<unsigned char> byteOf(Charset set, char32_t character) {
    if (character < 0x80) return static_cast<unsigned char>(character);
    const auto& bytes = allTables().bytes[indexOf(set)];
    const auto found = bytes.find(character);
    if (found == bytes.end()) return std::nullopt;
    return found->second;
}

bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Eight ASCII bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            // Copied rather than read through a cast pointer, since p may have any alignment.
            std::memcpy(&word, p, 8);
            // The mask picks the top bit of each of the eight bytes, so byte order does not
            // matter. On a hit the code below takes one character, then the outer loop tries eight
            // bytes again.
            if (word & 0x8080808080808080ULL) break;
            p += 8;
        }
        if (p >= end) break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // The number of continuation bytes after the lead byte; c gathers the character's bits. A
        // continuation byte in lead position matches no case and fails.
        std::size_t n;
        char32_t c;
        if ((*p & 0xE0) == 0xC0)
            n = 1, c = *p & 0x1F;
        else if ((*p & 0xF0) == 0xE0)
            n = 2, c = *p & 0x0F;
        else if ((*p & 0xF8) == 0xF0)
            n = 3, c = *p & 0x07;
        else
            return false;
        // The lead byte and its n followers must all be there, so a sequence cut off at the end is
        // invalid.
        if (static_cast<std::size_t>(end - p) <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            c = (c << 6) | (p[k] & 0x3F);
        }
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        // least[n] is the smallest value that needs n followers. E2 82 AC gives 0x20AC, above
        // 0x800, and passes; C0 80 gives 0, below 0x80, and fails as overlong.
        if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        p += n + 1;
    }
    return true;
}

std::optional<Charset> metaCharset(std::string_view page) {
    const std::string_view head = page.substr(0, std::min(page.size(), charsetScanLength));
    std::size_t at = 0;
    while (at < head.size()) {
        const std::size_t lt = head.find('<', at);
        if (lt == std::string_view::npos) break;
        at = lt + 1;
        const std::string_view rest = head.substr(at);
        if (rest.substr(0, 3) == "!--") {
            // A comment hides what it holds.
            const std::size_t close = head.find("-->", at + 3);
            // A comment not closed within the scanned bytes hides all the rest, so no set is
            // found.
            if (close == std::string_view::npos) break;
            at = close + 3;
            continue;
        }
        // The character after "meta" keeps out longer names such as "<metadata". The size test
        // must come before rest[4] is read.
        if (!startsWithNoCase(rest, "meta") || rest.size() < 5 || !(space(rest[4]) || rest[4] == '/')) continue;
        at += 4;
        const MetaAttributes a = readAttributes(head, at);
        std::string_view named;
        // A charset attribute takes precedence over http-equiv and content in the same tag, even
        // when its value is empty.
        if (a.hasCharset)
            named = a.charset;
        else if (ascii::toLower(a.httpEquiv) == "content-type")
            named = charsetInContent(a.content);
        // Other metas, such as one for the viewport, name no set and are passed over.
        if (named.empty()) continue;
        // The first meta that names a set decides, whether we know it or not.
        const auto set = charsetNamed(named);
        // A page naming UTF-8 gets none here; in chooseCharset, which asks after the bytes have
        // failed as UTF-8, that leads to windows-1252.
        if (set && isSingleByte(*set)) return set;
        return std::nullopt;
    }
    return std::nullopt;
}

Charset chooseCharset(std::string_view bytes, bool html) {
    // Comes before the page's own claim: plain ASCII and empty input are valid UTF-8, so their
    // meta is never consulted.
    if (isValidUtf8(bytes)) return Charset::Utf8;
    if (html)
        if (const auto named = metaCharset(bytes)) return *named;
    return Charset::Windows1252;
}

}  // namespace common
