// SPDX-License-Identifier: GPL-3.0-or-later
// The character sets a document's bytes are shown in: UTF-8 and the single-byte sets of older pages, their names,
// their characters, and the choice of one from a file's bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace common {

// UTF-8, then the single-byte sets in the order of their names.
enum class Charset : std::uint8_t {
    Utf8,
    Iso8859_1,
    Iso8859_2,
    Iso8859_3,
    Iso8859_4,
    Iso8859_5,
    Iso8859_6,
    Iso8859_7,
    Iso8859_8,
    Iso8859_9,
    Iso8859_10,
    Iso8859_11,
    Iso8859_13,
    Iso8859_14,
    Iso8859_15,
    Iso8859_16,
    Windows1250,
    Windows1251,
    Windows1252,
    Windows1253,
    Windows1254,
    Windows1255,
    Windows1256,
    Windows1257,
    Windows1258,
    Koi8R,
    Koi8U,
};

inline constexpr std::size_t charsetCount = 27;
// Every set, UTF-8 first.
std::span<const Charset> allCharsets();

inline bool isSingleByte(Charset set) { return set != Charset::Utf8; }

// The set's name as pages and users write it: "UTF-8", "ISO-8859-1",
// "windows-1252", "KOI8-R".
std::string_view charsetName(Charset set);

// The set a name in a page stands for: its name in any letter case, with or
// without the hyphens and underscores, and the usual other names ("latin1",
// "cp1252", "koi8r", ...). None for a name of no set we know.
std::optional<Charset> charsetNamed(std::string_view name);

// A character that no single-byte set holds stands for a byte the set leaves
// undefined: U+F700 plus the byte's value (a character of the private use area).
inline constexpr char16_t undefinedByteBase = 0xF700;

// The character each of the 256 byte values stands for in a single-byte set
// (ASCII below 0x80); each is distinct, so text made of them goes back to the
// same bytes. For UTF-8: ISO-8859-1's.
const std::array<char16_t, 256>& charsetCharacters(Charset set);

// Whether the set defines a character for the byte.
bool definesByte(Charset set, unsigned char byte);

// The byte a single-byte set holds `character` in; none when it holds no such
// character (a character standing for an undefined byte counts as held).
std::optional<unsigned char> byteOf(Charset set, char32_t character);

// Whether the bytes are valid UTF-8 (no overlong forms, surrogates or values
// past U+10FFFF). Runs of ASCII are passed over eight bytes at a time.
bool isValidUtf8(std::string_view bytes);

// How far into a page its character set is looked for.
inline constexpr std::size_t charsetScanLength = 4096;

// The set a page's head names, in `<meta charset=...>` or
// `<meta http-equiv="Content-Type" content="...; charset=...">` within its
// first charsetScanLength bytes; none when the first meta that names a set
// names none of the single-byte sets we know.
std::optional<Charset> metaCharset(std::string_view page);

// The set a file's bytes are shown in: UTF-8 when they are valid UTF-8;
// otherwise, for an HTML page, the single-byte set its head names, and
// windows-1252 when it names none we know.
Charset chooseCharset(std::string_view bytes, bool html);

}  // namespace common
