// SPDX-License-Identifier: GPL-3.0-or-later
// Fast forward searches for the few bytes that a tag scan stops at, 64 bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace authoring::bytescan {

inline constexpr std::size_t none = std::string_view::npos;

// The bits of the bytes of `block` (64 bytes, or fewer at the end of a text)
// that equal `c`: bit k for byte k.
inline std::uint64_t maskOf(const char* block, std::size_t length, char c) {
    std::uint64_t m = 0;
    for (std::size_t k = 0; k < length; ++k)
        if (block[k] == c) m |= std::uint64_t{1} << k;
    return m;
}

// Answers "the first `a`, `b` or `c` byte at or after p" for a pass that mostly
// moves forward through a text. The bit masks of one 64-byte block are made
// once and serve every question about that block, so the many short hops of
// a tag scan cost a few instructions each instead of a library call.
class StopFinder {
public:
    StopFinder(std::string_view text, char a, char b, char c) : text_(text), stops_{a, b, c} {
#if defined(__SSE2__)
        for (int k = 0; k < 3; ++k) wanted_[k] = _mm_set1_epi8(stops_[k]);
#endif
    }

    // The first byte equal to stop `which` (0, 1 or 2) at or after p.
    std::size_t next(int which, std::size_t p) {
        while (p < text_.size()) {
            const std::size_t block = p / 64;
            if (block != block_) load(block);
            const std::uint64_t m = masks_[which] & (~std::uint64_t{0} << (p % 64));
            if (m) return block * 64 + static_cast<std::size_t>(__builtin_ctzll(m));
            p = (block + 1) * 64;
        }
        return none;
    }

private:
    void load(std::size_t block) {
        block_ = block;
        const std::size_t start = block * 64;
        const char* bytes = text_.data() + start;
        const std::size_t length = text_.size() - start < 64 ? text_.size() - start : 64;
#if defined(__SSE2__)
        if (length == 64) {
            // Four loads serve all three masks.
            __m128i part[4];
            for (int q = 0; q < 4; ++q) part[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * q));
            for (int k = 0; k < 3; ++k) {
                std::uint64_t m = 0;
                for (int q = 0; q < 4; ++q)
                    m |= static_cast<std::uint64_t>(
                             static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(part[q], wanted_[k]))))
                         << (16 * q);
                masks_[k] = m;
            }
            return;
        }
#endif
        for (int k = 0; k < 3; ++k) masks_[k] = maskOf(bytes, length, stops_[k]);
    }

    std::string_view text_;
    char stops_[3];
#if defined(__SSE2__)
    __m128i wanted_[3];
#endif
    std::size_t block_ = none;
    std::uint64_t masks_[3] = {0, 0, 0};
};

// The first position at or after `from` where `upper` begins; only when there
// is none, the first where `lower` begins. Both must be of one length (2 to 8
// bytes) with the same first byte; candidates are found by comparing the first
// and last bytes of 16 positions at once.
inline std::size_t findUpperElseLowerFast(std::string_view text, std::string_view upper, std::string_view lower,
                                          std::size_t from = 0) {
    const std::size_t n = upper.size();
    if (from > text.size() || text.size() - from < n) return none;
    std::size_t firstLower = none;
    const auto check = [&](std::size_t at) {
        if (std::memcmp(text.data() + at, upper.data(), n) == 0) return true;
        if (firstLower == none && std::memcmp(text.data() + at, lower.data(), n) == 0) firstLower = at;
        return false;
    };
    const std::size_t lastStart = text.size() - n;
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(upper[0]);
    const __m128i lastUpper = _mm_set1_epi8(upper[n - 1]);
    const __m128i lastLower = _mm_set1_epi8(lower[n - 1]);
    for (; at + 16 <= lastStart + 1; at += 16) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + n - 1));
        const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_or_si128(_mm_cmpeq_epi8(tail, lastUpper),
                                                                                    _mm_cmpeq_epi8(tail, lastLower)));
        for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(hit)); m; m &= m - 1)
            if (check(at + static_cast<std::size_t>(__builtin_ctz(m))))
                return at + static_cast<std::size_t>(__builtin_ctz(m));
    }
#endif
    for (; at <= lastStart; ++at)
        if (text[at] == upper[0] && check(at)) return at;
    return firstLower;
}

// The first position at or after `from` where "<A " or "<a " begins: the only
// bytes a link or target tag can open with. Sixteen positions are compared at once.
inline std::size_t findLinkOpening(std::string_view text, std::size_t from) {
    const char* s = text.data();
    const std::size_t n = text.size();
    if (from >= n || n - from < 3) return none;
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i a = _mm_set1_epi8('a');
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i blank = _mm_set1_epi8(' ');
    for (; at + 18 <= n; at += 16) {
        const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
        const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + 1));
        const __m128i c2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + 2));
        // Setting bit 5 maps 'A' and 'a' alike to 'a' and no other byte to it.
        const __m128i hit =
            _mm_and_si128(_mm_cmpeq_epi8(c0, lt),
                          _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(c1, caseBit), a), _mm_cmpeq_epi8(c2, blank)));
        if (const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(hit)))
            return at + static_cast<std::size_t>(__builtin_ctz(m));
    }
#endif
    for (; at + 3 <= n; ++at)
        if (s[at] == '<' && (s[at + 1] | 0x20) == 'a' && s[at + 2] == ' ') return at;
    return none;
}

}  // namespace authoring::bytescan
