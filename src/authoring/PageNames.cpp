// Per-window name lists with hashed membership, and the link and target scan.
#include "authoring/PageNames.h"

#include "authoring/TextSearch.h"

namespace authoring {

using textsearch::none;

const PageNameList::WindowNames* PageNameList::find(int window) const {
    const auto w = windows_.find(window);
    return w == windows_.end() ? nullptr : &w->second;
}

bool PageNameList::append(int window, std::string_view name, bool placed) {
    WindowNames& w = windows_[window];
    if (w.index.count(name)) return false;
    w.entries.push_back({std::string(name), window, placed});
    w.index.emplace(w.entries.back().name, w.entries.size() - 1);
    ++size_;
    return true;
}

bool PageNameList::has(int window, std::string_view name, bool countUnplaced) const {
    const WindowNames* w = find(window);
    if (!w) return false;
    const auto e = w->index.find(name);
    return e != w->index.end() && (countUnplaced || w->entries[e->second].placed);
}

bool PageNameList::markPlaced(int window, std::string_view name) {
    const auto w = windows_.find(window);
    if (w == windows_.end()) return false;
    const auto e = w->second.index.find(name);
    if (e == w->second.index.end()) return false;
    w->second.entries[e->second].placed = true;
    return true;
}

const PageNameList::Entries& PageNameList::entriesOf(int window) const {
    static const Entries noEntries;
    const WindowNames* w = find(window);
    return w ? w->entries : noEntries;
}

void PageNameList::forget(int window) {
    const auto w = windows_.find(window);
    if (w == windows_.end()) return;
    size_ -= w->second.entries.size();
    windows_.erase(w);
}

void PageNameList::clear() {
    windows_.clear();
    size_ = 0;
}

bool isKnownLink(const PageNames& names, int window, std::string_view name, bool countUnplaced) {
    return names.links.has(window, name, countUnplaced);
}

bool isKnownTarget(const PageNames& names, int window, std::string_view name, bool countUnplaced) {
    return names.targets.has(window, name, countUnplaced);
}

void forgetPageNames(PageNames& names, int window) {
    names.links.forget(window);
    names.targets.forget(window);
}

namespace {

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The seven bytes at `at`, upper-cased, equal `opening` (which is upper case).
bool opensWith(std::string_view text, std::size_t at, std::string_view opening) {
    if (text.size() - at < opening.size()) return false;
    for (std::size_t k = 0; k < opening.size(); ++k)
        if (asciiUpper(text[at + k]) != opening[k]) return false;
    return true;
}

}  // namespace

void collectLinksAndTargets(PageNames& names, int window, std::string_view text) {
    using textsearch::find;
    // Positions count from 0 here; "from b + 6" is the last letter of the opening.
    std::size_t b = textsearch::findUpperElseLower(text, "</STYLE", "</style", 0);
    if (b == none) b = 0;
    for (;;) {
        b = find(text, "<", b);
        if (b == none) return;
        const bool target = opensWith(text, b, "<A NAME");
        if (target || opensWith(text, b, "<A HREF")) {
            b = find(text, "\"", b + 6);
            if (b == none) return;
            const std::size_t c = find(text, "\"", b + 1);
            if (c == none) continue;  // an unclosed value: go on from its quote
            if (target) {
                names.targets.append(window, text.substr(b + 1, c - b - 1), true);
            } else if (text[b + 1] == '#') {
                names.links.append(window, text.substr(b + 2, c - b - 2), true);
            }
            b = c;
        } else {
            b = find(text, ">", b);
            if (b == none) return;
        }
    }
}

}  // namespace authoring
