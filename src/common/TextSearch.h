// SPDX-License-Identifier: GPL-3.0-or-later
// Forward searches over byte strings that stay linear in the text when a pass repeats them.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace common::textsearch {

inline constexpr std::size_t none = std::string_view::npos;

// The first occurrence of `needle` that begins at or after `from`, exact case;
// none when there is none or `from` lies beyond the text.
inline std::size_t find(std::string_view text, std::string_view needle, std::size_t from) {
    if (from > text.size() || needle.size() > text.size() - from) return none;
    if (needle.empty()) return from;
    const char* base = text.data();
    const void* hit = needle.size() == 1 ? std::memchr(base + from, needle[0], text.size() - from)
                                         : memmem(base + from, text.size() - from, needle.data(), needle.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : none;
}

// The first occurrence of `upper` at or after `from`; only when it has none, that of `lower`.
inline std::size_t findUpperElseLower(std::string_view text, std::string_view upper, std::string_view lower,
                                      std::size_t from) {
    const std::size_t u = find(text, upper, from);
    return u != none ? u : find(text, lower, from);
}

// Answers "first occurrence at or after p" for positions that never go back, as
// the passes ask them. A found occurrence, or the knowledge that there is none,
// is reused until p passes it, so each stretch of text is scanned once per
// needle however many times the pass asks.
//
// The text may change under the finder only before the positions still to be
// asked, or in ways that cannot make or break an occurrence of the needle.
class NextFinder {
public:
    NextFinder(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}

    std::size_t from(std::size_t p) {
        if (searched_ && p >= searchedFrom_ && (found_ == none || found_ >= p)) return found_;
        searched_ = true;
        searchedFrom_ = p;
        found_ = find(text_, needle_, p);
        return found_;
    }

private:
    std::string_view text_;
    std::string_view needle_;
    bool searched_ = false;
    std::size_t searchedFrom_ = 0;
    std::size_t found_ = none;
};

// The upper-case form of a tag opening, else its lower-case form, each with its own finder.
class NextOpeningFinder {
public:
    NextOpeningFinder(std::string_view text, std::string_view upper, std::string_view lower)
        : upper_(text, upper), lower_(text, lower) {}

    std::size_t from(std::size_t p) {
        const std::size_t u = upper_.from(p);
        return u != none ? u : lower_.from(p);
    }

private:
    NextFinder upper_;
    NextFinder lower_;
};

}  // namespace common::textsearch
