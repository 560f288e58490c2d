// SPDX-License-Identifier: GPL-3.0-or-later
// The spell checker's word store: 512 hashed chains of lower-case words, in a fixed visiting order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
            for (auto it = b.entries.rbegin(); it != b.entries.rend(); ++it) visit(*it);
    }

    std::size_t size() const { return size_; }
    // Bytes the store holds: its chains' arrays as allocated and the words kept
    // outside them. Loads stop adding words at a limit on this.
    std::size_t memoryUsed() const { return memory_; }
    // A running count of the work addWord has done (key bytes hashed and chain
    // entries compared), so that a caller can bound the work of one step.
    std::uint64_t work() const { return work_; }

private:
    // A chain kept as a vector in the order of insertion: its back is the head.
    // The hashes sit in a parallel array so that a lookup scans them before any text.
    struct Bucket {
        std::vector<std::uint32_t> hashes;
        std::vector<DictionaryEntry> entries;
    };
    // Index of key in its bucket, or -1.
    static long indexIn(const Bucket& b, std::uint32_t hash, std::string_view key);
    static std::size_t arrayBytes(const Bucket& b);

    std::vector<Bucket> buckets_ = std::vector<Bucket>(bucketCount);
    std::size_t size_ = 0;
    std::size_t memory_ = bucketCount * sizeof(Bucket);
    std::uint64_t work_ = 0;
};

}  // namespace spell
