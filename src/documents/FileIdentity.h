// SPDX-License-Identifier: GPL-3.0-or-later
// What a document's file was when it was read or saved, to tell later whether another program changed it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace documents {

// A digest of a file's bytes: tells texts apart, not adversaries (a program
// that could craft a collision could write the user's file directly).
using FileDigest = std::array<std::uint64_t, 2>;

// Files at least this large get no digest: their stat alone tells.
inline constexpr std::uint64_t digestLimit = std::uint64_t{64} << 20;

// The digest of the bytes of `first` followed by those of `second`.
FileDigest digestOf(std::string_view first, std::string_view second = {});

// A file at one moment, from its stat and, below digestLimit, its bytes.
struct FileIdentity {
    // Whether anything was recorded (a document never read or saved has nothing).
    bool known = false;
    // Whether a plain file was there.
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // modification time in nanoseconds since the epoch
    std::optional<FileDigest> digest;

    // Whether the stat of both is the same (the digest aside).
    bool sameStat(const FileIdentity& other) const {
        return known == other.known && exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && modifiedNs == other.modifiedNs;
    }
};

// The file at path as its stat shows it now, without a digest: exists is
// false when nothing is there or it is not a plain file.
FileIdentity statFile(const std::string& path);

// The same with the digest of the bytes of `first` and `second` (known to be
// the file's bytes) when the file is smaller than digestLimit.
FileIdentity identityWith(FileIdentity stat, std::string_view first, std::string_view second = {});

// The digest of the file's bytes as they are now; none when it cannot be read.
std::optional<FileDigest> digestFile(const std::string& path);

// Whether the file as it is now (`now`, a stat from statFile) holds other
// bytes than it did at `then`: a file that came or went, or changed its size,
// did; one whose stat is unchanged did not; otherwise the digests decide,
// reading the file when both are small enough to have one (a touch, or a
// rewrite with the same bytes, is no change).
bool contentChanged(const FileIdentity& then, const FileIdentity& now, const std::string& path);

}  // namespace documents
