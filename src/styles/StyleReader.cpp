// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a page's style block back into a style set, value by value in writing order.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/AsciiCase.h"
#include "common/TextSearch.h"
#include "styles/StyleSet.h"
#include "styles/StylesPage.h"

namespace styles {

namespace {

using common::textsearch::none;

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
int hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
using common::ascii::equalsIgnoringCase;

std::string_view trimmed(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A cursor through one rule line; every search goes forward from where the
// previous value ended and stays inside the line.
class RuleLine {
public:
    explicit RuleLine(std::string_view line) : line_(line) {}

    std::size_t position() const { return pos_; }
    void moveTo(std::size_t p) { pos_ = p; }
    std::size_t find(char c, std::size_t from) const { return line_.find(c, from); }
    std::size_t find(char c) const { return find(c, pos_); }

    // The text from `start` up to the next "P", or else the next "p"; none when
    // neither follows. A size that holds a "P" of its own ends instead where
    // the text the writer puts after a size (`follower`) begins, when that
    // comes before the next ";".
    bool sizeAt(std::size_t start, std::string_view follower, std::string& size, std::size_t& end) const {
        std::size_t p = find('P', start);
        if (p == none) p = find('p', start);
        if (p == none) return false;
        if (line_.compare(p, follower.size(), follower) != 0) {
            const std::size_t written = line_.find(follower, p);
            if (written != none && line_.find(';', start) >= written) p = written;
        }
        size.assign(line_.substr(start, p - start));
        end = p;
        return true;
    }

    // The colour after the next "#": its leading hexadecimal digits (red, green,
    // blue; none gives 0) up to the following ";". The reading goes on after that
    // ";", or at the end of the line when none follows.
    bool colour(framework::Colour& out) {
        const std::size_t hash = find('#');
        if (hash == none) return false;
        std::uint32_t value = 0;
        for (std::size_t i = hash + 1; i < line_.size() && isHexDigit(line_[i]); ++i)
            value = ((value << 4) | static_cast<std::uint32_t>(hexValue(line_[i]))) & 0xFFFFFFu;
        out = static_cast<framework::Colour>(((value & 0xFF) << 16) | (value & 0xFF00) | (value >> 16));
        pastNext(';', hash + 1);
        return true;
    }

    // The choice after the next ":": the text up to the following ";" (or "}",
    // or the end of the line), trimmed, compared with the keywords without
    // regard to case. Text that matches none leaves the choice as it was. A
    // property written without a value (an unset choice) is read as unset:
    // nothing stands before the "}", or the text before the next ";" holds the
    // next property's name and ":", where the reading then goes on.
    template <std::size_t N>
    void choice(const char* const (&words)[N], int& out) {
        const std::size_t colon = find(':');
        if (colon == none) return;
        std::size_t end = colon + 1;
        while (end < line_.size() && line_[end] != ';' && line_[end] != '}' && line_[end] != ':') ++end;
        const std::string_view value = trimmed(line_.substr(colon + 1, end - colon - 1));
        if (end < line_.size() && line_[end] == ':') {
            out = unsetChoice;
            pos_ = colon + 1;
            return;
        }
        pos_ = end < line_.size() && line_[end] == ';' ? end + 1 : end;
        if (value.empty()) {
            out = unsetChoice;
            return;
        }
        for (std::size_t k = 0; k < N; ++k)
            if (equalsIgnoringCase(value, words[k])) out = static_cast<int>(k);
    }

    void passOver(char c) {
        const std::size_t p = find(c);
        if (p != none) pos_ = p + 1;
    }

private:
    // Moves past the next `c` from `from` (or to the end of the line); returns
    // where the value before it ends.
    std::size_t pastNext(char c, std::size_t from) {
        const std::size_t p = find(c, from);
        const std::size_t end = p == none ? line_.size() : p;
        pos_ = p == none ? line_.size() : p + 1;
        return end;
    }

    std::string_view line_;
    std::size_t pos_ = 0;
};

constexpr const char* decorationWords[] = {"NONE", "UNDERLINE", "LINE-THROUGH", "OVERLINE", "BLINK"};
constexpr const char* weightWords[] = {"BOLD", "ITALIC", "NORMAL", "BOLDER", "LIGHTER"};
constexpr const char* alignmentWords[] = {"CENTER", "LEFT", "RIGHT"};

bool isLinkState(StyleElement e) { return indexOf(e) <= indexOf(StyleElement::AActive); }
bool isHeading(StyleElement e) { return indexOf(e) >= indexOf(StyleElement::H1); }

void parseHrRule(RuleLine& line, StyleRule& r) {
    const std::size_t colon = line.find(':', 0);
    if (colon != none) {
        std::size_t end = colon + 1;
        line.moveTo(line.sizeAt(colon + 1, "PX; BACKGROUND-COLOR: #", r.size, end) ? end : colon + 1);
    }
    line.colour(r.foreColour);
    const std::size_t border = line.find(':');
    if (border != none) {
        std::size_t end = border + 1;
        line.moveTo(line.sizeAt(border + 1, "PX OUTSET #", r.borderWidth, end) ? end : border + 1);
    }
    line.colour(r.backColour);
}

void parseTextRule(StyleElement e, RuleLine& line, StyleRule& r) {
    // The link states' selector holds a colon of its own.
    std::size_t colon = line.find(':', 0);
    if (colon != none && isLinkState(e)) colon = line.find(':', colon + 1);
    if (colon != none) {
        // The colour is sought after the size, which may hold a "#" of its own.
        std::size_t end = colon + 1;
        line.moveTo(line.sizeAt(colon + 1, "PX; COLOR: #", r.size, end) ? end : colon + 1);
    }
    line.colour(r.foreColour);
    if (!line.colour(r.backColour)) r.backColour = 0;
    if (e == StyleElement::Body) {
        line.passOver('%');
        line.passOver('%');
    }
    line.choice(decorationWords, r.decoration);
    line.choice(weightWords, r.weight);
    if (isHeading(e)) line.choice(alignmentWords, r.alignment);
}

// The body start tag at `at`: its BACKGROUND attribute (any letter case,
// quoted or not) names the background image; a tag without one gives an empty
// name. A name that is not empty ticks "Use Background Image".
void readBodyTag(std::string_view text, std::size_t at, StyleSet& set) {
    const StartTag tag = readStartTag(text, at, 5);
    const TagAttribute* background = findAttribute(tag, text, "BACKGROUND");
    if (!background) {
        set.backgroundImage.clear();
        return;
    }
    set.backgroundImage.assign(text.substr(background->valueStart, background->valueEnd - background->valueStart));
    if (!set.backgroundImage.empty()) set.useBackgroundImage = true;
}

// The selectors in the order they are sought, then the body tag; each is
// sought as written and, when absent, in lower case.
constexpr int selectorCount = 13;
constexpr const char* upperSelectors[selectorCount] = {
    "A:LINK", "A:VISITED", "A:HOVER", "A:ACTIVE", "BODY", "HR", "H1", "H2", "H3", "H4", "H5", "H6", "<BODY"};
constexpr const char* lowerSelectors[selectorCount] = {
    "a:link", "a:visited", "a:hover", "a:active", "body", "hr", "h1", "h2", "h3", "h4", "h5", "h6", "<body"};

// Finds selectors from given positions. While every selector is found close by
// (a page whose block holds its rules) each search stops at its match; the
// first search that runs to the end of the text without a match instead makes
// one pass that notes where every selector occurs, so the searches that follow
// (each from the top or from the last match) cost no further passes.
class SelectorSearch {
public:
    explicit SelectorSearch(std::string_view text) : text_(text) {}

    std::size_t find(int selector, std::size_t from) {
        if (!indexed_) {
            const std::size_t hit = findWhole(upperSelectors[selector], from);
            // Positions are noted in 32 bits; larger texts keep searching.
            if (hit != none || text_.size() > UINT32_MAX)
                return hit != none ? hit : findWhole(lowerSelectors[selector], from);
            buildIndex();
        }
        const std::size_t upper = firstAtOrAfter(positions_[selector], from);
        return upper != none ? upper : firstAtOrAfter(positions_[selectorCount + selector], from);
    }

private:
    static std::size_t firstAtOrAfter(const std::vector<std::uint32_t>& at, std::size_t from) {
        const auto it = std::lower_bound(at.begin(), at.end(), from);
        return it == at.end() ? none : *it;
    }

    bool matches(std::size_t p, const char* form) const {
        const std::size_t length = std::char_traits<char>::length(form);
        return length <= text_.size() - p && text_.compare(p, length, form) == 0;
    }

    // A selector counts only as a word of its own, so "HR" is not found inside
    // "LINE-THROUGH"; the body tag's "<" is no part of a word, so "BODY" is
    // found in "<BODY" as the selector of a missing rule.
    static bool isWordByte(char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    }
    bool standsAlone(std::size_t p, std::size_t length) const {
        return (p == 0 || !isWordByte(text_[p - 1])) && (p + length >= text_.size() || !isWordByte(text_[p + length]));
    }

    // The first occurrence of a form at or after `from`; a selector's only where it stands alone.
    std::size_t findWhole(const char* form, std::size_t from) const {
        const std::size_t length = std::char_traits<char>::length(form);
        for (std::size_t hit = common::textsearch::find(text_, form, from); hit != none;
             hit = common::textsearch::find(text_, form, hit + 1))
            if (form[0] == '<' || standsAlone(hit, length)) return hit;
        return none;
    }

    void note(int form, std::size_t p) {
        const char* const text = form < selectorCount ? upperSelectors[form] : lowerSelectors[form - selectorCount];
        if (text[0] == '<' || standsAlone(p, std::char_traits<char>::length(text)))
            positions_[form].push_back(static_cast<std::uint32_t>(p));
    }

    // One pass over the text; each position is looked at by its first two
    // characters, so most of them cost a table look-up.
    void buildIndex() {
        indexed_ = true;
        const std::size_t n = text_.size();
        for (std::size_t p = 0; p < n; ++p) {
            const char c = text_[p];
            const char next = p + 1 < n ? text_[p + 1] : '\0';
            const int lower = (c >= 'a' && c <= 'z') ? selectorCount : 0;
            const char* const* forms = lower ? lowerSelectors : upperSelectors;
            switch (c) {
            case 'A':
            case 'a':
                if (next != ':') break;
                for (int k = 0; k < 4; ++k)
                    if (matches(p, forms[k])) note(lower + k, p);
                break;
            case 'B':
            case 'b':
                if (matches(p, forms[4])) note(lower + 4, p);
                break;
            case 'H':
            case 'h':
                if (next == (lower ? 'r' : 'R'))
                    note(lower + 5, p);
                else if (next >= '1' && next <= '6')
                    note(lower + 6 + (next - '1'), p);
                break;
            case '<':
                if (matches(p, upperSelectors[12]))
                    note(12, p);
                else if (matches(p, lowerSelectors[12]))
                    note(selectorCount + 12, p);
                break;
            default:
                break;
            }
        }
    }

    std::string_view text_;
    bool indexed_ = false;
    // Where each form occurs, in text order: upper forms first, then lower.
    std::vector<std::uint32_t> positions_[2 * selectorCount];
};

}  // namespace

void parseStyleRule(StyleElement e, std::string_view text, StyleSet& set) {
    RuleLine line(text);
    StyleRule& r = set.rule(e);
    if (e == StyleElement::Hr)
        parseHrRule(line, r);
    else
        parseTextRule(e, line, r);
}

bool readStyleBlock(std::string_view text, StyleSet& set) {
    const std::size_t start = common::textsearch::findUpperElseLower(text, "<STYLE TYPE=", "<style type=", 0);
    if (start == none) return false;
    if (common::textsearch::findUpperElseLower(text, "</STYLE>", "</style>", start) == none) return false;

    SelectorSearch search(text);
    // Rule lines mostly follow one another; on a page without line feeds they
    // all end at the end of the text, which is then looked for only once.
    common::textsearch::NextFinder lineFeed(text, "\n");
    std::size_t from = start;
    for (int i = 0; i < selectorCount; ++i) {
        std::size_t hit = search.find(i, from);
        // The body tag is also found in any other letter case.
        if (hit == none && i == styleElementCount) hit = findBodyTagInAnyCase(text, from);
        if (hit == none) {
            from = 0;
            continue;
        }
        from = hit;
        const std::size_t lf = lineFeed.from(hit);
        const std::string_view line = text.substr(hit, lf == none ? none : lf - hit);
        if (i < styleElementCount)
            parseStyleRule(elementAt(i), line, set);
        else
            readBodyTag(text, hit, set);
    }
    return true;
}

}  // namespace styles
