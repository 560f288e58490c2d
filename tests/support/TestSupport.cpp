// SPDX-License-Identifier: GPL-3.0-or-later
// Temporary folders and whole-file reads and writes for tests.
#include "support/TestSupport.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

// Gives tests temporary folders, whole-file access and small mounted file systems, with cleanup
// tied to object lifetime. Both classes let mkdtemp replace the X's of a pattern in place and then
// store the path with a slash appended, so file names can be joined on directly. A folder that
// cannot be made throws here, while SmallFileSystem keeps the reason for the test to read.
TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempFolder::~TempFolder() {
    // Folders a test made unreadable or read-only must be open again to be
    // emptied; each is opened before it is entered.
    namespace fs = std::filesystem;
    std::error_code ec, ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // is_directory() follows links, so links are excluded; otherwise the permissions of a
        // folder outside the tree could be changed.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

// A file that cannot be opened reads as an empty string; use fileExists() to tell a missing file
// from an empty one.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

SmallFileSystem::SmallFileSystem(std::uint64_t bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvel-fs-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        why_ = std::string("cannot make a mount point: ") + std::strerror(errno);
        return;
    }
    // Set before mounting, so that the destructor removes the folder even when the mount fails.
    path_ = pattern + "/";
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", pattern.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        why_ =
            std::string("cannot mount a small file system here (root may, CI runs as root): ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

SmallFileSystem::~SmallFileSystem() {
    if (path_.empty()) return;
    // The unmount has to come first, since a folder cannot be removed while it is a mount point.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    ::rmdir(path_.c_str());
}

std::uint64_t SmallFileSystem::freeBytes() const {
    struct statvfs st {};
    if (::statvfs(path_.c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

bool SmallFileSystem::fillLeaving(std::uint64_t left, const std::string& name) {
    const std::string file = path_ + name;
    // Appending lets a second call with the same name take more space instead of starting the file
    // again.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string block(4096, 'f');
    bool ok = true;
    while (ok && freeBytes() > left) {
        // The loop condition keeps the subtraction above zero. With 4096-byte pages, 12288 bytes
        // free and left at 10000, this asks for 2288 bytes; they occupy a whole page and 8192 stay
        // free.
        const std::uint64_t want = std::min<std::uint64_t>(block.size(), freeBytes() - left);
        ok = ::write(fd, block.data(), want) == static_cast<ssize_t>(want);
    }
    ::close(fd);
    return freeBytes() <= left;
}

// A remount replaces the mount's flags, so the two set at first are repeated here.
bool SmallFileSystem::makeReadOnly() {
    return mounted_ &&
           ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

}  // namespace testsupport
