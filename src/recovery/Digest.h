// Checksums of recovery records: SHA-256 for whole texts and files, CRC-32 for small entries.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace recovery {

using Sha256 = std::array<unsigned char, 32>;

Sha256 sha256(std::string_view bytes);

// SHA-256 of a whole regular file read through an open descriptor (from its
// start, without moving the descriptor's offset); nothing when reading fails.
std::optional<Sha256> sha256OfFile(int fd);

std::uint32_t crc32(std::string_view bytes);

}  // namespace recovery
