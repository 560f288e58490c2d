// SPDX-License-Identifier: GPL-3.0-or-later
// The link and target names known per document, and the scan that finds them in a page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace authoring {

// One name known for one document.
struct PageNameEntry {
    std::string name;     // exact case, without "#"
    int window = 0;       // the document's window
    bool placed = false;  // true: the name stands in the text; false: only created in the dialog so far
};

// One of the two lists (links or targets). Each window's entries keep the order
// in which they were added, and a window holds a name at most once; nothing
// reads the order across windows. Every window keeps a hashed index of its
// names, so membership tests, marking and appending never walk the entries, and
// forgetting a window frees only its own few blocks.
//
// The scan of a page only gathers the names it meets (a Batch); the second and
// later copies of a name are dropped, and the index built, when the window's
// names are first read. Opening a page therefore costs little more than reading
// it, and what every reader sees is exactly the list with first copies only.
class PageNameList {
    struct WindowNames;

public:
    // Appends (window, name, placed) unless the window already has that name;
    // true when it was added.
    bool append(int window, std::string_view name, bool placed);
    // The window has an entry of exactly that name; unless `countUnplaced`, a placed one.
    bool has(int window, std::string_view name, bool countUnplaced) const;
    // Marks the window's entry of that name placed; false when it has none.
    bool markPlaced(int window, std::string_view name);
    // The window's entries in the order they were added.
    std::vector<PageNameEntry> entriesOf(int window) const;
    // The number of the window's entries.
    std::size_t count(int window) const;

    // Removes every entry of the window.
    void forget(int window);
    void clear();
    // Entries of all windows together.
    std::size_t size() const;

    // Gathers names for one window in the order met, as `append` would add them one by one.
    class Batch {
    public:
        Batch(PageNameList& list, int window, bool placed);
        void add(std::string_view name);

    private:
        WindowNames& names_;
        bool placed_;
        // The last name gathered for each of a few cheap keys: a page that
        // repeats a name (every "Back to top" link) gathers it once.
        static constexpr std::size_t recentSize = 1024;
        std::uint32_t recent_[recentSize] = {};  // gathered position + 1; 0 = none
    };

private:
    // A name's bytes in `bytes`.
    struct Stored {
        std::size_t offset = 0;
        std::uint32_t length = 0;
        bool placed = false;
    };
    struct Slot {
        std::uint32_t position = 0;  // entry position + 1; 0 = free
        std::uint32_t check = 0;     // the low hash bits, compared before the names
    };
    // One window's names. names[0, settled) are distinct and indexed in an
    // open-addressing table (flat: no node per name to allocate or free) whose
    // home slot for a name is the top bits of its hash, so names taken in hash
    // order fill the table front to back.
    struct WindowNames {
        std::string bytes;  // every name's bytes, one after another
        std::vector<Stored> names;
        std::size_t settled = 0;
        std::vector<Slot> table;
        unsigned bits = 0;  // table.size() == 1 << bits

        std::string_view nameAt(std::size_t i) const {
            return std::string_view(bytes).substr(names[i].offset, names[i].length);
        }
        std::size_t home(std::size_t hash) const { return bits == 0 ? 0 : hash >> (64 - bits); }
        // The slot holding `name`, or the free slot where it would go.
        std::size_t slotOf(std::string_view name, std::size_t hash) const;
        // The position of `name` among the settled names, or npos.
        std::size_t positionOf(std::string_view name) const;
        void push(std::string_view name, bool placed);
        // Drops the later copies of gathered names and indexes the rest.
        void settle();
        // A table of 1 << newBits slots over the settled names.
        void rebuild(unsigned newBits);
    };
    // The window's names, settled; null when it has none.
    WindowNames* settledWindow(int window) const;

    // Reading settles gathered names, so the windows change under const readers.
    mutable std::unordered_map<int, WindowNames> windows_;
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
