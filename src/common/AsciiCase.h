// SPDX-License-Identifier: GPL-3.0-or-later
// ASCII letter case: only A-Z and a-z change, so lengths and every other byte stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace common::ascii {

constexpr char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline void lowerInPlace(char* first, char* last) {
    for (; first != last; ++first) *first = lower(*first);
}
inline std::string toLower(std::string_view text) {
    std::string out(text);
    lowerInPlace(out.data(), out.data() + out.size());
    return out;
}
inline std::string toUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upper(c);
    return out;
}
// Equal when only ASCII letter case differs.
inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace common::ascii
