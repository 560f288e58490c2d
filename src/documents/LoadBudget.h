// SPDX-License-Identifier: GPL-3.0-or-later
// How much memory a file needs once it is in an editing control, and whether the machine has it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace documents::loadbudget {

inline constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// Memory the control holds per byte of text: the text itself, read straight
// into its buffer (the room kept for typing comes on top, see typingRoom).
inline constexpr double bytesPerByte = 1.0;
// The styles take as much again once they are written: the colouring writes
// them for an HTML page. A plain text's styles stay untouched zero pages,
// which take no memory.
inline constexpr double styleBytesPerByte = 1.0;
// Each line start: 8 bytes in the control's table of line starts, and 4 more
// while the file is read (the offsets the scan finds, before the control
// takes them over).
inline constexpr std::uint64_t lineStartBytes = 12;
// The control keeps a layout of each line on screen: its characters, styles
// and the position of each character in double precision (10 bytes a byte),
// with an eighth more room on a long line for typing. A long line is laid out whole when it is first shown and again
// only where it changes afterwards.
inline constexpr double layoutBytesPerByte = 11.5;
// Longer lines are refused: the control keeps its horizontal scroll offset and
// the width of the widest line in int pixels, which a longer line would pass
// in a large font (up to 64 pixels a character stay within them). Laying a
// line of this length out whole takes about half a second here.
inline constexpr std::uint64_t longestLine = 32 * MiB;
// Left to the rest of the machine whatever the file needs.
inline constexpr std::uint64_t reserve = 256 * MiB;

// Memory needed for a file of `size` bytes of `lines` lines, the longest of
// `longestLine` bytes, its styles counted when it is `styled` (coloured).
std::uint64_t bytesNeeded(std::uint64_t size, std::uint64_t longestLine = 0, std::uint64_t lines = 0,
                          bool styled = true);

// Whether that much fits in `available` bytes, the reserve kept aside.
bool fits(std::uint64_t needed, std::uint64_t available);

// The room kept free in the control's buffers after a load, so that the first
// keys typed do not make it copy the whole text into a larger buffer.
std::uint64_t typingRoom(std::uint64_t size);

// MemAvailable of a /proc/meminfo text, in bytes; nothing when it is missing.
std::optional<std::uint64_t> memAvailableFrom(std::string_view meminfo);

// This machine's MemAvailable now; nothing when it cannot be told.
std::optional<std::uint64_t> memAvailable();

// VmSize of a /proc/self/status text (what the process has mapped), in bytes;
// nothing when it is missing.
std::optional<std::uint64_t> vmSizeFrom(std::string_view status);

// What this process's address-space limit (RLIMIT_AS, which `ulimit -v` sets)
// leaves beside what it has mapped now; nothing when it has no such limit.
std::optional<std::uint64_t> addressSpaceLeft();

// What the memory limits of this process's control groups leave it: for its
// own group and each one above it, the limit less what the group uses (page
// cache the system may drop not counted), the least of these. Both forms are
// read: memory.max (cgroup v2) and memory.limit_in_bytes (v1). `cgroups` and
// `mountinfo` are the texts of /proc/self/cgroup and /proc/self/mountinfo; the
// groups' files are read below `root` ("" for the real ones). Nothing when no
// group has a memory limit that can be read.
std::optional<std::uint64_t> cgroupMemoryLeftFrom(std::string_view cgroups, std::string_view mountinfo,
                                                  const std::string& root = {});
// The same for this process now.
std::optional<std::uint64_t> cgroupMemoryLeft();

// The memory a file may take now: the least of the machine's MemAvailable,
// what the address-space limit leaves and what the control groups leave;
// nothing when none of them can be told.
std::optional<std::uint64_t> availableMemory();

}  // namespace documents::loadbudget
