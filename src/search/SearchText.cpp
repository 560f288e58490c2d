// SPDX-License-Identifier: GPL-3.0-or-later
// Caseless plain-text search over byte strings and the replace-all rule.
#include "search/SearchText.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/AsciiCase.h"

namespace search {

namespace {

// ASCII letters folded to lower case, looked up per byte in the inner loop.
constexpr std::array<unsigned char, 256> makeFoldTable() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(common::ascii::lower(static_cast<char>(i)));
    return t;
}

// Built at compile time with an entry for each of the 256 byte values, so a lookup needs no range
// check.
constexpr std::array<unsigned char, 256> fold = makeFoldTable();

// Plain char may be signed; without the cast a byte from 0x80 up could become a negative index.
inline unsigned char folded(char c) { return fold[static_cast<unsigned char>(c)]; }

}  // namespace

CaselessFinder::CaselessFinder(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {
    // Leaves limit_ at 0, so find() returns npos at once for an empty or overlong needle.
    if (needle_.empty() || needle_.size() > text_.size()) return;
    const unsigned char first = folded(needle_[0]);
    lower_ = static_cast<char>(first);
    // For a first byte that is not a letter both cases are the same, and find() then skips the
    // second scan.
    upper_ = (first >= 'a' && first <= 'z') ? static_cast<char>(first - 'a' + 'A') : lower_;
    // With 10 bytes of text and a needle of 3 this is 8: a match can start at 0 to 7. The bound
    // also keeps the comparison in find() inside the text.
    limit_ = text_.size() - needle_.size() + 1;
    nextLower_ = nextUpper_ = limit_;
}

// Requires `at` to be no greater than limit_, or the length given to memchr would wrap around.
// Returns limit_ for "no more".
std::size_t CaselessFinder::nextOf(char c, std::size_t at) const {
    const void* hit = std::memchr(text_.data() + at, c, limit_ - at);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data()) : limit_;
}

std::size_t CaselessFinder::find(std::size_t from) {
    if (from >= limit_) return npos;
    // A remembered place stays right while it is not behind `from` and was found
    // scanning from no later than `from`; otherwise it is looked up again.
    if (from < scannedFrom_) {
        // The first call always lands here, since scannedFrom_ starts as npos.
        nextLower_ = nextOf(lower_, from);
        nextUpper_ = upper_ == lower_ ? limit_ : nextOf(upper_, from);
    } else {
        if (nextLower_ < from) nextLower_ = nextOf(lower_, from);
        if (upper_ != lower_ && nextUpper_ < from) nextUpper_ = nextOf(upper_, from);
    }
    scannedFrom_ = from;
    const std::size_t n = needle_.size();
    for (;;) {
        // The nearer of the two cases is the next candidate; both at limit_ means none is left.
        const std::size_t a = std::min(nextLower_, nextUpper_);
        if (a >= limit_) return npos;
        std::size_t i = 1;
        while (i < n && folded(text_[a + i]) == folded(needle_[i])) ++i;
        if (i == n) return a;
        const std::size_t after = a + 1;
        scannedFrom_ = after;
        // Only the case that supplied the failed candidate is looked up again; the other place is
        // still ahead and stays valid.
        if (nextLower_ == a) nextLower_ = after < limit_ ? nextOf(lower_, after) : limit_;
        if (nextUpper_ == a) nextUpper_ = after < limit_ ? nextOf(upper_, after) : limit_;
    }
}

std::size_t findCaseless(std::string_view text, std::string_view needle, std::size_t from) {
    return CaselessFinder(text, needle).find(from);
}

TailReplacement replaceAllAfter(std::string_view text, std::size_t selectionStart, std::size_t selectionEnd,
                                std::string_view needle, std::string_view replacement) {
    TailReplacement r;
    r.start = std::min(selectionStart, text.size());
    // A selection end before its start is raised to the start, giving an empty selection.
    const std::size_t selEnd = std::clamp(selectionEnd, r.start, text.size());
    r.text.assign(replacement);
    r.end = selEnd;
    std::size_t pos = selEnd;
    CaselessFinder finder(text, needle);
    for (;;) {
        const std::size_t m = finder.find(pos);
        if (m == npos) break;
        // The unchanged text between matches is copied too, since the result replaces one
        // continuous range. In "one cat Cat" with [4, 7) selected, "cat" replaced by "dog" gives
        // start 4, end 11, text "dog dog" and one match. Text after the last match stays out of
        // the range.
        r.text.append(text.substr(pos, m - pos));
        r.text.append(replacement);
        pos = m + needle.size();
        r.end = pos;
        ++r.matches;
    }
    return r;
}

std::string notFoundQuestion(const std::string& searchText) {
    return searchText + "  Not found\nStart from the beginning?";
}

std::string notFoundNotice(const std::string& searchText) { return searchText + "  Not found"; }

}  // namespace search
