// SPDX-License-Identifier: GPL-3.0-or-later
// The control's own rule for telling characters apart in UTF-8, kept here so
// that offsets and text agree with its character index byte for byte.
#include "editor/Utf16Text.h"

namespace editor::utf16 {

namespace {

bool trail(unsigned char c) { return (c & 0xC0) == 0x80; }

std::size_t leadLength(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 1;
}

// Bytes of the character at the start (1 for an invalid byte), and whether it
// is a valid character or a non-character the control takes whole.
std::size_t classify(const unsigned char* s, std::size_t n) {
    if (s[0] < 0x80) return 1;
    const std::size_t len = leadLength(s[0]);
    if (len == 1 || len > n || !trail(s[1])) return 1;
    if (len == 2) return 2;
    if (len == 3) {
        if (!trail(s[2])) return 1;
        if (s[0] == 0xE0 && (s[1] & 0xE0) == 0x80) return 1;  // overlong
        if (s[0] == 0xED && (s[1] & 0xE0) == 0xA0) return 1;  // a surrogate
        return 3;  // U+FFFE, U+FFFF and U+FDD0..U+FDEF count as one character too
    }
    if (!trail(s[2]) || !trail(s[3])) return 1;
    if (s[0] == 0xF4 && s[1] > 0x8F) return 1;            // past U+10FFFF
    if (s[0] == 0xF0 && (s[1] & 0xF0) == 0x80) return 1;  // overlong
    return 4;
}

char32_t decode(const unsigned char* s, std::size_t len) {
    switch (len) {
    case 2:
        return (char32_t(s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    case 3:
        return (char32_t(s[0] & 0x0F) << 12) | (char32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    case 4:
        return (char32_t(s[0] & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) | (char32_t(s[2] & 0x3F) << 6) |
               (s[3] & 0x3F);
    default:
        return s[0];
    }
}

}  // namespace

Step step(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t len = classify(s, bytes.size());
    return {len, len == 4 ? 2u : 1u};
}

std::size_t unitsOf(std::string_view bytes) {
    std::size_t units = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = 0, n = bytes.size(); at < n;) {
        if (s[at] < 0x80) {
            ++at;
            ++units;
            continue;
        }
        const std::size_t len = classify(s + at, n - at);
        at += len;
        units += len == 4 ? 2 : 1;
    }
    return units;
}

std::size_t bytesFor(std::string_view bytes, std::size_t units) {
    std::size_t at = 0, counted = 0;
    while (at < bytes.size()) {
        const Step st = step(bytes.substr(at));
        if (counted + st.units > units) break;
        counted += st.units;
        at += st.bytes;
    }
    return at;
}

std::u16string text(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = 0, n = bytes.size(); at < n;) {
        const std::size_t len = s[at] < 0x80 ? 1 : classify(s + at, n - at);
        const bool invalid = len == 1 && s[at] >= 0x80;
        const char32_t c = invalid ? U'\uFFFD' : decode(s + at, len);
        if (c > 0xFFFF) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        at += len;
    }
    return out;
}

std::u16string text(std::string_view bytes, const std::array<char16_t, 256>& characters) {
    std::u16string out(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = characters[static_cast<unsigned char>(bytes[i])];
    return out;
}

}  // namespace editor::utf16
