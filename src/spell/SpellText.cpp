// SPDX-License-Identifier: GPL-3.0-or-later
// The word scanner, the similarity score and the suggestion ranking.
#include "spell/SpellText.h"

#include "spell/DictionaryStore.h"

namespace spell {

// Finds word edges in a line and ranks dictionary entries against a suspect word. The functions
// keep no state between calls. rankSuggestions() filters entries by the key from suggestionKey(),
// then similarityScore() picks the best among them.
std::size_t findWordEdge(std::string_view line, std::size_t p, int d) {
    const std::size_t n = line.size();
    auto letterAt = [&](std::size_t i) { return i >= 1 && i <= n && isWordLetter(line[i - 1]); };
    if (letterAt(p)) {
        if (d < 0) {
            while (letterAt(p - 1)) --p;
        } else {
            while (letterAt(p + 1)) ++p;
        }
        return p;
    }
    for (std::size_t i = p + 1; i <= n; ++i)
        if (isWordLetter(line[i - 1])) return i;
    return 0;
}

bool isAllUpperCase(std::string_view word) {
    for (const char c : word)
        if (c >= 'a' && c <= 'z') return false;
    return true;
}

std::int64_t similarityScore(std::string_view a, std::string_view b) {
    // 64 bits: a long run of letters would overflow 32 (3n(n+1)/2 passes 2^31 near n = 37,800).
    const std::size_t n = a.size();
    const std::size_t m = n < b.size() ? n : b.size();
    std::int64_t sum = 0;
    // For "cat" against "cart" the weights are 9, 6 and 3; c and a match, t does not, giving 15.
    std::int64_t w = 3 * static_cast<std::int64_t>(n);
    for (std::size_t i = 0; i < m; ++i, w -= 3)
        if (a[i] == b[i]) sum += w;
    return sum;
}

std::string suggestionKey(std::string_view text) { return toLower(text.substr(0, 3)); }

Suggestions rankSuggestions(const DictionaryStore& store, std::string_view text) {
    Suggestions out;
    const std::string key = suggestionKey(text);
    // Empty text has no key to match on, so it gets no candidates.
    if (key.empty()) return out;
    std::int64_t bestScore = 0;
    store.visitEntries([&](const DictionaryEntry& e) {
        if (e.prefix != key) return;
        out.words.push_back(e.word);
        const std::int64_t score = similarityScore(text, e.word);
        // The key ignores case but the score does not: "CAT" lists a stored "cat" yet scores it 0,
        // leaving best at -1.
        if (score > bestScore) {
            bestScore = score;
            out.best = static_cast<long>(out.words.size()) - 1;
        }
    });
    return out;
}

}  // namespace spell
