// SPDX-License-Identifier: GPL-3.0-or-later
// Close Tags: the innermost element still open before a typed "</", found by reading tags backwards.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "editor/HtmlStyler.h"
#include "typing/CaretWindow.h"
#include "typing/HtmlNames.h"
#include "typing/TagScan.h"

namespace typing {
namespace {

using scan::none;
using scan::TagKind;

// End tags met going back whose start tags are still to come: elements
// closed after the caret's level began. A start tag of the name on top ends
// it; one of a name further down ends that one, and the end tags above it
// were stray (their elements never began). Names HTML knows are counted by
// element, others by their lower-case form.
class PendingEnds {
public:
    PendingEnds() : counts_(htmlElements().size(), 0) {}

    bool empty() const { return stack_.empty(); }

    void push(std::string_view name, const Element* e) {
        stack_.push_back({name, e});
        if (e)
            ++counts_[index(e)];
        else
            ++others_[common::ascii::toLower(name)];
    }

    // Ends the latest pending element of this name and every one above it;
    // false when none is pending.
    bool close(std::string_view name, const Element* e) {
        if (stack_.empty()) return false;
        if (!same(stack_.back(), name, e)) {
            if (e ? counts_[index(e)] == 0 : others_[common::ascii::toLower(name)] == 0) return false;
        }
        for (;;) {
            const Entry top = stack_.back();
            stack_.pop_back();
            if (top.element)
                --counts_[index(top.element)];
            else
                --others_[common::ascii::toLower(top.name)];
            if (same(top, name, e)) return true;
        }
    }

private:
    struct Entry {
        std::string_view name;
        const Element* element;
    };
    static std::size_t index(const Element* e) { return static_cast<std::size_t>(e - htmlElements().data()); }
    static bool same(const Entry& entry, std::string_view name, const Element* e) {
        return e ? entry.element == e : !entry.element && common::ascii::equalsIgnoringCase(entry.name, name);
    }

    std::vector<Entry> stack_;
    std::vector<int> counts_;
    std::unordered_map<std::string, int> others_;
};

// The start tag of the innermost element open at `limit`, reading back from
// there: the index of its "<" and its name; none when there is no such
// element, or a SCRIPT or STYLE body holds `limit` (then any tags after its
// start are text).
std::pair<std::size_t, std::string_view> openElement(std::string_view text, std::size_t limit) {
    scan::TagBytes bytes(text);
    PendingEnds pending;
    // The groups of the elements that follow at the caret's level: what has
    // closed an element there that may leave out its end tag.
    std::uint16_t followers = 0;
    std::size_t next = limit;  // the "<" after the tag at hand
    for (std::size_t lt = bytes.previousOpen(limit); lt != none; next = lt, lt = bytes.previousOpen(lt)) {
        const scan::TagHead head = scan::readHead(text, lt);
        if (head.kind == TagKind::Other) continue;
        const std::string_view name = head.name(text);
        const Element* e = findElement(name);
        const std::uint8_t flags = e ? e->flags : 0;
        if (head.kind == TagKind::End) {
            if (flags & VoidElement) continue;  // "</BR>" closes nothing
            if (flags & RawText) {
                // Its body is text, tags or not: on to its start tag.
                const std::size_t start = scan::rawTextStart(bytes, lt, name);
                if (start == none) return {none, {}};
                if (pending.empty()) followers |= e->groups;
                lt = start;
                continue;
            }
            pending.push(name, e);
            continue;
        }
        const std::uint16_t groups = e ? e->groups : 0;
        if ((flags & VoidElement) || scan::closesItself(text, scan::tagEnd(text, lt, next))) {
            if (pending.empty()) followers |= groups;
            continue;
        }
        // Reached without passing its end tag: what follows is its body.
        if (flags & RawText) return {none, {}};
        if (!pending.empty()) {
            // Either it began a pending element, or that element's end closed it.
            if (pending.close(name, e) && pending.empty()) followers |= groups;
            continue;
        }
        if (e && (e->closedBy & followers)) {
            followers |= groups;
            continue;
        }
        // Its own tag may be text of a body that began before it.
        if (scan::inRawTextBody(bytes, lt)) return {none, {}};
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
    if (state != editor::htmlstyle::Plain && state != editor::htmlstyle::TagEnd) return {};
    const auto [lt, name] = openElement(b, n - 2);
    if (lt == none) return {};
    std::string out = lowerTags ? common::ascii::toLower(name) : std::string(name);
    out += '>';
    return out;
}

}  // namespace typing
