// SPDX-License-Identifier: GPL-3.0-or-later
// Offer Names: element names after "<", attribute names inside a start tag, filtered by what was typed.
#include <algorithm>

#include "editor/HtmlStyler.h"
#include "typing/CaretWindow.h"
#include "typing/HtmlNames.h"
#include "typing/TagScan.h"

namespace typing {
namespace {

// Written in upper case: upper-case letters and no lower-case ones.
bool upperCase(std::string_view name) {
    bool upper = false;
    for (char c : name) {
        if (scan::isLowerLetter(c)) return false;
        upper = upper || scan::isUpper(c);
    }
    return upper;
}

bool beginsWith(std::string_view name, std::string_view lowerPrefix) {
    return name.size() >= lowerPrefix.size() && name.substr(0, lowerPrefix.size()) == lowerPrefix;
}

// Adds the blank-separated names of `list` that begin with `lowerPrefix`.
void addMatching(std::vector<std::string>& out, std::string_view list, std::string_view lowerPrefix) {
    while (!list.empty()) {
        const std::size_t blank = list.find(' ');
        const std::string_view name = list.substr(0, blank);
        if (!name.empty() && beginsWith(name, lowerPrefix)) out.emplace_back(name);
        if (blank == std::string_view::npos) break;
        list.remove_prefix(blank + 1);
    }
}

NameOffer offer(std::vector<std::string> names, std::size_t typed, bool upper) {
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (upper)
        for (std::string& name : names) name = common::ascii::toUpper(name);
    if (names.empty()) return {};
    return {typed, std::move(names)};
}

}  // namespace

NameOffer offeredNames(const CaretText& at, bool lowerTags) {
    const CaretText t = withinReach(at);
    const std::string_view b = t.before;
    if (!t.after.empty() && scan::isNameByte(t.after[0])) return {};
    std::size_t w = b.size();
    while (w > 0 && scan::isNameByte(b[w - 1])) --w;
    const std::string_view typed = b.substr(w);
    if (w == 0 || (!typed.empty() && !scan::isLetter(typed[0]))) return {};
    const std::string prefix = common::ascii::toLower(typed);

    if (b[w - 1] == '<') {
        if (typed.empty()) return {};
        // A "<" typed in text or right after a tag, not in a comment, a value or another tag.
        const int state = stateAfter(t, w - 1);
        if (state != editor::htmlstyle::Plain && state != editor::htmlstyle::TagEnd) return {};
        std::vector<std::string> names;
        for (const Element& e : htmlElements())
            if (beginsWith(e.name, prefix)) names.emplace_back(e.name);
        return offer(std::move(names), typed.size(), !lowerTags && upperCase(typed));
    }

    if (!scan::isBlank(b[w - 1])) return {};
    // The blank is in a tag, outside quoted values and comments.
    if (stateAfter(t, w) != editor::htmlstyle::Tag) return {};
    const std::size_t lt = editor::htmlstyle::lastReset(b.data(), w);
    if (lt == w || b[lt] != '<') return {};
    const scan::TagHead head = scan::readHead(b, lt);
    if (head.kind != scan::TagKind::Start) return {};
    // Not where a value goes.
    std::size_t p = w - 1;
    while (p > lt && scan::isBlank(b[p])) --p;
    if (b[p] == '=') return {};

    const std::string_view element = head.name(b);
    std::vector<std::string> names;
    addMatching(names, globalAttributes(), prefix);
    if (const Element* e = findElement(element)) addMatching(names, e->attributes, prefix);
    return offer(std::move(names), typed.size(), !lowerTags && upperCase(element));
}

}  // namespace typing
