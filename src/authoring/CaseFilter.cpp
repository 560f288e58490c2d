// SPDX-License-Identifier: GPL-3.0-or-later
// The tag pass and the file-name pass of the case filter, linear in the text.
#include "authoring/CaseFilter.h"

#include <algorithm>

#include "common/AsciiCase.h"
#include "common/TextSearch.h"

namespace authoring {

using common::textsearch::NextFinder;
using common::textsearch::NextOpeningFinder;
using common::textsearch::none;

using common::ascii::lowerInPlace;

namespace {

std::size_t nearer(std::size_t a, std::size_t b) { return std::min(a, b); }  // none is the largest value

// Lowers the text between the quote at `open` and the next quote; returns that
// closing quote, or none when the value is not closed.
std::size_t lowerQuotedValue(std::string& text, NextFinder& quote, std::size_t open) {
    const std::size_t close = quote.from(open + 1);
    if (close == none) return none;
    lowerInPlace(text.data() + open + 1, text.data() + close);
    return close;
}

// Every quoted value after an opening (links, embed and image sources). With
// keepInPageLinks, a value naming a target in the same page ("#name") keeps its
// name as written.
void lowerQuotedAfter(std::string& text, std::string_view upper, std::string_view lower, bool keepInPageLinks) {
    const std::string_view view(text);
    NextOpeningFinder opening(view, upper, lower);
    NextFinder quote(view, "\"");
    std::size_t p = 0;
    for (;;) {
        const std::size_t m = opening.from(p);
        if (m == none) return;
        const std::size_t open = quote.from(m);
        if (open == none) return;
        if (keepInPageLinks && open + 1 < text.size() && text[open + 1] == '#') {
            p = open + 1;
            continue;
        }
        const std::size_t close = lowerQuotedValue(text, quote, open);
        if (close == none) return;
        p = close;
    }
}

void lowerBackground(std::string& text) {
    const std::string_view view(text);
    const std::size_t b = common::textsearch::findUpperElseLower(view, "<BODY BACKGROUND", "<body background", 0);
    if (b == none) return;
    NextFinder quote(view, "\"");
    const std::size_t open = quote.from(b);
    if (open != none) lowerQuotedValue(text, quote, open);
}

}  // namespace

void lowerTagText(std::string& text) {
    const std::size_t n = text.size();
    if (n == 0) return;
    const std::string_view view(text);
    NextFinder gt(view, ">"), lt(view, "<"), quote(view, "\"");
    std::size_t p = 0;
    for (;;) {
        std::size_t e = nearer(gt.from(p), quote.from(p));
        // Without a stop the run ends before the last character.
        if (e == none) e = n - 1;
        if (p < e) lowerInPlace(text.data() + p, text.data() + e);
        const std::size_t next = nearer(lt.from(e + 1), quote.from(e + 1));
        if (next == none) return;
        // A run that stopped at an opening quote goes on after the closing one.
        p = text[next] == '"' ? next + 1 : next;
    }
}

void lowerFileNames(std::string& text) {
    lowerBackground(text);
    lowerQuotedAfter(text, "<EMBED SRC", "<embed src", false);
    lowerQuotedAfter(text, "<A HREF", "<a href", true);
    lowerQuotedAfter(text, "<IMG SRC", "<img src", false);
}

std::string applyCaseSettings(std::string_view text, int mode, CaseOptions options) {
    std::string out(text);
    if (mode != fileNamePassOnly && options.tags) lowerTagText(out);
    if (mode != tagPassOnly && options.files) lowerFileNames(out);
    return out;
}

}  // namespace authoring
