// SPDX-License-Identifier: GPL-3.0-or-later
// The word store's hash, chains and visiting order.
#include "spell/DictionaryStore.h"

#include <cstring>

namespace spell {

namespace {

// What a string holds outside itself: nothing while it fits its own buffer,
// else its capacity, the terminating NUL and the allocator's bookkeeping.
std::size_t heapBytes(const std::string& s) {
    return s.capacity() > std::string().capacity() ? s.capacity() + 1 + 2 * sizeof(void*) : 0;
}

}  // namespace

std::size_t DictionaryStore::arrayBytes(const Bucket& b) {
    return b.hashes.capacity() * sizeof(std::uint32_t) + b.entries.capacity() * sizeof(DictionaryEntry);
}

std::uint32_t DictionaryStore::hashOf(std::string_view key) {
    std::uint32_t h = 0;
    for (const char c : key) {
        // The byte counts as a signed value: 0xE9 adds -23, not 233.
        const auto b = static_cast<std::int32_t>(static_cast<signed char>(c));
        h = h * 65599u + static_cast<std::uint32_t>(b);
    }
    return h;
}

long DictionaryStore::indexIn(const Bucket& b, std::uint32_t hash, std::string_view key) {
    const std::size_t n = b.hashes.size();
    const std::uint32_t* hashes = b.hashes.data();
    for (std::size_t i = 0; i < n; ++i) {
        if (hashes[i] != hash) continue;
        const std::string& w = b.entries[i].word;
        if (w.size() == key.size() && std::memcmp(w.data(), key.data(), key.size()) == 0) return static_cast<long>(i);
    }
    return -1;
}

void DictionaryStore::addWord(std::string_view text) {
    if (text.empty() || text.front() < 'A') return;
    std::string w = toLower(text);
    if (w.front() < 'a' || w.front() > 'z') return;
    const std::uint32_t h = hashOf(w);
    Bucket& b = buckets_[h & (bucketCount - 1)];
    work_ += w.size() + b.hashes.size();
    std::string prefix = w.substr(0, 3);
    if (const long i = indexIn(b, h, w); i >= 0) {
        // Present already: its place in the chain stays, its fields are set again.
        DictionaryEntry& e = b.entries[static_cast<std::size_t>(i)];
        e.prefix = std::move(prefix);
        return;
    }
    const std::size_t before = arrayBytes(b);
    b.hashes.push_back(h);
    b.entries.push_back(DictionaryEntry{std::move(w), std::move(prefix)});
    memory_ += arrayBytes(b) - before + heapBytes(b.entries.back().word);
    ++size_;
}

bool DictionaryStore::containsWord(std::string_view word) const {
    const std::uint32_t h = hashOf(word);
    return indexIn(buckets_[h & (bucketCount - 1)], h, word) >= 0;
}

void DictionaryStore::forEachEntry(const std::function<void(const DictionaryEntry&)>& visit) const {
    visitEntries(visit);
}

}  // namespace spell
