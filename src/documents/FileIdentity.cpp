// SPDX-License-Identifier: GPL-3.0-or-later
// A file's stat and digest, and whether its bytes changed between two of them.
#include "documents/FileIdentity.h"

#include <sys/stat.h>

#include "common/Digest.h"
#include "common/SafeFile.h"

namespace documents {

namespace {

FileDigest fileDigest(const common::DigestBuilder& builder) {
    const common::Digest d = builder.finish();
    FileDigest out{};
    // Byte 0 goes to the lowest bits of out[0] and byte 8 to those of out[1], so the two numbers
    // do not depend on the machine's byte order.
    for (int i = 0; i < 8; ++i) {
        out[0] |= std::uint64_t{d[i]} << (8 * i);
        out[1] |= std::uint64_t{d[8 + i]} << (8 * i);
    }
    return out;
}

}  // namespace

FileDigest digestOf(std::string_view first, std::string_view second) {
    common::DigestBuilder builder;
    builder.add(first);
    builder.add(second);
    return fileDigest(builder);
}

FileIdentity statFile(const std::string& path) {
    FileIdentity id;
    id.known = true;
    struct stat st {};
    // stat follows a symbolic link, so the identity is that of its target. On failure the
    // remaining fields stay zero, which makes two looks at a missing file agree in sameStat().
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return id;
    id.exists = true;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return id;
}

FileIdentity identityWith(FileIdentity stat, std::string_view first, std::string_view second) {
    // A file of exactly digestLimit bytes gets no digest, the same border that contentChanged()
    // tests.
    if (stat.exists && first.size() + second.size() < digestLimit) stat.digest = digestOf(first, second);
    return stat;
}

std::optional<FileDigest> digestFile(const std::string& path) {
    common::DigestBuilder builder;
    const bool read = common::safefile::readFileInChunks(
        path, [](std::uint64_t) {},
        [&](const char* data, std::size_t n) {
            builder.add({data, n});
        });
    if (!read) return std::nullopt;
    return fileDigest(builder);
}

bool contentChanged(const FileIdentity& then, const FileIdentity& now, const std::string& path) {
    if (then.sameStat(now)) return false;
    if (then.exists != now.exists || then.size != now.size) return true;
    if (!now.exists) return false;
    // From here the sizes agree and something else in the stat differs. Without an earlier digest
    // that difference alone counts as a change.
    if (!then.digest || now.size >= digestLimit) return true;
    const auto digest = digestFile(path);
    // A file that cannot be read counts as changed, since nothing shows that its bytes are the old
    // ones.
    return !digest || *digest != *then.digest;
}

}  // namespace documents
