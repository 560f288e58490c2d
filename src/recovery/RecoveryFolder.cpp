// SPDX-License-Identifier: GPL-3.0-or-later
// Locating, making and opening the recovery folder on plain POSIX calls.
#include "recovery/RecoveryFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/ProgramFolders.h"

namespace recovery {

// Turns a path into a checked folder descriptor and gives files an identity that can be compared
// later. openRecoveryFolder lets makeFolders create what is absent, opens the last folder, then
// judges owner and mode through the descriptor, so the checks apply to the folder actually opened
// even if the path is renamed meanwhile. Failures travel as text that systemError builds from
// errno, so it must run before another call changes errno. Both identityOfFile forms share
// identityFrom, so their results are comparable.
void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

std::string recoveryFolderPath(const char* xdgStateHome, const char* home) {
    return common::programfolders::stateFolder(xdgStateHome, home, "recovery");
}

std::string recoveryFolderPath() { return common::programfolders::stateFolder("recovery"); }

std::string systemError(const std::string& path) { return path + ": " + std::strerror(errno); }

// Swaps the suffix: "a.orvr" gives "a.orvb". A name without recordSuffix keeps its whole length
// and just gains baseSuffix.
std::string baseNameFor(const std::string& recordName) {
    std::string stem = recordName;
    if (stem.size() >= recordSuffix.size() &&
        stem.compare(stem.size() - recordSuffix.size(), recordSuffix.size(), recordSuffix) == 0)
        stem.resize(stem.size() - recordSuffix.size());
    return stem + std::string(baseSuffix);
}

namespace {

// mkdir -p with mode 0700 for every folder it makes.
bool makeFolders(const std::string& path, std::string& error) {
    // Each slash, and the end of the path, closes a prefix: "/a/b" tries "/a" at 2 and "/a/b" at
    // 4. Starting at 1 skips the empty prefix before the leading slash.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string prefix = path.substr(0, at);
        if (::mkdir(prefix.c_str(), 0700) == 0) continue;
        if (errno != EEXIST) {
            error = systemError(prefix);
            return false;
        }
        // Folders on the way may be symbolic links to folders; the last one is
        // opened without following one.
        struct stat st {};
        if (::stat(prefix.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            error = prefix + " is not a folder";
            return false;
        }
    }
    return true;
}

}  // namespace

OpenedFolder openRecoveryFolder(const std::string& path, bool create) {
    OpenedFolder out;
    if (path.empty() || path[0] != '/') {
        out.error = "no home folder to keep recovery records in";
        return out;
    }
    if (create && !makeFolders(path, out.error)) return out;
    out.fd.reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!out.fd.valid()) {
        out.missing = errno == ENOENT;
        out.error = (errno == ENOTDIR || errno == ELOOP) ? path + " is not a folder" : systemError(path);
        return out;
    }
    struct stat st {};
    if (::fstat(out.fd.get(), &st) != 0) {
        out.error = systemError(path);
    } else if (st.st_uid != ::geteuid()) {
        out.error = path + " belongs to another user";
    } else if ((st.st_mode & 07777) != 0700 && ::fchmod(out.fd.get(), 0700) != 0) {
        out.error = systemError(path);
    }
    // Closing here keeps the rule that a valid descriptor comes only with an empty error.
    if (!out.error.empty()) out.fd.reset();
    return out;
}

namespace {

FileIdentity identityFrom(const struct stat& st) {
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
    id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

}  // namespace

std::optional<FileIdentity> identityOfFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return identityFrom(st);
}

std::optional<FileIdentity> identityOfFile(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return identityFrom(st);
}

}  // namespace recovery
