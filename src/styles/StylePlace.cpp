// SPDX-License-Identifier: GPL-3.0-or-later
// Locating the style block's place in the head and putting a new block there.
#include "styles/StylePlace.h"

#include <algorithm>

#include "common/TextSearch.h"

namespace styles {

namespace {

using textsearch::none;

// The first of the two forms of a tag at or after `from`, whichever comes first.
std::size_t findEitherCase(std::string_view text, std::string_view upper, std::string_view lower, std::size_t from) {
    return std::min(textsearch::find(text, upper, from), textsearch::find(text, lower, from));
}

bool blankUpToLineEnd(std::string_view text, std::size_t from, std::size_t& lineEnd) {
    const std::size_t lf = text.find('\n', from);
    lineEnd = lf == none ? text.size() : lf + 1;
    for (std::size_t i = from; i < (lf == none ? text.size() : lf); ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r') return false;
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

    std::size_t end = styleEnd + 8;
    std::size_t lineEnd = end;
    // Text sharing the end tag's line is not part of the block and stays.
    if (blankUpToLineEnd(text, end, lineEnd)) end = lineEnd;
    place.removed = end - start;

    const std::size_t reserved = findEitherCase(text, "<!R", "<!r", start);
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
