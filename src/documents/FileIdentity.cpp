// SPDX-License-Identifier: GPL-3.0-or-later
// A file's stat and digest, and whether its bytes changed between two of them.
#include "documents/FileIdentity.h"

#include <sys/stat.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "common/SafeFile.h"

namespace documents {

FileDigest digestOf(std::string_view first, std::string_view second) {
    XXH128_hash_t h;
    if (second.empty()) {
        h = XXH3_128bits(first.data(), first.size());
    } else {
        XXH3_state_t state;
        XXH3_128bits_reset(&state);
        XXH3_128bits_update(&state, first.data(), first.size());
        XXH3_128bits_update(&state, second.data(), second.size());
        h = XXH3_128bits_digest(&state);
    }
    return {h.low64, h.high64};
}

FileIdentity statFile(const std::string& path) {
    FileIdentity id;
    id.known = true;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return id;
    id.exists = true;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return id;
}

FileIdentity identityWith(FileIdentity stat, std::string_view first, std::string_view second) {
    if (stat.exists && first.size() + second.size() < digestLimit) stat.digest = digestOf(first, second);
    return stat;
}

std::optional<FileDigest> digestFile(const std::string& path) {
    XXH3_state_t state;
    XXH3_128bits_reset(&state);
    const bool read = common::safefile::readFileInChunks(
        path, [](std::uint64_t) {}, [&](const char* data, std::size_t n) { XXH3_128bits_update(&state, data, n); });
    if (!read) return std::nullopt;
    const XXH128_hash_t h = XXH3_128bits_digest(&state);
    return FileDigest{h.low64, h.high64};
}

bool contentChanged(const FileIdentity& then, const FileIdentity& now, const std::string& path) {
    if (then.sameStat(now)) return false;
    if (then.exists != now.exists || then.size != now.size) return true;
    if (!now.exists) return false;
    if (!then.digest || now.size >= digestLimit) return true;
    const auto digest = digestFile(path);
    return !digest || *digest != *then.digest;
}

}  // namespace documents
