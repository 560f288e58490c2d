// SPDX-License-Identifier: GPL-3.0-or-later
// Checksums: a fast 128-bit digest for whole texts and files, CRC-32 for small entries.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/BlockFeed.h"

namespace common {

// Tells texts apart, not adversaries: whoever could craft a collision could
// write the user's files and records directly.
using Digest = std::array<unsigned char, 16>;

// Four 64-bit lanes over 32-byte stripes with multiply-rotate rounds, so a
// 50 MiB page takes a few milliseconds; fed in pieces of any size it gives the
// same digest as in one.
class DigestBuilder {
public:
    DigestBuilder();
    void add(std::string_view bytes);
    Digest finish() const;

private:
    void stripe(const unsigned char* p);

    std::uint64_t lanes_[4];
    common::BlockFeed<32> feed_;
};

Digest digestOf(std::string_view bytes);

// The digest of a whole regular file read through an open descriptor (from its
// start, without moving the descriptor's offset); nothing when reading fails.
std::optional<Digest> digestOfFile(int fd);

std::uint32_t crc32(std::string_view bytes);

}  // namespace common
