// SPDX-License-Identifier: GPL-3.0-or-later
// Sorted disjoint ranges with binary search; edits shift the ranges behind them.
#include "editor/UnstyledRanges.h"

#include <algorithm>

namespace editor {

namespace {

// The first range that ends after pos.
template <class V>
auto endingAfter(V& v, UnstyledRanges::Pos pos) {
    // The search needs the ends in ascending order, which sorted, disjoint ranges have. A range
    // that ends exactly at pos is passed over, since `to` is exclusive.
    return std::upper_bound(v.begin(), v.end(), pos,
                            [](UnstyledRanges::Pos p, const UnstyledRanges::Range& r) { return p < r.to; });
}

}  // namespace

UnstyledRanges::Pos UnstyledRanges::size() const {
    Pos n = 0;
    for (const Range& r : ranges_) n += r.to - r.from;
    return n;
}

// The pointer leads into the vector and is valid only until the ranges change. For [10, 20),
// position 10 is a hit and 20 is not.
const UnstyledRanges::Range* UnstyledRanges::find(Pos pos) const {
    const auto it = endingAfter(ranges_, pos);
    return it != ranges_.end() && it->from <= pos ? &*it : nullptr;
}

void UnstyledRanges::add(Pos from, Pos to) {
    if (from >= to) return;
    // Every range that overlaps or touches [from, to) joins it.
    auto lo = std::lower_bound(ranges_.begin(), ranges_.end(), from, [](const Range& r, Pos p) { return r.to < p; });
    auto hi = lo;
    // With [0, 5) and [8, 12), adding [5, 8) touches both, so one range [0, 12) is left.
    while (hi != ranges_.end() && hi->from <= to) {
        from = std::min(from, hi->from);
        to = std::max(to, hi->to);
        ++hi;
    }
    lo = ranges_.erase(lo, hi);
    ranges_.insert(lo, Range{from, to});
    if (ranges_.size() > maxRanges) limitCount();
}

void UnstyledRanges::remove(Pos from, Pos to) {
    if (from >= to) return;
    auto it = endingAfter(ranges_, from);
    if (it == ranges_.end() || it->from >= to) return;
    if (it->from < from && it->to > to) {
        // A hole in the middle: split.
        const Range tail{to, it->to};
        it->to = from;
        ranges_.insert(it + 1, tail);
        return;
    }
    if (it->from < from) {
        it->to = from;
        ++it;
    }
    // Removing [2, 10) from [0, 4), [6, 8), [9, 15) trims the first to [0, 2), erases the second
    // and starts the third at 10.
    auto last = it;
    while (last != ranges_.end() && last->to <= to) ++last;
    it = ranges_.erase(it, last);
    if (it != ranges_.end() && it->from < to) it->from = to;
}

void UnstyledRanges::inserted(Pos at, Pos length) {
    if (length <= 0) return;
    auto it = endingAfter(ranges_, at);
    // Only an insertion strictly inside a range makes it grow. For [10, 20) and 5 bytes, inserting
    // at 12 gives [10, 25), at 10 gives [15, 25), and at 20 changes nothing.
    if (it != ranges_.end() && it->from < at) {
        it->to += length;
        ++it;
    }
    for (; it != ranges_.end(); ++it) {
        it->from += length;
        it->to += length;
    }
}

void UnstyledRanges::deleted(Pos at, Pos length) {
    if (length <= 0) return;
    const Pos end = at + length;
    // With 5 bytes deleted at 10, position 8 stays, 12 becomes 10 and 20 becomes 15.
    const auto moved = [&](Pos x) { return x <= at ? x : x < end ? at : x - length; };
    auto it = endingAfter(ranges_, at);
    for (auto r = it; r != ranges_.end(); ++r) {
        r->from = moved(r->from);
        r->to = moved(r->to);
    }
    // Ranges inside the deleted text are now empty, and the ranges on either side
    // of it may touch.
    std::vector<Range> out;
    out.reserve(ranges_.size());
    for (const Range& r : ranges_) {
        if (r.from >= r.to) continue;
        if (!out.empty() && r.from <= out.back().to)
            out.back().to = std::max(out.back().to, r.to);
        else
            out.push_back(r);
    }
    ranges_ = std::move(out);
}

void UnstyledRanges::limitCount() {
    // Merges across the smallest gaps until half the limit is left.
    std::vector<Pos> gaps;
    gaps.reserve(ranges_.size());
    for (std::size_t i = 1; i < ranges_.size(); ++i) gaps.push_back(ranges_[i].from - ranges_[i - 1].to);
    // add() calls this only above maxRanges, so merges is at least 1 and the index merges - 1
    // below is valid.
    const std::size_t merges = ranges_.size() - maxRanges / 2;
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(merges - 1), gaps.end());
    const Pos widest = gaps[merges - 1];
    std::vector<Range> out;
    out.reserve(maxRanges);
    for (const Range& r : ranges_) {
        // Gaps as wide as the widest chosen one are merged too, so fewer than half the limit may
        // remain. Merging only adds the gaps to the ranges; no position already covered is lost.
        if (!out.empty() && r.from - out.back().to <= widest)
            out.back().to = r.to;
        else
            out.push_back(r);
    }
    ranges_ = std::move(out);
}

}  // namespace editor
