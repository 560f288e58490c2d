// SPDX-License-Identifier: GPL-3.0-or-later
// The digests of FIPS 180-4 and the HMAC of RFC 2104, over whole byte strings.
#include "ftp/Digests.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace ftp::digest {

namespace {

// Both rotations need n from 1 to 31: at 0 the opposite shift would be by 32 bits, which is
// undefined for a 32-bit value. As an example, rotl(0x80000001, 1) gives 0x00000003, the top bit
// coming back in at the bottom.
inline std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The message padded to whole 64-byte blocks: a 0x80 byte, zeros, and the bit
// length as a big-endian 64-bit number.
std::string padded(std::string_view text) {
    std::string m(text);
    const std::uint64_t bits = static_cast<std::uint64_t>(text.size()) * 8;
    // This byte is added even when the text already fills its blocks. A text of 55 bytes becomes
    // 56 here, needs no zeros and ends as one block; a text of 56 bytes becomes 57, is filled up
    // to 120 and ends as two.
    m += static_cast<char>(0x80);
    while (m.size() % 64 != 56) m += '\0';
    for (int i = 7; i >= 0; --i) m += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return m;
}

// Reads four bytes big-endian, so at + 3 must lie inside m. The step through unsigned char matters
// where char is signed: 0x80 would otherwise widen to 0xFFFFFF80 and its set bits would spoil the
// bytes above it.
std::uint32_t wordAt(const std::string& m, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(m[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(m[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(m[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(m[at + 3]));
}

// Writes each word high byte first, so five words give the 20 bytes of SHA-1 and eight words the
// 32 bytes of SHA-256, whatever the byte order of the machine.
template <std::size_t N>
std::string bytesOf(const std::array<std::uint32_t, N>& h) {
    std::string out;
    for (std::uint32_t w : h)
        for (int i = 3; i >= 0; --i) out += static_cast<char>((w >> (8 * i)) & 0xFF);
    return out;
}

}  // namespace

std::string sha1(std::string_view text) {
    std::array<std::uint32_t, 5> h = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    const std::string m = padded(text);
    std::array<std::uint32_t, 80> w{};
    for (std::size_t block = 0; block < m.size(); block += 64) {
        for (int t = 0; t < 16; ++t) w[t] = wordAt(m, block + 4 * static_cast<std::size_t>(t));
        // Each later word mixes four earlier ones, so w has to be filled in ascending order.
        for (int t = 16; t < 80; ++t) w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int t = 0; t < 80; ++t) {
            std::uint32_t f, k;
            if (t < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999u;
            } else if (t < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1u;
            } else if (t < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDCu;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6u;
            }
            // Computed before the shifting below, which overwrites e and a. The sum wraps modulo
            // 2^32, as the algorithm requires.
            const std::uint32_t next = rotl(a, 5) + f + e + k + w[t];
            e = d;
            d = c;
            c = rotl(b, 30);
            b = a;
            a = next;
        }
        // The block's result is added to the state it started from, and the next block starts from
        // that sum, so blocks must be taken in order.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    return bytesOf(h);
}

std::string hmacSha1(std::string_view key, std::string_view text) {
    constexpr std::size_t block = 64;
    // A key of exactly 64 bytes is used as it is; one of 65 bytes is replaced by its 20-byte
    // digest.
    std::string k = key.size() > block ? sha1(key) : std::string(key);
    // Shorter keys are filled with zero bytes, so the loop below can index all 64 positions, even
    // for an empty key.
    k.resize(block, '\0');
    std::string inner(block, '\0'), outer(block, '\0');
    for (std::size_t i = 0; i < block; ++i) {
        inner[i] = static_cast<char>(k[i] ^ 0x36);
        outer[i] = static_cast<char>(k[i] ^ 0x5C);
    }
    // The inner digest goes in as 20 raw bytes, not as hex text, so the outer hash runs over 64 +
    // 20 = 84 bytes.
    return sha1(outer + sha1(inner + std::string(text)));
}

namespace {

constexpr std::array<std::uint32_t, 64> sha256Rounds = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
    0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
    0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
    0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
    0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
    0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
    0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u};

}  // namespace

Sha256::Sha256()
    : h_{0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au, 0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u} {}

// Reads exactly 64 bytes from p and folds them into h_.
void Sha256::block(const unsigned char* p) {
    std::array<std::uint32_t, 64> w;
    for (int t = 0; t < 16; ++t)
        w[t] = (static_cast<std::uint32_t>(p[4 * t]) << 24) | (static_cast<std::uint32_t>(p[4 * t + 1]) << 16) |
               (static_cast<std::uint32_t>(p[4 * t + 2]) << 8) | static_cast<std::uint32_t>(p[4 * t + 3]);
    for (int t = 16; t < 64; ++t) {
        // The last term is a plain shift, not a rotation, both here and in s1.
        const std::uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const std::uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    // The rounds work on a copy because h_ is still needed unchanged for the addition at the end.
    std::array<std::uint32_t, 8> v = h_;
    for (int t = 0; t < 64; ++t) {
        const std::uint32_t s1 = rotr(v[4], 6) ^ rotr(v[4], 11) ^ rotr(v[4], 25);
        const std::uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
        const std::uint32_t t1 = v[7] + s1 + ch + sha256Rounds[static_cast<std::size_t>(t)] + w[t];
        const std::uint32_t s0 = rotr(v[0], 2) ^ rotr(v[0], 13) ^ rotr(v[0], 22);
        const std::uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        const std::uint32_t t2 = s0 + maj;
        v[7] = v[6];
        v[6] = v[5];
        v[5] = v[4];
        v[4] = v[3] + t1;
        v[3] = v[2];
        v[2] = v[1];
        v[1] = v[0];
        v[0] = t1 + t2;
    }
    for (std::size_t i = 0; i < 8; ++i) h_[i] += v[i];
}

void Sha256::add(std::string_view bytes) {
    feed_.add(bytes, [this](const unsigned char* p) { block(p); });
}

std::string Sha256::finish() {
    // A 0x80 byte, zeros up to 8 bytes before a block's end, and the bit length big-endian.
    const std::uint64_t bits = feed_.total() * 8;
    // 72 is the longest tail needed: with 56 bytes held, pad is 64 and the length takes 8 more.
    // The bytes not named here are zero.
    unsigned char tail[72] = {0x80};
    // The pad counts the 0x80 byte. With 3 bytes held it is 53, and 3 + 53 + 8 fills one block;
    // with 60 held the length no longer fits, so it is 60, and 60 + 60 + 8 fills two.
    const std::size_t pad = (feed_.heldSize() < 56 ? 56 : 120) - feed_.heldSize();
    for (int i = 0; i < 8; ++i)
        tail[pad + static_cast<std::size_t>(i)] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    add(std::string_view(reinterpret_cast<const char*>(tail), pad + 8));
    return bytesOf(h_);
}

std::string sha256(std::string_view text) {
    Sha256 digest;
    digest.add(text);
    return digest.finish();
}

}  // namespace ftp::digest
