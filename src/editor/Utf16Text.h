// SPDX-License-Identifier: GPL-3.0-or-later
// Document bytes as the UTF-16 text that assistive technology reads, counted as the editing control counts them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace editor::utf16 {

// One character as the control's character index counts it: the bytes it
// takes and its UTF-16 code units. A byte that starts no valid sequence is a
// character of its own (one unit); so is a lone trail byte.
struct Step {
    std::size_t bytes;
    std::size_t units;
};
Step step(std::string_view bytes);

// UTF-16 code units of the bytes.
std::size_t unitsOf(std::string_view bytes);

// The number of bytes at the start of `bytes` that make up `units` code units;
// a count that ends inside a character stops before it.
std::size_t bytesFor(std::string_view bytes, std::size_t units);

// The bytes as UTF-16 with exactly unitsOf(bytes) units: characters as they
// are, a byte of no valid character as U+FFFD.
std::u16string text(std::string_view bytes);

// Bytes of a single-byte character set as UTF-16: one unit each, the
// character `characters` gives the byte's value.
std::u16string text(std::string_view bytes, const std::array<char16_t, 256>& characters);

}  // namespace editor::utf16
