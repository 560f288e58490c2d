// SPDX-License-Identifier: GPL-3.0-or-later
// The Styles dialog's block and the body start tag's background attribute.
#include "styles/StylesPage.h"

#include <algorithm>

#include "common/AsciiCase.h"
#include "common/TextSearch.h"

namespace styles {

namespace {

using common::textsearch::findUpperElseLower;
using common::textsearch::none;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Replaces text[from, to) by `with`; a caret after the span moves with the text
// behind it, one inside the span goes to the end of the new text.
void replaceSpan(PlacedPage& page, std::size_t from, std::size_t to, std::string_view with) {
    page.text.replace(from, to - from, with);
    if (page.caret >= to)
        page.caret = page.caret - (to - from) + with.size();
    else if (page.caret > from)
        page.caret = from + with.size();
}

// Where a tag line goes after the line holding the tag at `tag`, and whether a
// line feed must come first (the tag stands on the last line).
std::size_t startOfNextLine(std::string_view text, std::size_t tag, bool& needsLineFeed) {
    const std::size_t lf = text.find('\n', tag);
    needsLineFeed = lf == none;
    return lf == none ? text.size() : lf + 1;
}

// The value in quotes: double ones, unless the value holds a double quote and
// no single one.
std::string quoted(std::string_view value) {
    const char q = value.find('"') != none && value.find('\'') == none ? '\'' : '"';
    std::string out(1, q);
    out.append(value);
    out.push_back(q);
    return out;
}

}  // namespace

std::string stylesDialogBlock(const StyleSet& set, std::string_view titlePrefix, std::string_view reserved) {
    return buildStyleBlock(set, titlePrefix, reserved.empty() ? defaultBlockTail : reserved);
}

std::string backgroundTagLine(std::string_view imageName) { return "<BODY BACKGROUND=" + quoted(imageName) + ">\n"; }

StartTag readStartTag(std::string_view text, std::size_t start, std::size_t nameLength) {
    StartTag tag;
    const std::size_t n = text.size();
    std::size_t p = std::min(start + nameLength, n);
    tag.attributesEnd = p;
    for (;;) {
        while (p < n && isSpace(text[p])) ++p;
        if (p >= n || text[p] == '<') {
            tag.end = p;
            return tag;
        }
        if (text[p] == '>') {
            tag.end = p + 1;
            tag.closed = true;
            return tag;
        }
        if (text[p] == '/' || text[p] == '=' || text[p] == '"' || text[p] == '\'') {
            ++p;  // a stray mark between attributes
            continue;
        }
        TagAttribute a;
        a.nameStart = p;
        while (p < n && !isSpace(text[p]) && text[p] != '=' && text[p] != '>' && text[p] != '<' && text[p] != '/') ++p;
        a.nameEnd = a.end = p;
        std::size_t q = p;
        while (q < n && isSpace(text[q])) ++q;
        if (q < n && text[q] == '=') {
            ++q;
            while (q < n && isSpace(text[q])) ++q;
            a.hasValue = true;
            if (q < n && (text[q] == '"' || text[q] == '\'')) {
                a.quote = text[q];
                a.valueStart = q + 1;
                const std::size_t close = text.find(a.quote, a.valueStart);
                const std::size_t nextTag = text.find('<', a.valueStart);
                if (close == none || (nextTag != none && nextTag < close)) {
                    // A quote that never closes: the value ends before the next ">" on its line.
                    const std::size_t lf = text.find('\n', a.valueStart);
                    const std::size_t gt = text.find('>', a.valueStart);
                    a.valueEnd = a.end = std::min({lf, gt, nextTag, n});
                    tag.attributes.push_back(a);
                    tag.attributesEnd = a.end;
                    if (a.end == gt) {
                        p = a.end;
                        continue;
                    }
                    tag.end = a.end;
                    return tag;
                }
                a.valueEnd = close;
                a.end = close + 1;
            } else {
                a.valueStart = q;
                while (q < n && !isSpace(text[q]) && text[q] != '>' && text[q] != '<') ++q;
                a.valueEnd = a.end = q;
            }
            p = a.end;
        }
        tag.attributes.push_back(a);
        tag.attributesEnd = a.end;
    }
}

std::size_t findBodyTag(std::string_view text, std::size_t from) {
    const std::size_t tag = findUpperElseLower(text, "<BODY", "<body", from);
    return tag != none ? tag : findBodyTagInAnyCase(text, from);
}

std::size_t findBodyTagInAnyCase(std::string_view text, std::size_t from) {
    constexpr std::string_view name = "<body";
    for (std::size_t p = text.find('<', from); p != none && text.size() - p >= name.size(); p = text.find('<', p + 1))
        if (common::ascii::equalsIgnoringCase(text.substr(p, name.size()), name)) return p;
    return none;
}

const TagAttribute* findAttribute(const StartTag& tag, std::string_view text, std::string_view name) {
    for (const TagAttribute& a : tag.attributes)
        if (common::ascii::equalsIgnoringCase(text.substr(a.nameStart, a.nameEnd - a.nameStart), name)) return &a;
    return nullptr;
}

void putBackgroundTag(PlacedPage& page, std::string_view imageName) {
    const std::string_view text = page.text;
    const std::size_t body = findBodyTag(text, 0);
    if (body != none) {
        const StartTag tag = readStartTag(text, body, 5);
        if (const TagAttribute* a = findAttribute(tag, text, "BACKGROUND")) {
            if (!a->hasValue) {
                replaceSpan(page, a->nameEnd, a->nameEnd, "=" + quoted(imageName));
                return;
            }
            if (text.substr(a->valueStart, a->valueEnd - a->valueStart) == imageName) return;
            // A value in quotes of its own keeps them when the new one allows it.
            std::string value = quoted(imageName);
            if (a->quote == '\'' && imageName.find('\'') == none) value = "'" + std::string(imageName) + "'";
            replaceSpan(page, a->quote ? a->valueStart - 1 : a->valueStart, a->end, value);
            return;
        }
        const std::string added = " BACKGROUND=" + quoted(imageName) + (tag.closed ? "" : ">");
        replaceSpan(page, tag.attributesEnd, tag.attributesEnd, added);
        return;
    }
    std::size_t anchor = findUpperElseLower(text, "</HEAD>", "</head>", 0);
    if (anchor == none) anchor = findUpperElseLower(text, "</STYLE>", "</style>", 0);
    if (anchor == none) return;
    bool needsLineFeed = false;
    const std::size_t at = startOfNextLine(text, anchor, needsLineFeed);
    const std::string line = backgroundTagLine(imageName);
    replaceSpan(page, at, at, needsLineFeed ? "\n" + line : line);
}

}  // namespace styles
