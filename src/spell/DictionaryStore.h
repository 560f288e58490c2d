// SPDX-License-Identifier: GPL-3.0-or-later
// The spell checker's word store: lower-case words in 512 chains in a fixed order, found through an index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/AsciiCase.h"

namespace spell {

using common::ascii::toLower;

struct DictionaryEntry {
    std::string word;    // lower case; the key
    std::string prefix;  // the first three bytes of word, or all of it when shorter
};

// The words are kept in 512 chains, by the low nine bits of a fixed hash;
// visiting walks them in that order, which suggestions rely on. That hash is
// easy to collide on purpose, and a big list makes long chains anyway, so
// finding a word does not walk a chain: an open-addressed index with a hash
// keyed afresh in each run, grown with the number of words, points at each
// word's place in its chain. The index doubles a little at a time: the old
// table's slots move over a few with each word added, so that no single
// addWord does work in proportion to the whole list.
class DictionaryStore {
public:
    static constexpr std::size_t bucketCount = 512;

    // h = h * 65599 + (signed byte), 32-bit wrap-around, over every byte of key.
    static std::uint32_t hashOf(std::string_view key);
    // The low nine bits of the hash.
    static std::size_t bucketOf(std::string_view key) { return hashOf(key) & (bucketCount - 1); }

    // Lower-cases text (ASCII letters) and stores it when it starts with a to z.
    void addWord(std::string_view text);
    // word must already be lower case.
    bool containsWord(std::string_view word) const;

    // Bucket 0 to 511; in each, the most recently added key first.
    void forEachEntry(const std::function<void(const DictionaryEntry&)>& visit) const;
    // The same order without a call through std::function, for hot loops.
    template <typename Visit>
    void visitEntries(Visit&& visit) const {
        for (const Bucket& b : buckets_)
            for (auto it = b.rbegin(); it != b.rend(); ++it) visit(*it);
    }

    std::size_t size() const { return size_; }
    // Bytes the store holds: its chains' arrays and its index as allocated,
    // and the words kept outside them. Loads stop adding words at a limit on
    // this.
    std::size_t memoryUsed() const { return memory_; }
    // Bytes the next new word adds to the index beyond memoryUsed(): nonzero
    // when that word makes the index grow. A load keeping to a limit counts it
    // before adding.
    std::size_t indexGrowthAhead() const;
    // A running count of the work addWord has done (key bytes hashed and index
    // slots compared), so that a caller can bound the work of one step.
    std::uint64_t work() const { return work_; }

private:
    // A chain kept as a vector in the order of insertion: its back is the head.
    using Bucket = std::vector<DictionaryEntry>;
    // One index slot: the word's keyed hash (its upper half, never 0 in a used
    // slot) and where the word is, bucket and position in it.
    struct Slot {
        std::uint32_t tag;
        std::uint32_t bucket;
        std::uint32_t position;
    };
    // Cells as calloc gives them: all empty, and a large table's pages are
    // only touched as they fill.
    struct FreeSlots {
        void operator()(Slot* cells) const;
    };
    struct Table {
        std::unique_ptr<Slot[], FreeSlots> cells;  // not "slots": Qt takes that word
        std::size_t size = 0;
        static Table ofSize(std::size_t size);
        // Where key is, or the empty slot where the search for it ended; probes counts the slots looked at.
        std::size_t find(std::uint32_t tag, const std::vector<Bucket>& buckets, std::string_view key,
                         std::size_t& probes) const;
        void put(const Slot& slot);
    };
    static constexpr std::size_t firstIndexSize = 1024;
    // Old slots moved over for each word added while the index grows: the
    // old table is empty long before the new one is three quarters full.
    static constexpr std::size_t slotsMovedPerWord = 4;

    static std::uint64_t keyedHash(std::string_view key);
    // The slot holding key in either table, or nullptr.
    const Slot* find(std::uint64_t hash, std::string_view key, std::size_t& probes) const;
    bool indexFull() const { return (size_ + 1) * 4 > index_.size * 3; }
    void startGrowing();
    void moveSlots(std::size_t count);

    std::vector<Bucket> buckets_ = std::vector<Bucket>(bucketCount);
    Table index_ = Table::ofSize(firstIndexSize);
    // While the index grows: the table before, and how many of its slots have moved.
    Table moving_;
    std::size_t moved_ = 0;
    std::size_t size_ = 0;
    std::size_t memory_ = bucketCount * sizeof(Bucket) + firstIndexSize * sizeof(Slot);
    std::uint64_t work_ = 0;
};

}  // namespace spell
