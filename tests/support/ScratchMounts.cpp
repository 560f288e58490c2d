// SPDX-License-Identifier: GPL-3.0-or-later
// Mounting a tmpfs or an XFS image for one test, and filling a file system up.
#include "support/ScratchMounts.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Builds throwaway file systems for tests and fills one until it has almost no room. Each factory
// returns an object in one of two states: a reason in why_ and no path, or a path in at_ and no
// reason. The path is set only after the mount succeeded, and it alone tells the destructor that
// there is something to unmount.
ScratchMount ScratchMount::tmpfs(const std::string& at, std::uint64_t bytes) {
    ScratchMount m;
    std::error_code ec;
    std::filesystem::create_directories(at, ec);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        m.why_ = "cannot mount a tmpfs at " + at + ": " + std::strerror(errno);
        return m;
    }
    m.at_ = at;
    return m;
}

ScratchMount ScratchMount::xfs(const std::string& at, const std::string& image) {
    ScratchMount m;
    std::error_code ec;
    std::filesystem::create_directories(at, ec);
    // XFS wants at least 300 MiB; a sparse image takes only what is written.
    const int fd = ::open(image.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    // The size is 320 * 1048576 = 335544320 bytes, given to the file without writing any data.
    if (fd < 0 || ::ftruncate(fd, off_t{320} << 20) != 0) {
        if (fd >= 0) ::close(fd);
        m.why_ = "cannot make the image " + image;
        return m;
    }
    ::close(fd);
    const std::string make = "/usr/sbin/mkfs.xfs -q -m reflink=1 '" + image + "' >/dev/null 2>&1";
    const std::string mount = "/usr/bin/mount -o loop '" + image + "' '" + at + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
        m.why_ = "mkfs.xfs (package xfsprogs) could not make an XFS file system";
        return m;
    }
    if (std::system(mount.c_str()) != 0) {
        m.why_ = "an XFS image cannot be loop-mounted here";
        return m;
    }
    m.at_ = at;
    return m;
}

// A moved-from string may still hold its text, so the path is cleared explicitly; otherwise both
// destructors would unmount the same folder.
ScratchMount::ScratchMount(ScratchMount&& other) noexcept : at_(std::move(other.at_)), why_(std::move(other.why_)) {
    other.at_.clear();
}

ScratchMount::~ScratchMount() {
    // The detaching unmount succeeds even while files on the mount are still open.
    if (!at_.empty()) ::umount2(at_.c_str(), MNT_DETACH);
}

bool fillUp(const std::string& file) {
    const int fd = ::open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::vector<char> block(std::size_t{64} << 10, 'f');
    // Each failed write halves the size, from 65536 down to 512, so smaller gaps get used too; the
    // next halving, to 256, ends the loop.
    for (std::size_t size = block.size(); size >= 512;) {
        const ssize_t n = ::write(fd, block.data(), size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) size /= 2;
    }
    ::fsync(fd);
    ::close(fd);
    struct statvfs st {};
    return ::statvfs(file.c_str(), &st) == 0 && st.f_bavail * st.f_frsize < 4096;
}

}  // namespace testsupport
