// SPDX-License-Identifier: GPL-3.0-or-later
// Per-window name lists with hashed membership, and the link and target scan.
#include "authoring/PageNames.h"

#include <bit>
#include <cstring>
#include <functional>
#include <limits>

#include "authoring/ByteScan.h"
#include "common/AsciiCase.h"

namespace authoring {

static_assert(sizeof(std::size_t) == 8, "home slots take the top bits of a 64-bit hash");

namespace {

std::size_t hashName(std::string_view name) { return std::hash<std::string_view>{}(name); }
std::uint32_t checkBits(std::size_t hash) { return static_cast<std::uint32_t>(hash); }

// The table size, as a power of two, for `count` names at a load of at most one half.
unsigned bitsFor(std::size_t count) {
    unsigned bits = 4;
    while ((std::size_t{1} << bits) < count * 2) ++bits;
    return bits;
}

constexpr std::size_t noPosition = std::numeric_limits<std::size_t>::max();

}  // namespace

std::size_t PageNameList::WindowNames::slotOf(std::string_view name, std::size_t hash) const {
    const std::size_t mask = table.size() - 1;
    const std::uint32_t check = checkBits(hash);
    for (std::size_t k = home(hash);; k = (k + 1) & mask) {
        const Slot& s = table[k];
        if (s.position == 0) return k;
        if (s.check == check && nameAt(s.position - 1) == name) return k;
    }
}

std::size_t PageNameList::WindowNames::positionOf(std::string_view name) const {
    if (table.empty()) return noPosition;
    const Slot& s = table[slotOf(name, hashName(name))];
    return s.position == 0 ? noPosition : s.position - 1;
}

void PageNameList::WindowNames::rebuild(unsigned newBits) {
    bits = newBits;
    table.assign(std::size_t{1} << bits, Slot{});
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = 0; i < settled; ++i) {
        const std::size_t hash = hashName(nameAt(i));
        std::size_t k = home(hash);
        while (table[k].position != 0) k = (k + 1) & mask;
        table[k] = {static_cast<std::uint32_t>(i + 1), checkBits(hash)};
    }
}

void PageNameList::WindowNames::push(std::string_view name, bool placed) {
    names.push_back({bytes.size(), static_cast<std::uint32_t>(name.size()), placed});
    bytes += name;
}

void PageNameList::WindowNames::settle() {
    if (settled == names.size()) return;
    // Kept names move down over the dropped copies, bytes and all; offsets only
    // ever decrease, so each move reads bytes not yet written.
    std::size_t byteEnd = settled == 0 ? 0 : names[settled - 1].offset + names[settled - 1].length;
    for (std::size_t i = settled; i < names.size(); ++i) {
        const Stored gathered = names[i];
        const std::string_view name(bytes.data() + gathered.offset, gathered.length);
        const std::size_t hash = hashName(name);
        if ((settled + 1) * 2 > table.size()) rebuild(bitsFor(settled + 1));
        const std::size_t k = slotOf(name, hash);
        if (table[k].position != 0) continue;
        if (gathered.offset != byteEnd) std::memmove(bytes.data() + byteEnd, name.data(), gathered.length);
        names[settled] = {byteEnd, gathered.length, gathered.placed};
        byteEnd += gathered.length;
        table[k] = {static_cast<std::uint32_t>(++settled), checkBits(hash)};
    }
    names.resize(settled);
    bytes.resize(byteEnd);
}

PageNameList::WindowNames* PageNameList::settledWindow(int window) const {
    const auto w = windows_.find(window);
    if (w == windows_.end()) return nullptr;
    w->second.settle();
    return &w->second;
}

