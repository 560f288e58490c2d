// SPDX-License-Identifier: GPL-3.0-or-later
// Show Matching Tag: the tag at the caret and its partner, counting same-name elements in between.
#include <string>

#include "editor/HtmlStyler.h"
#include "typing/CaretWindow.h"
#include "typing/HtmlNames.h"
#include "typing/TagScan.h"

namespace typing {
namespace {

using scan::none;
using scan::TagKind;

// The "<" of the end tag that closes the element whose start tag ends at
// `from`, reading forward, or none.
std::size_t endTagAfter(std::string_view text, std::size_t from, std::string_view name) {
    if (scan::isRawTextName(name)) return scan::nextEndTag(text, from, name);
    int depth = 1;
    for (std::size_t lt = scan::nextOpen(text, from); lt != none; lt = scan::nextOpen(text, lt + 1)) {
        const scan::TagHead head = scan::readHead(text, lt);
        if (head.kind == TagKind::Other) continue;
        const std::string_view found = head.name(text);
        const bool same = ascii::equalsIgnoringCase(found, name);
        if (head.kind == TagKind::End) {
            if (same && --depth == 0) return lt;
            continue;
        }
        if (same) {
            if (!scan::closesItself(text, scan::tagEnd(text, lt))) ++depth;
        } else if (scan::isRawTextName(found) && !scan::closesItself(text, scan::tagEnd(text, lt))) {
            // Its body is text, tags or not.
            lt = scan::nextEndTag(text, lt + 1, found);
            if (lt == none) return none;
        }
    }
    return none;
}

// The "<" of the start tag of the element that the end tag at `limit` closes,
// reading back, or none.
std::size_t startTagBefore(std::string_view text, std::size_t limit, std::string_view name) {
    if (scan::isRawTextName(name)) return scan::rawTextStart(text, limit, name);
    int depth = 1;
    for (std::size_t lt = scan::lastOpen(text, limit); lt != none; lt = lt ? scan::lastOpen(text, lt) : none) {
        const scan::TagHead head = scan::readHead(text, lt);
        if (head.kind == TagKind::Other) continue;
        const std::string_view found = head.name(text);
        const bool same = ascii::equalsIgnoringCase(found, name);
        if (head.kind == TagKind::Start) {
            if (same && !scan::closesItself(text, scan::tagEnd(text, lt)) && --depth == 0) return lt;
            continue;
        }
        if (same) {
            ++depth;
        } else if (scan::isRawTextName(found)) {
            lt = scan::rawTextStart(text, lt, found);
            if (lt == none) return none;
        }
    }
    return none;
}

}  // namespace

std::optional<TagPair> matchingTags(const CaretText& at) {
    const CaretText t = withinReach(at);
    const std::string_view b = t.before;
    const std::string_view a = t.after;
    const std::size_t n = b.size();

    // Where the tag at the caret starts: at the caret, or before it when the
    // colouring is in a tag there or has just ended one.
    bool startsAtCaret = !a.empty() && a[0] == '<';
    std::size_t lt = none;  // in `before`
    if (!startsAtCaret) {
        const int state = stateAfter(t, n);
        std::size_t inside = n;  // the bytes of the tag before the caret end here
        if (state == htmlstyle::TagEnd) {
            if (b.empty() || b.back() != '>') return std::nullopt;  // a quote or "!" after ">"
            inside = n - 1;
        } else if (state != htmlstyle::Tag && state != htmlstyle::Quote && state != htmlstyle::QuoteEnd) {
            return std::nullopt;  // text or a comment
        }
        const std::size_t r = htmlstyle::lastReset(b.data(), inside);
        if (r == inside || b[r] != '<') return std::nullopt;
        lt = r;
    }

    // The tag's head, which the caret may split, and where the tag ends.
    std::string head;
    Range tag;
    if (startsAtCaret) {
        const std::size_t end = scan::tagEnd(a, 0);
        head.assign(a.substr(0, end));
        tag = {positionAfter(t, 0), positionAfter(t, end)};
    } else {
        head.assign(b.substr(lt));
        std::size_t end = 0;  // in `after`
        if (b.back() != '>') {
            end = htmlstyle::firstReset(a.data(), a.size());
            if (end < a.size() && a[end] == '>') ++end;
            head.append(a.substr(0, end));
        }
        tag = {positionBefore(t, lt), positionAfter(t, end)};
    }
    const scan::TagHead h = scan::readHead(head, 0);
    if (h.kind == TagKind::Other) return std::nullopt;
    const std::string_view name = h.name(head);
    const Element* e = findElement(name);
    if (e && (e->flags & VoidElement)) return std::nullopt;

    if (h.kind == TagKind::Start) {
        if (scan::closesItself(head, head.size())) return std::nullopt;
        const std::size_t from = static_cast<std::size_t>(tag.end - t.caret);
        const std::size_t partner = endTagAfter(a, from, name);
        if (partner == none) return std::nullopt;
        return TagPair{tag, {positionAfter(t, partner), positionAfter(t, scan::tagEnd(a, partner))}};
    }
    const std::size_t limit = startsAtCaret ? n : lt;
    const std::size_t partner = startTagBefore(b, limit, name);
    if (partner == none) return std::nullopt;
    return TagPair{tag, {positionBefore(t, partner), positionBefore(t, scan::tagEnd(b.substr(0, limit), partner))}};
}

}  // namespace typing
