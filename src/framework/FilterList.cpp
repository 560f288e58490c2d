// SPDX-License-Identifier: GPL-3.0-or-later
// Filter list conversion for the file choosers.
#include "framework/FilterList.h"

namespace framework {

namespace {

// Turns a "|"-separated list of captions and patterns into one filter string per pair. The list is
// split at "|", each pattern group again at ";", and the trimmed pieces are joined in the
// toolkit's form.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last piece counts even when empty: "a;" gives "a" and "", and an empty string gives one
    // empty piece.
    parts.push_back(cur);
    return parts;
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

std::vector<std::string> filters::toToolkitFilters(const std::string& list) {
    std::vector<std::string> out;
    const auto parts = split(list, '|');
    // Needs a full pair: with three parts, the caption at index 2 has no patterns and is dropped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string caption = parts[i];
        const auto paren = caption.find('(');
        if (paren != std::string::npos) caption = caption.substr(0, paren);
        caption = trimmed(caption);
        std::string patterns;
        for (const auto& p : split(parts[i + 1], ';')) {
            const std::string pattern = p == "*.*" ? "*" : trimmed(p);
            if (pattern.empty()) continue;
            if (!patterns.empty()) patterns += ' ';
            patterns += pattern;
        }
        out.push_back(caption + " (" + patterns + ")");
    }
    return out;
}

}  // namespace framework
