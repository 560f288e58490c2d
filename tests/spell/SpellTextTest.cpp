// SPDX-License-Identifier: GPL-3.0-or-later
// The word scanner, the capitals rule, the similarity score and the ranking of suggestions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "spell/DictionaryStore.h"
#include "spell/SpellText.h"

namespace spell {

TEST(FindWordEdge, ScansFromInsideAWordOrLooksForTheNextOne) {
    const struct {
        const char* line;
        std::size_t p;
        int d;
        std::size_t expected;
    } rows[] = {
        {"hello world", 0, +1, 1},  // start of the line: the first letter
        {"hello world", 3, +1, 5},  // inside: the last letter
        {"hello world", 3, -1, 1},  // inside, backwards: the first letter
        {"hello world", 5, +1, 5},  // on the last letter already
        {"hello world", 1, -1, 1},  // cannot step below character 1
        {"hello world", 6, +1, 7},  // a blank: the next word, whatever d
        {"hello world", 6, -1, 7},
        {"hello world", 11, +1, 11},  // the last character of the line
        {"hello world", 11, -1, 7},
        {"hello world", 12, +1, 0},  // past the end: nothing
        {"hello world", 500, -1, 0},
        {"   ", 0, +1, 0},
        {"", 0, +1, 0},
        {"", 3, -1, 0},
        {"don't", 1, +1, 3},  // the apostrophe separates
        {"don't", 4, +1, 5},
        {"abc123def", 1, +1, 3},  // digits separate
        {"abc123def", 4, -1, 7},
        {"well-known", 5, +1, 6},
        {"caf\xC3\xA9s", 1, +1, 3},  // bytes of an accented letter separate
        {"caf\xC3\xA9s", 4, +1, 6},
        {"x", 1, +1, 1},
        {"x", 0, -1, 1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(findWordEdge(r.line, r.p, r.d), r.expected) << '"' << r.line << "\" p=" << r.p << " d=" << r.d;
}

TEST(SpellWords, CapitalsAndKeys) {
    EXPECT_TRUE(isAllUpperCase("HTML"));
    EXPECT_TRUE(isAllUpperCase("BODY"));
    EXPECT_FALSE(isAllUpperCase("Html"));
    EXPECT_FALSE(isAllUpperCase("hTML"));
    EXPECT_EQ(suggestionKey("ReCieve"), "rec");
    EXPECT_EQ(suggestionKey("Ox"), "ox");
    EXPECT_EQ(suggestionKey(""), "");
}

TEST(SimilarityScore, EarlyPositionsWeighMost) {
    const struct {
        const char* a;
        const char* b;
        std::int64_t score;
    } rows[] = {
        // Positions 1, 2, 3, 6 and 7 match: 21 + 18 + 15 + 6 + 3.
        {"recieve", "receive", 63},
        // A capital first letter matches no stored word there.
        {"Recieve", "receive", 42},
        {"abc", "abc", 18},
        {"abc", "ab", 15},  // position 3 is past the end of b
        {"ab", "abc", 9},   // only a's length counts
        {"abc", "", 0},
        {"", "abc", 0},
        {"abc", "xbc", 9},
        {"abc", "ABC", 0},  // case counts
    };
    for (const auto& r : rows) EXPECT_EQ(similarityScore(r.a, r.b), r.score) << r.a << " / " << r.b;

    // A long run of letters does not overflow: 3 * n (n + 1) / 2 for n = 100000.
    const std::string run(100000, 'a');
    EXPECT_EQ(similarityScore(run, run), 15000150000);
}

TEST(RankSuggestions, CandidatesShareTheKeyAndTiesGoToTheFirstInStoreOrder) {
    DictionaryStore store;
    // abxf (bucket 431) is added first, abxe (bucket 430) comes first in store order.
    for (const char* w : {"abxf", "abxe", "abyz", "zzz", "abx"}) store.addWord(w);
    Suggestions s = rankSuggestions(store, "abxd");
    // Both four-letter candidates score 12 + 9 + 6 = 27; "abx" also scores 27.
    ASSERT_EQ(s.words.size(), 3u);
    EXPECT_EQ(s.words[static_cast<std::size_t>(s.best)], s.words[0]);
    EXPECT_EQ(std::count(s.words.begin(), s.words.end(), "abxe"), 1);
    EXPECT_LT(std::find(s.words.begin(), s.words.end(), "abxe"), std::find(s.words.begin(), s.words.end(), "abxf"));

    // A higher score later wins.
    store.addWord("abxdq");
    s = rankSuggestions(store, "abxd");
    EXPECT_EQ(s.words[static_cast<std::size_t>(s.best)], "abxdq");

    // The key is lowered, the score is not: nothing above 0, no best.
    s = rankSuggestions(store, "ABX");
    EXPECT_EQ(s.words.size(), 4u);
    EXPECT_EQ(s.best, -1);

    EXPECT_TRUE(rankSuggestions(store, "qqq").words.empty());
    EXPECT_TRUE(rankSuggestions(store, "").words.empty());
}

TEST(RankSuggestions, RecieveFindsReceiveAmongTheRecWords) {
    DictionaryStore store;
    for (const char* w : {"receive", "recede", "deceive", "rec", "Received"}) store.addWord(w);
    Suggestions s = rankSuggestions(store, "recieve");
    std::vector<std::string> sorted = s.words;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"rec", "recede", "receive", "received"}));
    ASSERT_GE(s.best, 0);
    // receive and received both score 63 (the same first seven bytes): the one met first wins.
    const auto first63 = std::find_if(s.words.begin(), s.words.end(),
                                      [](const std::string& w) { return w == "receive" || w == "received"; });
    EXPECT_EQ(s.words[static_cast<std::size_t>(s.best)], *first63);

    // recipe matches positions 1 to 4: 21 + 18 + 15 + 12 = 66 beats 63.
    store.addWord("recipe");
    s = rankSuggestions(store, "recieve");
    EXPECT_EQ(s.words[static_cast<std::size_t>(s.best)], "recipe");
}

}  // namespace spell
