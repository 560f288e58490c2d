// SPDX-License-Identifier: GPL-3.0-or-later
// Close Tags: the innermost element still open before a typed "</", found by reading tags backwards.
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

#include "editor/HtmlStyler.h"
#include "typing/CaretWindow.h"
#include "typing/HtmlNames.h"
#include "typing/TagScan.h"

namespace typing {
namespace {

using scan::none;
using scan::TagKind;

// End tags met going back whose start tags are still to come: an element
// closed after the caret's level began. A start tag of the name on top ends
// it; one of a name further down ends it too, and the end tags above were
// stray (their elements never began).
class PendingEnds {
public:
    bool empty() const { return names_.empty(); }
    void push(std::string_view name) {
        names_.push_back(name);
        ++counts_[key(name)];
    }
    // Ends the latest pending element of this name, and every one above it.
    // False when none is pending.
    bool close(std::string_view name) {
        if (names_.empty()) return false;
        if (!ascii::equalsIgnoringCase(names_.back(), name)) {
            const auto it = counts_.find(key(name));
            if (it == counts_.end() || it->second == 0) return false;
        }
        for (;;) {
            const std::string_view top = names_.back();
            names_.pop_back();
            --counts_[key(top)];
            if (ascii::equalsIgnoringCase(top, name)) return true;
        }
    }

private:
    static std::string key(std::string_view name) { return ascii::toLower(name); }
    std::vector<std::string_view> names_;
    std::unordered_map<std::string, int> counts_;
};

// The start tag of the innermost element open at `limit`, reading back from
// there: the index of its "<" and its name; none when there is no such
// element, or a SCRIPT or STYLE body holds `limit` (then any tags after its
// start are text).
std::pair<std::size_t, std::string_view> openElement(std::string_view text, std::size_t limit) {
    PendingEnds pending;
    // The groups of the elements that follow at the caret's level: what has
    // closed an element there that may leave out its end tag.
    std::uint16_t followers = 0;
    for (std::size_t lt = scan::lastOpen(text, limit); lt != none; lt = lt ? scan::lastOpen(text, lt) : none) {
        const scan::TagHead head = scan::readHead(text, lt);
        if (head.kind == TagKind::Other) continue;
        const std::string_view name = head.name(text);
        const Element* e = findElement(name);
        if (head.kind == TagKind::End) {
            if (e && (e->flags & VoidElement)) continue;  // "</BR>" closes nothing
            if (e && (e->flags & RawText)) {
                // Its body is text, tags or not: on to its start tag.
                const std::size_t start = scan::rawTextStart(text, lt, name);
                if (start == none) return {none, {}};
                if (pending.empty()) followers |= e->groups;
                lt = start;
                continue;
            }
            pending.push(name);
            continue;
        }
        const std::uint16_t groups = e ? e->groups : 0;
        if ((e && (e->flags & VoidElement)) || scan::closesItself(text, scan::tagEnd(text, lt))) {
            if (pending.empty()) followers |= groups;
            continue;
        }
        // Reached without passing its end tag: what follows is its body.
        if (e && (e->flags & RawText)) return {none, {}};
        if (!pending.empty()) {
            // Either it began a pending element, or that element's end closed it.
            if (pending.close(name) && pending.empty()) followers |= groups;
            continue;
        }
        if (e && (e->closedBy & followers)) {
            followers |= groups;
            continue;
        }
        // Its own tag may be text of a body that began before it.
        if (scan::inRawTextBody(text, lt)) return {none, {}};
        return {lt, name};
    }
    return {none, {}};
}

}  // namespace

std::string closingTag(const CaretText& at, bool lowerTags) {
    const CaretText t = withinReach(at);
    const std::string_view b = t.before;
    const std::size_t n = b.size();
    if (n < 2 || b[n - 2] != '<' || b[n - 1] != '/') return {};
    if (!t.after.empty() && (scan::isNameByte(t.after[0]) || t.after[0] == '>')) return {};
    // Where the "<" was typed: in text, or right after a tag.
    const int state = stateAfter(t, n - 2);
    if (state != htmlstyle::Plain && state != htmlstyle::TagEnd) return {};
    const auto [lt, name] = openElement(b, n - 2);
    if (lt == none) return {};
    std::string out = lowerTags ? ascii::toLower(name) : std::string(name);
    out += '>';
    return out;
}

}  // namespace typing
