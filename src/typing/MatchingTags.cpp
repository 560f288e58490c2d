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

// Most tags are of other names, and the first letter of the name after "<"
// or "</" tells: worked out without a branch on which of the two it is.
struct Candidate {
    std::size_t nameAt;
    bool endTag;
    bool worthALook;  // the name begins with `first` or "s" (a SCRIPT or STYLE body to pass over)
};
[[gnu::always_inline]] inline Candidate look(std::string_view text, std::size_t lt, char first) {
    // Two bytes after "<" are there or are the end of the text.
    const char c1 = lt + 1 < text.size() ? text[lt + 1] : '\0';
    const bool endTag = c1 == '/';
    const std::size_t at = lt + 1 + (endTag ? 1 : 0);
    const char c = at < text.size() ? scan::lower(text[at]) : '\0';
    return {at, endTag, c == first || c == 's'};
}

// The "<" of the end tag that closes the element whose start tag ends at
// `from`, reading forward, or none.
std::size_t endTagAfter(std::string_view text, std::size_t from, std::string_view name) {
    scan::TagBytes bytes(text);
    if (scan::isRawTextName(name)) return scan::nextEndTag(bytes, from, name);
    const char first = scan::lower(name[0]);
    int depth = 1;
    for (std::size_t lt = bytes.nextOpen(from); lt != none; lt = bytes.nextOpen(lt + 1)) {
        const Candidate c = look(text, lt, first);
        if (!c.worthALook) continue;
        if (scan::nameAt(text, c.nameAt, name)) {
            if (c.endTag) {
                if (--depth == 0) return lt;
            } else if (!scan::closesItself(text, scan::tagEnd(text, lt))) {
                ++depth;
            }
        } else if (const std::string_view raw = scan::rawTextNameAt(text, c.nameAt); !raw.empty() && !c.endTag) {
            // Its body is text, tags or not.
            if (scan::closesItself(text, scan::tagEnd(text, lt))) continue;
            lt = scan::nextEndTag(bytes, lt + 1, raw);
            if (lt == none) return none;
        }
    }
    return none;
}

// The "<" of the start tag of the element that the end tag at `limit` closes,
// reading back, or none.
std::size_t startTagBefore(std::string_view text, std::size_t limit, std::string_view name) {
    scan::TagBytes bytes(text);
    if (scan::isRawTextName(name)) return scan::rawTextStart(bytes, limit, name);
    const char first = scan::lower(name[0]);
    int depth = 1;
    std::size_t next = limit;
    for (std::size_t lt = bytes.previousOpen(limit); lt != none; next = lt, lt = bytes.previousOpen(lt)) {
        const Candidate c = look(text, lt, first);
        if (!c.worthALook) continue;
        if (scan::nameAt(text, c.nameAt, name)) {
            if (c.endTag)
                ++depth;
            else if (!scan::closesItself(text, scan::tagEnd(text, lt, next)) && --depth == 0)
                return lt;
        } else if (const std::string_view raw = scan::rawTextNameAt(text, c.nameAt); !raw.empty() && c.endTag) {
            lt = scan::rawTextStart(bytes, lt, raw);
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
        if (state == editor::htmlstyle::TagEnd) {
            if (b.empty() || b.back() != '>') return std::nullopt;  // a quote or "!" after ">"
            inside = n - 1;
        } else if (state != editor::htmlstyle::Tag && state != editor::htmlstyle::Quote &&
                   state != editor::htmlstyle::QuoteEnd) {
            return std::nullopt;  // text or a comment
        }
        const std::size_t r = editor::htmlstyle::lastReset(b.data(), inside);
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
            end = editor::htmlstyle::firstReset(a.data(), a.size());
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
