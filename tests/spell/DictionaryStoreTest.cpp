// SPDX-License-Identifier: GPL-3.0-or-later
// The word store: buckets and chain order worked out by hand, the addWord rules and lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// Words that all share the bucket of "a" (97): "a" and then two-byte blocks
// (x, y) with x * 63 + y = 97 - 97 * 63 * 63 (mod 512), both taken as the
// signed bytes the hash adds, so that each block leaves the bucket as it was.
std::vector<std::string> wordsInBucketOfA(std::size_t count) {
    std::vector<std::pair<char, char>> blocks;
    for (int x = -128; x < 128; ++x) {
        const int wanted = ((97 - 97 * 63 * 63 - x * 63) % 512 + 512) % 512;
        const int y = wanted < 128 ? wanted : wanted >= 384 ? wanted - 512 : 1000;
        // No capitals: the store would lower them into other words.
        const auto capital = [](int b) { return b >= 'A' && b <= 'Z'; };
        if (y != 1000 && !capital(x) && !capital(y)) blocks.emplace_back(static_cast<char>(x), static_cast<char>(y));
    }
    std::vector<std::string> words;
    for (const auto& [x1, y1] : blocks)
        for (const auto& [x2, y2] : blocks)
            for (const auto& [x3, y3] : blocks) {
                if (words.size() == count) return words;
                words.push_back(std::string{'a', x1, y1, x2, y2, x3, y3});
            }
    return words;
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

// The bucket hash is public and easy to aim at: a list whose words all land in
// one bucket must still be stored and looked up with work that does not grow
// with that bucket's length, and still be visited newest first.
TEST(DictionaryStore, WordsCraftedIntoOneBucketCostNoMoreThanOthers) {
    const std::size_t count = 20000;
    const std::vector<std::string> words = wordsInBucketOfA(count);
    ASSERT_EQ(words.size(), count);
    for (const std::string& w : words) ASSERT_EQ(DictionaryStore::bucketOf(w), 97u) << "the fixture misses its bucket";

    DictionaryStore store;
    for (const std::string& w : words) store.addWord(w);
    EXPECT_EQ(store.size(), count);
    // Each word costs its bytes and a few index slots; walking the one chain
    // would cost count * count / 2 comparisons (200 million here).
    EXPECT_LE(store.work(), count * (words[0].size() + 16));

    for (const std::string& w : words) EXPECT_TRUE(store.containsWord(w)) << w;
    EXPECT_FALSE(store.containsWord(wordsInBucketOfA(count + 1).back()));
    EXPECT_FALSE(store.containsWord("a"));
    store.addWord(words.front());  // present already: nothing added, its place kept
    EXPECT_EQ(store.size(), count);
    const std::vector<std::string> newestFirst(words.rbegin(), words.rend());
    EXPECT_EQ(order(store), newestFirst);
}

// The index grows with the list, a little with each word so that no one word
// costs work in proportion to the list (the load's steps stay short); its
// memory is counted, and a load that keeps to a limit learns ahead how much
// the next growth takes. 100,000 words end while the last growth moves slots,
// so lookups meet both tables.
TEST(DictionaryStore, TheIndexGrowsWithTheWordsAndItsMemoryIsCounted) {
    DictionaryStore store;
    std::size_t grew = 0;
    std::uint64_t mostWork = 0;
    for (int i = 0; i < 100000; ++i) {
        const std::string word = "w" + std::to_string(i);
        const std::size_t ahead = store.indexGrowthAhead();
        const std::size_t before = store.memoryUsed();
        const std::uint64_t workBefore = store.work();
        store.addWord(word);
        mostWork = std::max(mostWork, store.work() - workBefore);
        if (ahead) {
            ++grew;
            EXPECT_GE(store.memoryUsed(), before + ahead) << word;
        }
    }
    EXPECT_GE(grew, 7u) << "from 1,024 slots to at least 131,072";
    // Probing a three-quarters-full index now and then looks at a hundred
    // slots or so; moving the 65,536 slots of the table before at once would
    // cost far more.
    EXPECT_LE(mostWork, 1000u) << "one word moved a whole table";
    for (int i = 0; i < 100000; i += 997) EXPECT_TRUE(store.containsWord("w" + std::to_string(i))) << i;
    EXPECT_FALSE(store.containsWord("w100000"));
    EXPECT_GE(store.memoryUsed(), 100000 * (sizeof(spell::DictionaryEntry) + 12));
}

}  // namespace spell
