// SPDX-License-Identifier: GPL-3.0-or-later
// The stretches of a text whose styles are not known to be right, kept in step with edits.
#pragma once

#include <cstddef>
#include <vector>

namespace editor {

class UnstyledRanges {
public:
    using Pos = long;
    struct Range {
        Pos from, to;  // half open, from < to
        bool operator==(const Range&) const = default;
    };

    // At most this many ranges are kept: beyond it the closest neighbours are
    // merged, which only ever adds bytes to restyle.
    static constexpr std::size_t maxRanges = 512;

    bool empty() const { return ranges_.empty(); }
    // The first position that waits; only when not empty.
    Pos first() const { return ranges_.front().from; }
    const std::vector<Range>& ranges() const { return ranges_; }
    // The number of bytes that wait.
    Pos size() const;
    // The range holding pos, or null.
    const Range* find(Pos pos) const;

    void add(Pos from, Pos to);
    // Marks [from, to) as styled.
    void remove(Pos from, Pos to);
    void clear() { ranges_.clear(); }

    // Text of `length` bytes was inserted at `at`: what follows moves on, a range
    // that `at` falls inside grows. The new bytes themselves are the caller's to add.
    void inserted(Pos at, Pos length);
    // The `length` bytes at `at` were deleted: what follows moves back, ranges
    // inside the deleted text vanish.
    void deleted(Pos at, Pos length);

private:
    void limitCount();
    std::vector<Range> ranges_;  // in order, neither overlapping nor touching
};

}  // namespace editor
