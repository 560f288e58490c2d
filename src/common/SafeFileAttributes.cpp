// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying a file's access control list and extended attributes over to the file that replaces it.
#include "common/SafeFileParts.h"

#include <sys/xattr.h>
#include <cerrno>
#include <cstring>

namespace common::safefile::detail {

namespace {

// The access control list is kept as this attribute; file systems that have
// none list nothing by this name.
constexpr const char* kAccessAcl = "system.posix_acl_access";
// Attributes that speak of the file's bytes or of the file itself rather than
// of who may use it, never carried over: file capabilities, which the system
// removes from a file whose bytes are written, and the integrity hash and
// signature, which the system makes for the new bytes and the new file.
bool describesTheBytes(const char* name) {
    for (const char* own : {"security.capability", "security.ima", "security.evm"}) {
        if (std::strcmp(name, own) == 0) return true;
    }
    return false;
}

// Whether fd already has the attribute with this value (a security label the
// system gave the new file): it is then not set again, which a security
// module might refuse although nothing changes.
bool alreadyHas(int fd, const std::string& name, const std::string& value) {
    std::string now(value.size() + 1, '\0');
    const ssize_t size = ::fgetxattr(fd, name.c_str(), now.data(), now.size());
    return size == static_cast<ssize_t>(value.size()) && now.compare(0, value.size(), value) == 0;
}

// One attribute's value; false with errno set (ENODATA when it went meanwhile).
bool valueOf(const std::string& path, const char* name, std::string& value) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = ::lgetxattr(path.c_str(), name, nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::lgetxattr(path.c_str(), name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;  // ERANGE: it grew between the two calls
    }
    return false;
}

}  // namespace

bool Attributes::read(const std::string& path) {
    items_.clear();
    std::string names;
    for (int attempt = 0;; ++attempt) {
        const ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::llistxattr(path.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE || attempt == 8) return false;
    }
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.c_str() + at;
        const std::size_t length = std::strlen(name);
        at += length + 1;
        if (length == 0 || describesTheBytes(name)) continue;
        std::string value;
        if (!valueOf(path, name, value)) {
            if (errno == ENODATA) continue;
            return false;
        }
        items_.emplace_back(name, std::move(value));
    }
    return true;
}

bool Attributes::giveTo(int fd) const {
    bool hasAcl = false;
    for (const auto& [name, value] : items_) {
        if (!alreadyHas(fd, name, value) && ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
        hasAcl = hasAcl || name == kAccessAcl;
    }
    // A file made in a folder with a default access control list gets a copy
    // of it, which could let others in whom the old file kept out.
    if (!hasAcl && ::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP) return false;
    return true;
}

}  // namespace common::safefile::detail
