// SPDX-License-Identifier: GPL-3.0-or-later
// The word store's chains, visiting order and index.
#include "spell/DictionaryStore.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>

namespace spell {

namespace {

// What a string holds outside itself: nothing while it fits its own buffer,
// else its capacity, the terminating NUL and the allocator's bookkeeping.
std::size_t heapBytes(const std::string& s) {
    return s.capacity() > std::string().capacity() ? s.capacity() + 1 + 2 * sizeof(void*) : 0;
}

std::size_t chainBytes(const std::vector<DictionaryEntry>& chain) { return chain.capacity() * sizeof(DictionaryEntry); }

// The index's key: drawn once a run, so that no list can be made ahead of
// time whose words all land in one place.
struct IndexKey {
    std::uint64_t k0 = 0, k1 = 0;
    IndexKey() {
        std::random_device random;
        k0 = (std::uint64_t{random()} << 32) ^ random();
        k1 = (std::uint64_t{random()} << 32) ^ random();
    }
};

const IndexKey& indexKey() {
    static const IndexKey key;
    return key;
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;
    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
    void take(std::uint64_t m) {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

}  // namespace

// Keeps words in hashed buckets and finds them again by hash, then by bytes. addWord stores what
// toLower returns, while containsWord looks up its argument unchanged, so callers pass the
// lower-case form. Both pick the bucket from the low bits of hashOf, a mask that reaches every
// bucket only if bucketCount is a power of two.
std::uint32_t DictionaryStore::hashOf(std::string_view key) {
    std::uint32_t h = 0;
    for (const char c : key) {
        // The byte counts as a signed value: 0xE9 adds -23, not 233.
        const auto b = static_cast<std::int32_t>(static_cast<signed char>(c));
        h = h * 65599u + static_cast<std::uint32_t>(b);
    }
    return h;
}

// SipHash-1-3 under the run's key: quick on short words, and without the key
// no one can choose words that collide.
std::uint64_t DictionaryStore::keyedHash(std::string_view key) {
    const IndexKey& k = indexKey();
    SipState s{k.k0 ^ 0x736f6d6570736575ull, k.k1 ^ 0x646f72616e646f6dull, k.k0 ^ 0x6c7967656e657261ull,
               k.k1 ^ 0x7465646279746573ull};
    const char* p = key.data();
    std::size_t left = key.size();
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t m;
        std::memcpy(&m, p, 8);
        s.take(m);
    }
    std::uint64_t last = std::uint64_t{key.size()} << 56;
    for (std::size_t i = 0; i < left; ++i) last |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    s.take(last);
    s.v2 ^= 0xff;
    s.round();
    s.round();
    s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

namespace {

// The upper half of the keyed hash, never 0 (which marks an empty slot). Its
// low bits also pick the slot the search starts at, so that moving a slot to
// a larger table needs no word hashed again.
std::uint32_t tagOf(std::uint64_t hash) {
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    return tag ? tag : 1;
}

}  // namespace

void DictionaryStore::FreeSlots::operator()(Slot* cells) const { std::free(cells); }

DictionaryStore::Table DictionaryStore::Table::ofSize(std::size_t size) {
    Table t;
    t.cells.reset(static_cast<Slot*>(std::calloc(size, sizeof(Slot))));
    if (!t.cells) throw std::bad_alloc();
    t.size = size;
    return t;
}

std::size_t DictionaryStore::Table::find(std::uint32_t tag, const std::vector<Bucket>& buckets, std::string_view key,
                                         std::size_t& probes) const {
    const std::size_t mask = size - 1;
    const Slot* all = cells.get();
    for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
        const Slot& slot = all[i];
        if (slot.tag == 0) return i;
        ++probes;
        if (slot.tag != tag) continue;
        const std::string& w = buckets[slot.bucket][slot.position].word;
        if (w.size() == key.size() && std::memcmp(w.data(), key.data(), key.size()) == 0) return i;
    }
}

void DictionaryStore::Table::put(const Slot& slot) {
    const std::size_t mask = size - 1;
    std::size_t i = slot.tag & mask;
    while (cells[i].tag != 0) i = (i + 1) & mask;
    cells[i] = slot;
}

const DictionaryStore::Slot* DictionaryStore::find(std::uint64_t hash, std::string_view key,
                                                   std::size_t& probes) const {
    const std::uint32_t tag = tagOf(hash);
    // A slot not yet moved is still found in the old table; one already moved
    // is in both, each pointing at the same entry.
    for (const Table* t : {&index_, &moving_}) {
        if (!t->cells) continue;
        const Slot& slot = t->cells[t->find(tag, buckets_, key, probes)];
        if (slot.tag != 0) return &slot;
    }
    return nullptr;
}

std::size_t DictionaryStore::indexGrowthAhead() const {
    return !moving_.cells && indexFull() ? 2 * index_.size * sizeof(Slot) : 0;
}

void DictionaryStore::startGrowing() {
    if (moving_.cells) moveSlots(moving_.size);
    Table grown = Table::ofSize(index_.size * 2);
    memory_ += grown.size * sizeof(Slot);
    moving_ = std::move(index_);
    index_ = std::move(grown);
    moved_ = 0;
}

void DictionaryStore::moveSlots(std::size_t count) {
    const std::size_t end = std::min(moving_.size, moved_ + count);
    work_ += end - moved_;
    for (; moved_ < end; ++moved_)
        if (const Slot& slot = moving_.cells[moved_]; slot.tag != 0) index_.put(slot);
    if (moved_ < moving_.size) return;
    memory_ -= moving_.size * sizeof(Slot);
    moving_ = Table();
    moved_ = 0;
}

void DictionaryStore::addWord(std::string_view text) {
    if (text.empty() || text.front() < 'A') return;
    std::string w = toLower(text);
    if (w.front() < 'a' || w.front() > 'z') return;
    const std::uint64_t hash = keyedHash(w);
    std::size_t probes = 0;
    const Slot* found = find(hash, w, probes);
    work_ += w.size() + probes;
    std::string prefix = w.substr(0, 3);
    if (found) {
        // Present already: its place in the chain stays, its fields are set again.
        buckets_[found->bucket][found->position].prefix = std::move(prefix);
        return;
    }
    if (indexFull()) startGrowing();
    if (moving_.cells) moveSlots(slotsMovedPerWord);
    const auto bucket = static_cast<std::uint32_t>(hashOf(w) & (bucketCount - 1));
    Bucket& b = buckets_[bucket];
    const std::size_t before = chainBytes(b);
    index_.put(Slot{tagOf(hash), bucket, static_cast<std::uint32_t>(b.size())});
    b.push_back(DictionaryEntry{std::move(w), std::move(prefix)});
    memory_ += chainBytes(b) - before + heapBytes(b.back().word);
    ++size_;
}

bool DictionaryStore::containsWord(std::string_view word) const {
    std::size_t probes = 0;
    return find(keyedHash(word), word, probes) != nullptr;
}

void DictionaryStore::forEachEntry(const std::function<void(const DictionaryEntry&)>& visit) const {
    visitEntries(visit);
}

}  // namespace spell
