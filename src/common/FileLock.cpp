// SPDX-License-Identifier: GPL-3.0-or-later
// flock() on a lock file, tried without blocking until a deadline.
#include "common/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <thread>

#include "common/RegularFile.h"

namespace common::filelock {

namespace {

constexpr std::chrono::milliseconds retryPause{1};

// O_NOFOLLOW refuses a symbolic link in the last place, even one that points
// nowhere, so the lock never creates or touches a file elsewhere; O_NONBLOCK
// keeps a FIFO planted there from blocking the open.
int openLockFile(const std::string& path) {
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0600);
    // A lock file that exists in a folder or file the user may not write
    // still locks: flock() needs no write access.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | flags);
    return regularfile::keepIfRegular(fd);
}

}  // namespace

FileLock::FileLock(const std::string& lockPath, std::chrono::milliseconds wait) {
    const int fd = openLockFile(lockPath);
    if (fd < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(retryPause);
    }
    ::close(fd);
}

FileLock::~FileLock() {
    // Closing the only descriptor of this open file releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace common::filelock
