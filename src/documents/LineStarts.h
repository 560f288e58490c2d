// SPDX-License-Identifier: GPL-3.0-or-later
// Finding where lines start in a block of bytes, sixteen or thirty-two bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace documents::linestarts {

// A line starts just after each line end: CR LF, a lone CR or a lone LF, as
// the editing control counts them. A CR that is the block's last byte counts as
// a line end here; when the next block begins with LF the two are one line end
// (see `crLfAcross`).

// How many line starts the block holds.
std::size_t count(const char* data, std::size_t size);

// Writes the offsets of the block's line starts (from the block's first byte,
// ascending) to out, which has room for count(data, size) of them; returns
// how many were written. The block is at most 4 GiB.
std::size_t find(const char* data, std::size_t size, std::uint32_t* out);

// Whether a block ending in `last` and the next one beginning with `next` hold
// one CR LF line end across their border.
inline bool crLfAcross(char last, char next) { return last == '\r' && next == '\n'; }

// The length of the line that starts at `start` and whose next line starts at
// `next` (both within data), its line end not counted.
inline std::uint64_t lineLength(const char* data, std::uint64_t start, std::uint64_t next) {
    std::uint64_t end = next;
    if (end > start && data[end - 1] == '\n') --end;
    if (end > start && data[end - 1] == '\r') --end;
    return end - start;
}

}  // namespace documents::linestarts
