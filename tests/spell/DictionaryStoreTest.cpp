// SPDX-License-Identifier: GPL-3.0-or-later
// The word store: buckets and chain order worked out by hand, the addWord rules and lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "spell/DictionaryStore.h"

namespace spell {

using spell::DictionaryStore;

namespace {

std::vector<std::string> order(const DictionaryStore& store) {
    std::vector<std::string> out;
    store.forEachEntry([&](const spell::DictionaryEntry& e) { out.push_back(e.word); });
    return out;
}

}  // namespace

// The low nine bits of h * 65599 + b only depend on the low nine bits of h, and
// 65599 = 128 * 512 + 63, so each bucket below is worked out as h = h * 63 + b (mod 512).
TEST(DictionaryStore, BucketsOfHandWorkedKeys) {
    const struct {
        const char* key;
        std::size_t bucket;
        const char* working;
    } rows[] = {
        {"a", 97, "97"},
        {"ab", 65, "97*63 + 98 = 6209 = 12*512 + 65"},
        {"it", 75, "105*63 + 116 = 6731 = 13*512 + 75"},
        {"al", 75, "97*63 + 108 = 6219 = 12*512 + 75"},
        {"is", 74, "105*63 + 115 = 6730 = 13*512 + 74"},
        {"zz", 128, "122*63 + 122 = 7808 = 15*512 + 128"},
        {"cat", 310, "99*63 + 97 = 6334 -> 190; 190*63 + 116 = 12086 = 23*512 + 310"},
        // 0xE9 counts as -23: 6111 - 23 = 6088 = 11*512 + 456 (as 233 it would be 200).
        {"a\xE9", 456, "97*63 - 23"},
        {"abxe", 430, "ab 65; 65*63 + 120 = 4215 -> 119; 119*63 + 101 = 7598 = 14*512 + 430"},
        {"abxf", 431, "one more than abxe"},
    };
    for (const auto& r : rows) EXPECT_EQ(DictionaryStore::bucketOf(r.key), r.bucket) << r.key << ": " << r.working;
}

TEST(DictionaryStore, VisitsBucketsInOrderAndEachChainFromItsNewestKey) {
    DictionaryStore store;
    for (const char* w : {"cat", "it", "b", "a\xE9", "al", "a"}) store.addWord(w);
    // Buckets: al and it 75 (al added later, so first), a 97, b 98, cat 310, a\xE9 456.
    const std::vector<std::string> expected = {"al", "it", "a", "b", "cat", "a\xE9"};
    EXPECT_EQ(order(store), expected);

    // Present keys keep their place, whatever their case when added again.
    store.addWord("it");
    store.addWord("IT");
    store.addWord("Cat/XYZ");  // not cut here: "cat/xyz" is a key of its own
    EXPECT_EQ(store.size(), 7u);
    std::vector<std::string> after = order(store);
    after.erase(std::remove(after.begin(), after.end(), "cat/xyz"), after.end());
    EXPECT_EQ(after, expected);
}

TEST(DictionaryStore, AddWordLowersAndKeepsOnlyKeysStartingWithAToZ) {
    const struct {
        const char* name;
        std::string text;
        const char* stored;  // nullptr: nothing stored
    } rows[] = {
        {"capital", "Zebra", "zebra"},
        {"all_capitals", "HTML", "html"},
        {"phrase_kept_whole", "apple pie", "apple pie"},
        {"only_ascii_lowered", "A\xC3\x89t\xC3\xA9", "a\xC3\x89t\xC3\xA9"},
        {"empty", "", nullptr},
        {"count_line", "79013", nullptr},
        {"apostrophe", "'tis", nullptr},
        {"accented_first",
         "\xC3\xA9"
         "clair",
         nullptr},
        {"latin1_first",
         "\xE9"
         "clair",
         nullptr},
        {"bracket_between_Z_and_a", "[x", nullptr},
        {"backquote", "`x", nullptr},
        {"brace_after_z", "{x", nullptr},
        {"blank_first", " a", nullptr},
    };
    for (const auto& r : rows) {
        DictionaryStore store;
        store.addWord(r.text);
        if (!r.stored) {
            EXPECT_EQ(store.size(), 0u) << r.name;
            continue;
        }
        EXPECT_EQ(store.size(), 1u) << r.name;
        EXPECT_TRUE(store.containsWord(r.stored)) << r.name;
    }
    DictionaryStore nul;
    nul.addWord(std::string("Ab\0c", 4));
    EXPECT_TRUE(nul.containsWord(std::string("ab\0c", 4)));
    EXPECT_FALSE(nul.containsWord("ab"));
}

TEST(DictionaryStore, LookupIsExactOnLowerCaseKeysAndPrefixIsThreeBytes) {
    DictionaryStore store;
    for (const char* w : {"Walking", "ox", "it", "al"}) store.addWord(w);
    EXPECT_TRUE(store.containsWord("walking"));
    EXPECT_FALSE(store.containsWord("Walking"));  // callers lower first
    EXPECT_FALSE(store.containsWord("walk"));
    EXPECT_FALSE(store.containsWord("walkings"));
    EXPECT_FALSE(store.containsWord(""));
    EXPECT_TRUE(store.containsWord("al"));  // shares its bucket with "it"
    EXPECT_FALSE(store.containsWord("ab"));

    std::vector<std::pair<std::string, std::string>> prefixes;
    store.forEachEntry([&](const spell::DictionaryEntry& e) { prefixes.emplace_back(e.word, e.prefix); });
    for (const auto& [word, prefix] : prefixes) EXPECT_EQ(prefix, word.substr(0, 3)) << word;
    EXPECT_NE(std::find(prefixes.begin(), prefixes.end(), std::make_pair(std::string("walking"), std::string("wal"))),
              prefixes.end());
    EXPECT_NE(std::find(prefixes.begin(), prefixes.end(), std::make_pair(std::string("ox"), std::string("ox"))),
              prefixes.end());
}

}  // namespace spell
