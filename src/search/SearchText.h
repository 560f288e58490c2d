// SPDX-License-Identifier: GPL-3.0-or-later
// Plain-text matching without regard to ASCII letter case, replace-all and the not-found texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace search {

constexpr std::size_t npos = std::string_view::npos;

// Position of the first occurrence of needle in text at or after `from`, comparing
// ASCII letters without regard to case and every other byte exactly; npos when there
// is none, when needle is empty or when `from` lies beyond the text.
std::size_t findCaseless(std::string_view text, std::string_view needle, std::size_t from);

// The same search repeated over one text with rising start positions: it remembers
// where each case of the needle's first byte occurs next, so a whole pass over the
// text reads every byte a bounded number of times however many matches it holds.
class CaselessFinder {
public:
    // Both views must outlive the finder.
    CaselessFinder(std::string_view text, std::string_view needle);
    std::size_t find(std::size_t from);

private:
    std::size_t nextOf(char c, std::size_t at) const;

    std::string_view text_;
    std::string_view needle_;
    char lower_ = 0;
    char upper_ = 0;
    std::size_t limit_ = 0;  // one past the last place a match can start; 0 when none can
    std::size_t nextLower_ = 0;
    std::size_t nextUpper_ = 0;
    std::size_t scannedFrom_ = npos;  // the start the remembered places were found from
};

// What Replace All does to a text: the selection [selectionStart, selectionEnd) is
// replaced first, whatever it holds; then every occurrence of needle after the
// selection, left to right and never overlapping, each search starting after the
// text just put in, so a replacement that contains needle is not searched again.
// Text before the selection is never touched.
struct TailReplacement {
    std::size_t start = 0;    // first byte replaced: the selection's start
    std::size_t end = 0;      // one past the last byte replaced (the last match's end)
    std::string text;         // what takes the place of [start, end)
    std::size_t matches = 0;  // occurrences replaced after the selection
    // Where the caret ends, in the changed text: after the last text put in.
    std::size_t caret() const { return start + text.size(); }
};

// selectionStart and selectionEnd are clamped to the text; an empty needle replaces
// the selection only.
TailReplacement replaceAllAfter(std::string_view text, std::size_t selectionStart, std::size_t selectionEnd,
                                std::string_view needle, std::string_view replacement);

// The question when nothing more is found after the caret, and the notice when the
// whole text holds no match; both begin with the search text itself.
std::string notFoundQuestion(const std::string& searchText);
std::string notFoundNotice(const std::string& searchText);

}  // namespace search