bool PageNameList::append(int window, std::string_view name, bool placed) {
    if (name.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    WindowNames& w = windows_[window];
    w.settle();
    if (w.positionOf(name) != noPosition) return false;
    w.push(name, placed);
    w.settle();
    return true;
}

bool PageNameList::has(int window, std::string_view name, bool countUnplaced) const {
    const WindowNames* w = settledWindow(window);
    if (!w) return false;
    const std::size_t i = w->positionOf(name);
    return i != noPosition && (countUnplaced || w->names[i].placed);
}

bool PageNameList::markPlaced(int window, std::string_view name) {
    WindowNames* w = settledWindow(window);
    const std::size_t i = w ? w->positionOf(name) : noPosition;
    if (i == noPosition) return false;
    w->names[i].placed = true;
    return true;
}

std::vector<PageNameEntry> PageNameList::entriesOf(int window) const {
    std::vector<PageNameEntry> out;
    if (const WindowNames* w = settledWindow(window)) {
        out.reserve(w->names.size());
        for (std::size_t i = 0; i < w->names.size(); ++i)
            out.push_back({std::string(w->nameAt(i)), window, w->names[i].placed});
    }
    return out;
}

std::size_t PageNameList::count(int window) const {
    const WindowNames* w = settledWindow(window);
    return w ? w->names.size() : 0;
}

void PageNameList::forget(int window) { windows_.erase(window); }

void PageNameList::clear() { windows_.clear(); }

std::size_t PageNameList::size() const {
    std::size_t n = 0;
    for (auto& [window, names] : windows_) {
        names.settle();
        n += names.names.size();
    }
    return n;
}

PageNameList::Batch::Batch(PageNameList& list, int window, bool placed)
    : names_(list.windows_[window]), placed_(placed) {}

void PageNameList::Batch::add(std::string_view name) {
    if (name.size() > std::numeric_limits<std::uint32_t>::max()) return;
    // A cheap key from the length and the last bytes; a hit is only taken when
    // the bytes are equal, so the key's quality affects speed, never the result.
    std::size_t key = name.size() * 31;
    if (!name.empty()) key += static_cast<unsigned char>(name.back()) * 7u;
    if (name.size() > 1) key += static_cast<unsigned char>(name[name.size() - 2]) * 131u;
    std::uint32_t& recent = recent_[key % recentSize];
    if (recent != 0 && names_.nameAt(recent - 1) == name) return;
    names_.push(name, placed_);
    recent = static_cast<std::uint32_t>(names_.names.size());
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

// The 7 bytes at `at`, ASCII letters upper-cased, equal `opening`, an upper-case
// tag opening of 7 bytes whose letters stand at positions 1 and 3 to 6.
bool opensWith(std::string_view text, std::size_t at, const char (&opening)[8]) {
    if (text.size() - at < 7) return false;
    if (std::endian::native == std::endian::little && text.size() - at >= 8) {
        // Setting bit 5 maps 'A' and 'a' alike to 'a' and no other byte to it.
        constexpr std::uint64_t letterBits = 0x0020202020002000ull;
        std::uint64_t have;
        std::memcpy(&have, text.data() + at, 8);
        std::uint64_t want;
        std::memcpy(&want, opening, 8);
        return ((have | letterBits) & 0x00FFFFFFFFFFFFFFull) == ((want | letterBits) & 0x00FFFFFFFFFFFFFFull);
    }
    for (std::size_t k = 0; k < 7; ++k) {
        if (common::ascii::upper(text[at + k]) != opening[k]) return false;
    }
    return true;
}

}  // namespace

void collectLinksAndTargets(PageNames& names, int window, std::string_view text) {
    using bytescan::none;
    PageNameList::Batch targets(names.targets, window, true);
    PageNameList::Batch links(names.links, window, true);

    // The rule walks the page tag by tag: from each "<" it tests for a link or
    // target opening and otherwise goes on after the tag's ">". Only "<A " or
    // "<a " can open a link or target, so the scan jumps from one of those to
    // the next and works out whether the walk would have stopped there: it does
    // unless a "<" it visited before is still open, that is unless the last "<"
    // since the walk's position comes after the last ">" there. Each byte is
    // looked at a bounded number of times, sixteen at a time.
    const char* base = text.data();
    auto lastBefore = [base](char c, std::size_t from, std::size_t to) {
        const void* hit = to > from ? ::memrchr(base + from, c, to - from) : nullptr;
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : none;
    };
    auto next = [&text](char c, std::size_t from) { return from < text.size() ? text.find(c, from) : none; };

    // Positions count from 0 here; "from b + 6" is the last letter of the opening.
    std::size_t walk = bytescan::findUpperElseLowerFast(text, "</STYLE", "</style");
    if (walk == none) walk = 0;
    std::size_t from = walk;
    for (;;) {
        const std::size_t b = bytescan::findLinkOpening(text, from);
        if (b == none) return;
        const bool target = opensWith(text, b, "<A NAME");
        if (!target && !opensWith(text, b, "<A HREF")) {
            from = b + 1;
            continue;
        }
        const std::size_t lastOpen = lastBefore('<', walk, b);
        const std::size_t lastClose = lastBefore('>', walk, b);
        if (lastOpen != none && (lastClose == none || lastClose < lastOpen)) {
            // Inside a tag the walk visited: it goes on after the first ">" past here.
            walk = next('>', b);
            if (walk == none) return;
            from = walk;
            continue;
        }
        const std::size_t open = next('"', b + 6);
        if (open == none) return;
        const std::size_t close = next('"', open + 1);
        if (close == none) {
            walk = from = open;  // an unclosed value: go on from its quote
            continue;
        }
        if (target) {
            targets.add(text.substr(open + 1, close - open - 1));
        } else if (text[open + 1] == '#') {
            links.add(text.substr(open + 2, close - open - 2));
        }
        walk = from = close;
    }
}

}  // namespace authoring
