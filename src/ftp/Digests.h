// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-1, HMAC-SHA1 and SHA-256 over byte strings, for host key fingerprints, hashed known_hosts names and the
// record of published files.
//
// Kept here rather than taken from a crypto library, so that the editor does
// not load one at every start: the library comes with the FTP module, which is
// loaded with the first transfer. These digests check names and show
// fingerprints; no secret passes through them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/BlockFeed.h"

namespace ftp::digest {

// The 20-byte SHA-1 of text.
std::string sha1(std::string_view text);
// The 20-byte HMAC-SHA1 of text under key.
std::string hmacSha1(std::string_view key, std::string_view text);
// The 32-byte SHA-256 of text.
std::string sha256(std::string_view text);

// SHA-256 fed in pieces of any size, for files too large to hold at once; the
// digest equals sha256() of the pieces joined.
class Sha256 {
public:
    Sha256();
    void add(std::string_view bytes);
    // The 32-byte digest; the object is spent afterwards.
    std::string finish();

private:
    void block(const unsigned char* p);

    std::array<std::uint32_t, 8> h_;
    common::BlockFeed<64> feed_;
};

}  // namespace ftp::digest
