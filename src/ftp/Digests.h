// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-1, HMAC-SHA1 and SHA-256 over byte strings, for host key fingerprints and hashed known_hosts names.
//
// Kept here rather than taken from a crypto library, so that the editor does
// not load one at every start: the library comes with the FTP module, which is
// loaded with the first transfer. These digests check names and show
// fingerprints; no secret passes through them.
#pragma once

#include <string>
#include <string_view>

namespace ftp::digest {

// The 20-byte SHA-1 of text.
std::string sha1(std::string_view text);
// The 20-byte HMAC-SHA1 of text under key.
std::string hmacSha1(std::string_view key, std::string_view text);
// The 32-byte SHA-256 of text.
std::string sha256(std::string_view text);

}  // namespace ftp::digest
