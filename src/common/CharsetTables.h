// SPDX-License-Identifier: GPL-3.0-or-later
// The raw tables of the single-byte character sets, as scripts/make-charset-tables.py writes them.
#pragma once

#include <cstddef>

namespace common::tables {

inline constexpr std::size_t singleByteSets = 26;
// Where a set defines no character for a byte.
inline constexpr char16_t undefined = 0xFFFF;
extern const char16_t upperHalves[singleByteSets][128];

}  // namespace common::tables
