// SPDX-License-Identifier: GPL-3.0-or-later
// Descriptors, whole writes, space reservation and temporary files for the safe writer.
#include "common/SafeFileParts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace common::safefile::detail {

void Fd::adopt(int fd) {
    reset();
    fd_ = fd;
}

void Fd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool Fd::close() {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 && ::close(fd) == 0;
}

ssize_t readSome(int fd, char* buf, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buf, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool writeAll(int fd, const char* data, std::size_t size) { return pwriteAll(fd, data, size, -1); }

bool pwriteAll(int fd, const char* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        if (offset >= 0) offset += n;
    }
    return true;
}

bool fsyncRetrying(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

void syncFolder(const std::string& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());
}

bool makeBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string randomLetters(std::size_t count) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr unsigned kCount = sizeof kLetters - 1;
    std::string out(count, 'x');
    std::string raw(count, '\0');
    if (::getrandom(raw.data(), raw.size(), GRND_NONBLOCK) != static_cast<ssize_t>(raw.size())) {
        // No random source yet (very early boot): time and process id still
        // make a clash unlikely, and every user of these names retries on one.
        unsigned long long seed = static_cast<unsigned long long>(std::time(nullptr)) * 1000003ULL ^
                                  static_cast<unsigned long long>(::getpid()) << 20 ^
                                  reinterpret_cast<std::uintptr_t>(&out);
        for (char& c : raw) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            c = static_cast<char>(seed >> 56);
        }
    }
    for (std::size_t i = 0; i < count; ++i) out[i] = kLetters[static_cast<unsigned char>(raw[i]) % kCount];
    return out;
}

bool reserveSpace(int fd, std::uint64_t size) {
    if (size == 0) return true;
    for (;;) {
        // FALLOC_FL_KEEP_SIZE: the blocks are allocated but the file's length,
        // and so what it holds, stays as it is until the bytes are written.
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return true;
        if (errno == EINTR) continue;
        return errno == EOPNOTSUPP || errno == ENOSYS;
    }
}

namespace {

bool unnamedAllowed = true;

constexpr std::string_view kTempMark = ".orvel-";
constexpr std::size_t kTempLetters = 6;
// The leading dot, the mark and the letters.
constexpr std::size_t kTempExtra = 1 + kTempMark.size() + kTempLetters;

bool isLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// ".<name>.orvel-XXXXXX" in folder, with the name cut short when the whole
// would not fit in one path component.
std::string temporaryPath(const std::string& folder, const std::string& hint) {
    std::string name = hint;
    if (name.size() + kTempExtra > NAME_MAX) name.resize(NAME_MAX - kTempExtra);
    return folder + "/." + name + std::string(kTempMark) + randomLetters(kTempLetters);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// "/proc/self/fd/N": the name through which an unnamed file can be linked
// into a folder without extra privileges.
std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

void allowUnnamedTemporaries(bool allowed) { unnamedAllowed = allowed; }

bool isTemporaryName(std::string_view name) {
    if (name.size() < kTempExtra + 1 || name.front() != '.') return false;
    const std::size_t mark = name.size() - kTempLetters - kTempMark.size();
    if (name.substr(mark, kTempMark.size()) != kTempMark) return false;
    for (char c : name.substr(name.size() - kTempLetters)) {
        if (!isLetterOrDigit(c)) return false;
    }
    return true;
}

void removeStaleTemporaries(const std::string& folder) {
    Fd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.valid()) return;
    DIR* dir = ::fdopendir(::dup(dirFd.get()));
    if (!dir) return;
    const uid_t me = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!isTemporaryName(name)) continue;
        struct stat named {};
        if (::fstatat(dirFd.get(), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != me)
            continue;
        Fd fd(::openat(dirFd.get(), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (!fd.valid()) continue;
        // A save in progress holds its file locked; a killed one held the lock
        // only while it lived.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        struct stat opened {
        }, now{};
        if (::fstat(fd.get(), &opened) == 0 && ::fstatat(dirFd.get(), entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(opened, now))
            ::unlinkat(dirFd.get(), entry->d_name, 0);
    }
    ::closedir(dir);
}

bool Temporary::create(const std::string& folder, const std::string& nameHint) {
    discard();
    folder_ = folder;
    hint_ = nameHint;
    published_ = false;
    removeStaleTemporaries(folder);

    if (unnamedAllowed)
        fd_.adopt(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    else
        errno = EOPNOTSUPP;
    if (fd_.valid()) {
        // Without /proc the unnamed file could not be given a name later.
        struct stat st {};
        if (::stat(procPath(fd_.get()).c_str(), &st) == 0 && ::flock(fd_.get(), LOCK_EX) == 0) return true;
        fd_.reset();
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        // The folder refused the file itself (no permission, full, read-only):
        // a named one would be refused the same way.
        return false;
    }

    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = temporaryPath(folder, nameHint);
        fd_.adopt(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600));
        if (!fd_.valid()) {
            if (errno == EEXIST) continue;
            return false;
        }
        // The clean-up of another save may have taken the file before it was
        // locked: then it is gone and another name is tried.
        struct stat opened {
        }, now{};
        if (::flock(fd_.get(), LOCK_EX) == 0 && ::fstat(fd_.get(), &opened) == 0 && ::lstat(path.c_str(), &now) == 0 &&
            sameFile(opened, now)) {
            named_ = std::move(path);
            return true;
        }
        fd_.reset();
    }
    errno = EEXIST;
    return false;
}

bool Temporary::link(const std::string& path) {
    if (::linkat(AT_FDCWD, procPath(fd_.get()).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    return false;
}

bool Temporary::replace(const std::string& path) {
    if (!fd_.valid() || published_) return false;
    if (named_.empty()) {
        // An unnamed file cannot be linked over an existing name: it gets a
        // name of our form first, which the rename then moves.
        for (int attempt = 0;; ++attempt) {
            std::string name = temporaryPath(folder_, hint_);
            if (link(name)) {
                named_ = std::move(name);
                break;
            }
            if (errno != EEXIST || attempt == 100) return false;
        }
    }
    if (::rename(named_.c_str(), path.c_str()) != 0) return false;
    named_.clear();
    published_ = true;
    return true;
}

bool Temporary::publishNew(const std::string& path) {
    if (!fd_.valid() || published_) return false;
    if (named_.empty()) {
        if (!link(path)) return false;
    } else if (::renameat2(AT_FDCWD, named_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return false;
        // A file system without the exclusive rename: a hard link fails the
        // same way on a taken name.
        if (::link(named_.c_str(), path.c_str()) != 0) return false;
        ::unlink(named_.c_str());
    }
    named_.clear();
    published_ = true;
    return true;
}

void Temporary::discard() {
    if (!named_.empty() && !published_) ::unlink(named_.c_str());
    named_.clear();
    fd_.reset();
}

}  // namespace common::safefile::detail
