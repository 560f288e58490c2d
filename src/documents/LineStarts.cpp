// SPDX-License-Identifier: GPL-3.0-or-later
// Line starts found sixteen bytes at a time with SSE2 compares, four of them making one 64-bit mask.
#include "documents/LineStarts.h"

#include <emmintrin.h>

namespace documents::linestarts {

namespace {

// Bit i set where byte i of the 64 at p is `c`.
inline std::uint64_t mask64(const char* p, __m128i c) {
    std::uint64_t m = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        m |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)))) << (16 * k);
    }
    return m;
}

// Line ends among the 64 bytes at p: every LF, and every CR whose next byte
// is not LF (`nextIsLf` tells it for the last of the 64).
inline std::uint64_t lineEnds64(const char* p, bool nextIsLf) {
    static const __m128i lf = _mm_set1_epi8('\n');
    static const __m128i cr = _mm_set1_epi8('\r');
    const std::uint64_t lfs = mask64(p, lf);
    const std::uint64_t crs = mask64(p, cr);
    const std::uint64_t lfAfter = (lfs >> 1) | (static_cast<std::uint64_t>(nextIsLf) << 63);
    return lfs | (crs & ~lfAfter);
}

inline bool isLineEnd(const char* data, std::size_t size, std::size_t i) {
    return data[i] == '\n' || (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n'));
}

// The scan behind count and find: with out, the offsets are written there.
template <bool write>
inline __attribute__((always_inline)) std::size_t scan(const char* data, std::size_t size, std::uint32_t* out) {
    std::size_t n = 0;
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        const bool nextIsLf = i + 64 < size && data[i + 64] == '\n';
        std::uint64_t ends = lineEnds64(data + i, nextIsLf);
        if constexpr (write) {
            while (ends) {
                out[n++] = static_cast<std::uint32_t>(i + static_cast<std::size_t>(__builtin_ctzll(ends)) + 1);
                ends &= ends - 1;
            }
        } else {
            n += static_cast<std::size_t>(__builtin_popcountll(ends));
        }
    }
    for (; i < size; ++i) {
        if (!isLineEnd(data, size, i)) continue;
        if constexpr (write) out[n] = static_cast<std::uint32_t>(i + 1);
        ++n;
    }
    return n;
}

// The count with the processor's own popcount, where it has one (nearly every
// x86-64 since 2008); the portable one is a call per 64 bytes.
__attribute__((target("popcnt"))) std::size_t countWithPopcnt(const char* data, std::size_t size) {
    return scan<false>(data, size, nullptr);
}

}  // namespace

std::size_t count(const char* data, std::size_t size) {
    static const bool popcnt = __builtin_cpu_supports("popcnt");
    return popcnt ? countWithPopcnt(data, size) : scan<false>(data, size, nullptr);
}

std::size_t find(const char* data, std::size_t size, std::uint32_t* out) { return scan<true>(data, size, out); }

}  // namespace documents::linestarts
