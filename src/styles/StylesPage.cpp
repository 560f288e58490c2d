// SPDX-License-Identifier: GPL-3.0-or-later
// The Styles dialog's block and body start tag.
#include "styles/StylesPage.h"

#include "common/TextSearch.h"

namespace styles {

namespace {

using textsearch::findUpperElseLower;
using textsearch::none;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Replaces text[from, to) by `with`; a caret after the span moves with the text
// behind it, one inside the span goes to the end of the new text.
void replaceSpan(PlacedPage& page, std::size_t from, std::size_t to, std::string_view with) {
    page.text.replace(from, to - from, with);
    if (page.caret >= to)
        page.caret = page.caret - (to - from) + with.size();
    else if (page.caret > from)
        page.caret = from + with.size();
}

// The end of the body start tag at `start`: one past its ">". A tag whose ">"
// does not come before the next "<" ends with its line, or before a "<" on it.
std::size_t bodyTagEnd(std::string_view text, std::size_t start) {
    const std::size_t close = text.find('>', start);
    const std::size_t nextTag = text.find('<', start + 1);
    if (close != none && (nextTag == none || close < nextTag)) return close + 1;
    std::size_t lineEnd = text.find('\n', start);
    lineEnd = lineEnd == none ? text.size() : lineEnd;
    return nextTag != none && nextTag < lineEnd ? nextTag : lineEnd;
}

// Where a tag line goes after the line holding the tag at `tag`, and whether a
// line feed must come first (the tag stands on the last line).
std::size_t startOfNextLine(std::string_view text, std::size_t tag, bool& needsLineFeed) {
    const std::size_t lf = text.find('\n', tag);
    needsLineFeed = lf == none;
    return lf == none ? text.size() : lf + 1;
}

}  // namespace

std::string stylesDialogBlock(const StyleSet& set, std::string_view titlePrefix, std::string_view reserved) {
    return buildStyleBlock(set, titlePrefix, reserved.empty() ? defaultBlockTail : reserved);
}

std::string backgroundTagLine(std::string_view imageName) {
    return "<BODY BACKGROUND=\"" + std::string(imageName) + "\">\n";
}

void putBackgroundTag(PlacedPage& page, std::string_view imageName) {
    const std::string line = backgroundTagLine(imageName);
    const std::string_view text = page.text;
    const std::size_t body = findUpperElseLower(text, "<BODY", "<body", 0);
    if (body != none) {
        std::size_t end = bodyTagEnd(text, body);
        std::size_t rest = end;
        while (rest < text.size() && isBlank(text[rest])) ++rest;
        // A blank rest of the line goes with the tag; the new line brings its own line feed.
        if (rest == text.size())
            end = rest;
        else if (text[rest] == '\n')
            end = rest + 1;
        replaceSpan(page, body, end, line);
        return;
    }
    std::size_t anchor = findUpperElseLower(text, "</HEAD>", "</head>", 0);
    if (anchor == none) anchor = findUpperElseLower(text, "</STYLE>", "</style>", 0);
    if (anchor == none) return;
    bool needsLineFeed = false;
    const std::size_t at = startOfNextLine(text, anchor, needsLineFeed);
    replaceSpan(page, at, at, needsLineFeed ? "\n" + line : line);
}

}  // namespace styles
