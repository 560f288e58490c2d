// The link and target names known per document, and the scan that finds them in a page.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace authoring {

// One name known for one document.
struct PageNameEntry {
    std::string name;   // exact case, without "#"
    int window = 0;     // the document's window
    bool placed = false;  // true: the name stands in the text; false: only created in the dialog so far
};

// One of the two lists (links or targets). Each window's entries keep the order
// in which they were added; nothing reads the order across windows. Every window
// also keeps a hashed index of its names, so membership tests, marking and
// appending never walk the entries, and forgetting a window costs only its own entries.
class PageNameList {
public:
    using Entries = std::deque<PageNameEntry>;  // stable addresses: the index points into the names

    // Appends (window, name, placed) unless the window already has that name;
    // true when it was added.
    bool append(int window, std::string_view name, bool placed);
    // The window has an entry of exactly that name; unless `countUnplaced`, a placed one.
    bool has(int window, std::string_view name, bool countUnplaced) const;
    // Marks the window's entry of that name placed; false when it has none.
    bool markPlaced(int window, std::string_view name);
    // The window's entries in the order they were added.
    const Entries& entriesOf(int window) const;

    // Removes every entry of the window.
    void forget(int window);
    void clear();
    // Entries of all windows together.
    std::size_t size() const { return size_; }

private:
    struct WindowNames {
        Entries entries;
        std::unordered_map<std::string_view, std::size_t> index;  // name -> position in entries
    };
    const WindowNames* find(int window) const;

    std::unordered_map<int, WindowNames> windows_;
    std::size_t size_ = 0;
};

// Both program-wide lists.
struct PageNames {
    PageNameList links;
    PageNameList targets;
};

bool isKnownLink(const PageNames& names, int window, std::string_view name, bool countUnplaced);
bool isKnownTarget(const PageNames& names, int window, std::string_view name, bool countUnplaced);

// Drops every link and target entry of the window (its document is closing).
void forgetPageNames(PageNames& names, int window);

// Appends, as placed entries of `window`, the targets ('<A NAME="x">') and the
// in-page links ('<A HREF="#x">') of `text` that the window does not know yet.
// The scan starts at the first "</STYLE" (else "</style"), or at the start when
// there is none; the tag test ignores letter case and needs exactly one blank
// after the A; names keep their bytes as they stand.
void collectLinksAndTargets(PageNames& names, int window, std::string_view text);

}  // namespace authoring
