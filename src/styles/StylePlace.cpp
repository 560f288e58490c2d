// SPDX-License-Identifier: GPL-3.0-or-later
// Locating the style block's place in the head and putting a new block there.
#include "styles/StylePlace.h"

#include <algorithm>

#include "common/AsciiCase.h"
#include "common/TextSearch.h"

namespace styles {

namespace {

using common::textsearch::none;

// The first of the two forms of a tag at or after `from`, whichever comes first.
std::size_t findEitherCase(std::string_view text, std::string_view upper, std::string_view lower, std::size_t from) {
    return std::min(common::textsearch::find(text, upper, from), common::textsearch::find(text, lower, from));
}

bool blankUpToLineEnd(std::string_view text, std::size_t from, std::size_t& lineEnd) {
    const std::size_t lf = text.find('\n', from);
    lineEnd = lf == none ? text.size() : lf + 1;
    for (std::size_t i = from; i < (lf == none ? text.size() : lf); ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r') return false;
    return true;
}

bool isBlankOrCr(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A line of the program's own rules: one of the twelve selectors, then blanks
// or the brace, then the rule through its closing brace.
bool isProgramRule(std::string_view line) {
    while (!line.empty() && isBlankOrCr(line.front())) line.remove_prefix(1);
    while (!line.empty() && isBlankOrCr(line.back())) line.remove_suffix(1);
    if (line.empty()) return true;
    static constexpr std::string_view selectors[] = {"A:LINK", "A:VISITED", "A:HOVER", "A:ACTIVE", "BODY", "HR",
                                                     "H1",     "H2",        "H3",      "H4",       "H5",   "H6"};
    for (std::string_view upper : selectors) {
        const std::string lower = common::ascii::toLower(upper);
        if (line.substr(0, upper.size()) != upper && line.substr(0, lower.size()) != lower) continue;
        const std::string_view rest = line.substr(upper.size());
        const std::size_t brace = rest.find_first_not_of(" \t");
        return brace != none && rest[brace] == '{' && line.back() == '}' && rest.find('{', brace + 1) == none;
    }
    return false;
}

// Whether the block from its start tag up to `end` holds only what the Styles
// dialog or "Blank Page" writes: the start tag alone on its line, the twelve
// rules, and from `reserved` on (when it lies inside) the reserved part.
bool isProgramsBlock(std::string_view text, std::size_t start, std::size_t end, std::size_t reserved) {
    const std::size_t tagEnd = text.find('>', start);
    std::size_t lf = text.find('\n', start);
    if (tagEnd == none || lf == none || lf >= end) return false;
    for (std::size_t i = tagEnd + 1; i < lf; ++i)
        if (!isBlankOrCr(text[i])) return false;
    const std::size_t rulesEnd = reserved != none && reserved < end ? reserved : end;
    for (std::size_t from = lf + 1; from < rulesEnd; from = lf + 1) {
        lf = text.find('\n', from);
        const std::size_t lineEnd = lf == none || lf > rulesEnd ? rulesEnd : lf;
        if (!isProgramRule(text.substr(from, lineEnd - from))) return false;
        if (lf == none) break;
    }
    return true;
}

}  // namespace

StylePlace locateStylePlace(std::string_view text) {
    StylePlace place;
    // Tags count in either letter case (the case filter may have lowered them);
    // the first one of either case is the one meant, so a tag in the other case
    // further on never widens the region.
    const std::size_t headEnd = findEitherCase(text, "</HEAD>", "</head>", 0);
    std::size_t styleStart = findEitherCase(text, "<STYLE TYPE=", "<style type=", 0);
    // A style block of the body is not the head's.
    if (styleStart != none && headEnd != none && styleStart > headEnd) styleStart = none;
    std::size_t start = styleStart;
    if (styleStart == none) {
        std::size_t tag = findEitherCase(text, "</TITLE>", "</title>", 0);
        std::size_t tagLength = 8;
        if (tag == none) {
            place.titlePrefix = "<TITLE>Dummy Title</TITLE>\n";
            tag = findEitherCase(text, "<HEAD>", "<head>", 0);
            tagLength = 6;
        }
        if (tag == none) {
            place.error = PlaceError::noHeader;
            return place;
        }
        // The block goes at the start of the line after the tag; a tag on the
        // last line gets it straight after itself.
        const std::size_t lf = text.find('\n', tag);
        start = lf == none ? tag + tagLength : lf + 1;
    }

    // The block's own end: the first end tag after its start.
    const std::size_t styleEnd = findEitherCase(text, "</STYLE>", "</style>", styleStart == none ? 0 : styleStart);
    if (styleEnd == none && headEnd == none) {
        place.error = PlaceError::noHeadEnd;
        return place;
    }
    place.start = start;

    // Only a whole old block closed before the head ends is replaced; the region
    // never passes the head's end.
    if (styleStart == none || styleEnd == none) return place;
    if (headEnd != none && styleEnd > headEnd) return place;

    const std::size_t reserved = findEitherCase(text, "<!R", "<!r", start);
    // A style end tag that stands before the block's start tag may be the end
    // the user meant for the text between them, so the block is the user's
    // own typing: the new block goes in front of it and nothing is removed,
    // unless the block is plainly one the program wrote.
    if (findEitherCase(text, "</STYLE>", "</style>", 0) < styleStart &&
        !isProgramsBlock(text, styleStart, styleEnd, reserved))
        return place;

    std::size_t end = styleEnd + 8;
    std::size_t lineEnd = end;
    // Text sharing the end tag's line is not part of the block and stays.
    if (blankUpToLineEnd(text, end, lineEnd)) end = lineEnd;
    place.removed = end - start;

    if (reserved != none && reserved < end) place.reserved.assign(text.substr(reserved, end - reserved));
    return place;
}

PlacedPage putStyleBlock(std::string_view text, std::size_t caret, const StylePlace& place, std::string_view block) {
    PlacedPage page;
    const std::size_t start = std::min(place.start, text.size());
    const std::size_t after = std::min(start + place.removed, text.size());
    page.text.reserve(text.size() - (after - start) + block.size());
    page.text.append(text.substr(0, start));
    page.text.append(block);
    page.text.append(text.substr(after));

    if (caret >= after)
        page.caret = caret - (after - start) + block.size();
    else if (caret >= start)
        page.caret = start + block.size();
    else
        page.caret = caret;
    return page;
}

std::string placeErrorText(PlaceError error) {
    switch (error) {
    case PlaceError::noHeader:
        return "Unable to locate HTML Header\nTry making a Blank HTML Page (see help)";
    case PlaceError::noHeadEnd:
        return "Unable to locate /HTML Header\nTry making a Blank HTML Page (see help)";
    case PlaceError::none:
        break;
    }
    return {};
}

}  // namespace styles
