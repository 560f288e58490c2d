// SPDX-License-Identifier: GPL-3.0-or-later
// The spell checker's text rules: letters, the word scanner, the similarity score and the suggestion ranking.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace spell {

class DictionaryStore;

// Only A to Z and a to z; digits, apostrophes, hyphens and every other byte separate words.
constexpr bool isWordLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Characters of line count from 1. When character p is a letter, steps in
// direction d (+1 or -1) while the next character is a letter and returns the
// last letter reached; otherwise (p = 0, or not a letter) returns the first
// letter after character p, or 0 when there is none. Any p is safe: one past
// the end of the line finds nothing.
std::size_t findWordEdge(std::string_view line, std::size_t p, int d);

// True when the word holds no letter a to z (so "HTML" is spelt in capitals).
bool isAllUpperCase(std::string_view word);

// Position i of a (from 1) matching b weighs 3 * (n - i + 1), n the length of a;
// a position past the end of b never matches. Bytes compare exactly.
std::int64_t similarityScore(std::string_view a, std::string_view b);

// The lower-cased first three bytes of text (all of it when shorter).
std::string suggestionKey(std::string_view text);

struct Suggestions {
    std::vector<std::string> words;  // every stored word with text's key as prefix, in store order
    long best = -1;                  // index into words of the first highest score above 0, or -1
};

// The candidates for text and the best of them; ties go to the first met.
Suggestions rankSuggestions(const DictionaryStore& store, std::string_view text);

}  // namespace spell
