// SPDX-License-Identifier: GPL-3.0-or-later
// Tags as the colouring sees them: every "<" starts one, which ends at the next ">" or where the next "<" starts.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "common/AsciiCase.h"

// The colouring sets the tag state at every "<" and ends it at every ">",
// whatever came before (a quoted value, a comment), so reading tags from these
// two bytes gives exactly the tags it colours, and needs no styles.
namespace typing::scan {

inline constexpr std::size_t none = std::string_view::npos;

constexpr char lower(char c) { return ascii::lower(c); }
constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
constexpr bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isLowerLetter(char c) { return c >= 'a' && c <= 'z'; }
// A byte that goes on an element or attribute name begun by a letter.
constexpr bool isNameByte(char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.' ||
           static_cast<unsigned char>(c) >= 0x80;
}

enum class TagKind : unsigned char {
    Other,  // a comment or declaration ("<!"), a processing instruction, a "<" in text
    Start,  // "<" and a letter
    End,    // "</" and a letter
};

// What the first bytes of a tag say it is, and where its name lies.
struct TagHead {
    TagKind kind = TagKind::Other;
    std::size_t nameStart = 0;
    std::size_t nameEnd = 0;
    std::string_view name(std::string_view text) const { return text.substr(nameStart, nameEnd - nameStart); }
};

// The head of the tag whose "<" is text[lt].
inline TagHead readHead(std::string_view text, std::size_t lt) {
    TagHead h;
    std::size_t p = lt + 1;
    if (p < text.size() && text[p] == '/') {
        h.kind = TagKind::End;
        ++p;
    } else {
        h.kind = TagKind::Start;
    }
    if (p >= text.size() || !isLetter(text[p])) return {};
    h.nameStart = p;
    while (p < text.size() && isNameByte(text[p])) ++p;
    h.nameEnd = p;
    return h;
}

// One past the ">" that ends the tag whose "<" is text[lt]; or, when another
// tag starts first, the index of its "<"; or the end of the text.
inline std::size_t tagEnd(std::string_view text, std::size_t lt) {
    const char* from = text.data() + lt + 1;
    const std::size_t length = text.size() - lt - 1;
    const void* open = std::memchr(from, '<', length);
    const std::size_t bound = open ? static_cast<std::size_t>(static_cast<const char*>(open) - from) : length;
    const void* close = std::memchr(from, '>', bound);
    if (close) return lt + 1 + static_cast<std::size_t>(static_cast<const char*>(close) - from) + 1;
    return lt + 1 + bound;
}

// Whether the tag ending at `end` (as tagEnd gives it) ends with "/>".
inline bool closesItself(std::string_view text, std::size_t end) {
    return end >= 2 && text[end - 1] == '>' && text[end - 2] == '/';
}

// The last "<" before `limit`, or none.
inline std::size_t lastOpen(std::string_view text, std::size_t limit) {
    const void* p = memrchr(text.data(), '<', limit);
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - text.data()) : none;
}

// The first "<" at or after `from`, or none.
inline std::size_t nextOpen(std::string_view text, std::size_t from) {
    if (from >= text.size()) return none;
    const void* p = std::memchr(text.data() + from, '<', text.size() - from);
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - text.data()) : none;
}

// Whether the name at text[at] is `name` (any letter case) and ends there.
inline bool nameAt(std::string_view text, std::size_t at, std::string_view name) {
    if (at + name.size() > text.size()) return false;
    if (!ascii::equalsIgnoringCase(text.substr(at, name.size()), name)) return false;
    return at + name.size() == text.size() || !isNameByte(text[at + name.size()]);
}

// The "<" of the first end tag of `name` at or after `from`, or none.
inline std::size_t nextEndTag(std::string_view text, std::size_t from, std::string_view name) {
    for (std::size_t lt = nextOpen(text, from); lt != none; lt = nextOpen(text, lt + 1))
        if (lt + 1 < text.size() && text[lt + 1] == '/' && nameAt(text, lt + 2, name)) return lt;
    return none;
}

// The "<" of the start tag of a SCRIPT or STYLE element (`name`) whose end
// tag is at `limit`: the first start tag of that name after the end tag
// before it, since such a body ends at its first end tag and may hold start
// tags of its own name as text. None when there is no start tag between.
inline std::size_t rawTextStart(std::string_view text, std::size_t limit, std::string_view name) {
    std::size_t start = none;
    for (std::size_t lt = lastOpen(text, limit); lt != none; lt = lt ? lastOpen(text, lt) : none) {
        if (nameAt(text, lt + 1, name)) start = lt;
        else if (lt + 1 < text.size() && text[lt + 1] == '/' && nameAt(text, lt + 2, name)) break;
    }
    return start;
}

// The elements whose body is text up to their own end tag, tags or not
// (flagged RawText in the element table too).
inline constexpr std::string_view rawTextNames[] = {"script", "style"};

inline bool isRawTextName(std::string_view name) {
    for (std::string_view raw : rawTextNames)
        if (ascii::equalsIgnoringCase(name, raw)) return true;
    return false;
}

// Whether text[limit] lies in the body of a SCRIPT or STYLE element: the last
// of their tags before it is a start tag (not one written "<.../>").
inline bool inRawTextBody(std::string_view text, std::size_t limit) {
    for (std::size_t lt = lastOpen(text, limit); lt != none; lt = lt ? lastOpen(text, lt) : none) {
        const bool end = lt + 1 < text.size() && text[lt + 1] == '/';
        const std::size_t at = lt + (end ? 2 : 1);
        if (at >= text.size() || lower(text[at]) != 's') continue;
        for (std::string_view raw : rawTextNames) {
            if (!nameAt(text, at, raw)) continue;
            return !end && !closesItself(text, tagEnd(text, lt));
        }
    }
    return false;
}

}  // namespace typing::scan
