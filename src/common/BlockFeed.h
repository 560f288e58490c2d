// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes fed in pieces of any size handed on in whole blocks, for digests that
// work block by block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace common {

// Keeps the bytes of an unfinished block until more come. Every piece is
// handed to `block` as N bytes; what is left over stays held, readable through
// held() and heldSize() for the digest's closing steps.
template <std::size_t N>
class BlockFeed {
public:
    // Feeds bytes and calls block(const unsigned char*) once for each whole block.
    template <class Block>
    void add(std::string_view bytes, Block&& block) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        std::size_t n = bytes.size();
        total_ += n;
        if (n == 0) return;  // an empty view may have no bytes behind it at all
        if (heldSize_ > 0) {
            const std::size_t take = std::min(n, N - heldSize_);
            std::memcpy(held_ + heldSize_, p, take);
            heldSize_ += take;
            p += take;
            n -= take;
            if (heldSize_ < N) return;
            block(static_cast<const unsigned char*>(held_));
            heldSize_ = 0;
        }
        for (; n >= N; p += N, n -= N) block(p);
        if (n > 0) std::memcpy(held_, p, n);
        heldSize_ = n;
    }

    const unsigned char* held() const { return held_; }
    std::size_t heldSize() const { return heldSize_; }
    // Every byte fed so far.
    std::uint64_t total() const { return total_; }

private:
    unsigned char held_[N] = {};
    std::size_t heldSize_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace common
