// SPDX-License-Identifier: GPL-3.0-or-later
// The 128-bit digest and a table-driven CRC-32 (the zlib polynomial).
#include "common/Digest.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace common {

namespace {

// Computes a 128-bit digest of bytes fed in pieces, and separately a CRC-32. DigestBuilder::add
// cuts the input into blocks through its feed, stripe mixes each into four 64-bit lanes, and
// finish folds the lanes, the leftover bytes and the length into two halves. digestOf and
// digestOfFile share that path, so the same bytes give the same digest however they were cut. The
// arithmetic is unsigned and wraps on purpose.
constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87u, kP2 = 0xC2B2AE3D27D4EB4Fu, kP3 = 0x165667B19E3779F9u,
                        kP4 = 0x85EBCA77C2B2AE63u, kP5 = 0x27D4EB2F165667C5u;

// r must be 1 to 63: a shift by 64 is undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Puts the lowest byte first whatever the machine's byte order, so digests agree across machines.
std::uint64_t read64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

std::uint64_t round(std::uint64_t acc, std::uint64_t input) { return rotl(acc + input * kP2, 31) * kP1; }

std::uint64_t avalanche(std::uint64_t h, std::uint64_t m1, std::uint64_t m2) {
    h ^= h >> 33;
    h *= m1;
    h ^= h >> 29;
    h *= m2;
    h ^= h >> 32;
    return h;
}

std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        // Eight steps, low bit first: i = 128 shifts down to 1 in seven, and the eighth gives
        // 0xEDB88320.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

}  // namespace

DigestBuilder::DigestBuilder() : lanes_{kP1 + kP2, kP2, 0, 0 - kP1} {}

// Reads 32 bytes, 8 per lane, so p must have that many behind it.
void DigestBuilder::stripe(const unsigned char* p) {
    for (int i = 0; i < 4; ++i) lanes_[i] = round(lanes_[i], read64(p + 8 * i));
}

void DigestBuilder::add(std::string_view bytes) {
    feed_.add(bytes, [this](const unsigned char* p) { stripe(p); });
}

// Changes nothing in the builder, so more bytes may be added afterwards and finish called again.
Digest DigestBuilder::finish() const {
    // Two halves mixed differently from the same lanes, each closed by the
    // bytes left over and the length.
    std::uint64_t lo = rotl(lanes_[0], 1) + rotl(lanes_[1], 7) + rotl(lanes_[2], 12) + rotl(lanes_[3], 18);
    std::uint64_t hi = rotl(lanes_[0], 23) ^ rotl(lanes_[1], 41) ^ rotl(lanes_[2], 5) ^ rotl(lanes_[3], 59);
    for (int i = 0; i < 4; ++i) {
        lo = (lo ^ round(0, lanes_[i])) * kP1 + kP4;
        hi = (hi ^ round(kP5, lanes_[3 - i])) * kP3 + kP2;
    }
    const std::uint64_t total = feed_.total();
    const unsigned char* held = feed_.held();
    const std::size_t heldSize = feed_.heldSize();
    lo += total;
    hi ^= total * kP5;
    std::size_t at = 0;
    // With 13 bytes held, this loop takes 8 and the next takes the other 5 one by one.
    for (; at + 8 <= heldSize; at += 8) {
        const std::uint64_t k = read64(held + at);
        lo = rotl(lo ^ round(0, k), 27) * kP1 + kP4;
        hi = rotl(hi ^ round(kP3, k), 29) * kP2 + kP1;
    }
    for (; at < heldSize; ++at) {
        lo = rotl(lo ^ (held[at] * kP5), 11) * kP1;
        hi = rotl(hi ^ (held[at] * kP4), 13) * kP3;
    }
    lo = avalanche(lo, kP2, kP3);
    // Uses lo after its own avalanche, so the order of these two lines is part of the result.
    hi = avalanche(hi ^ lo, kP4, kP1);
    Digest out{};
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<unsigned char>(lo >> (8 * i));
        out[8 + i] = static_cast<unsigned char>(hi >> (8 * i));
    }
    return out;
}

Digest digestOf(std::string_view bytes) {
    DigestBuilder b;
    b.add(bytes);
    return b.finish();
}

std::optional<Digest> digestOfFile(int fd) {
    DigestBuilder b;
    std::vector<char> buffer(std::size_t{1} << 20);
    off_t offset = 0;
    for (;;) {
        // pread leaves the descriptor's own position alone, so the offset is kept here and grows
        // by what was really read; short reads do no harm.
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        b.add(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        offset += n;
    }
    return b.finish();
}

std::uint32_t crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = makeCrcTable();
    // Starting from all ones and inverting at the end gives 0 for empty input.
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

}  // namespace common
