// SPDX-License-Identifier: GPL-3.0-or-later
// An advisory lock on a small file beside one that two programs read, change and rewrite.
#pragma once

#include <chrono>
#include <string>

namespace common::filelock {

// An exclusive flock() on the file at lockPath, held while the object lives.
// The lock file is created with mode 0600 when missing and is never opened
// through a symbolic link, nor when it is anything but a regular file. The
// lock is tried without blocking, again and again, for at most wait: a lock
// that another process holds for longer never hangs the caller. Whoever gets
// no lock in time (or cannot open the lock file at all) carries on without
// it; held() tells which. A process that dies drops its lock at once, so a
// lock file left behind is never stale. Waiting is by polling, so a process
// that took the lock again and again without a pause could keep a waiter out
// until its time is up; the programs sharing a file this way never do.
class FileLock {
public:
    FileLock(const std::string& lockPath, std::chrono::milliseconds wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace common::filelock
