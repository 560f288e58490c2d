// SPDX-License-Identifier: GPL-3.0-or-later
// The registry of the program's own link folders and the count of a file's names in them.
#include "common/OwnLinks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <mutex>
#include <vector>

namespace common::safefile {

namespace {

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

// Reached only with registryMutex() held. A folder registered twice stands here twice, which is
// how its registrations are counted.
std::vector<std::string>& registry() {
    static std::vector<std::string> folders;
    return folders;
}

// Adds one for each entry that is the wanted file; a folder that cannot be opened or fails the
// checks gives 0.
std::uint64_t countIn(const std::string& folder, std::uint64_t device, std::uint64_t inode) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    // A hard link cannot cross file systems, so a folder on another device holds no name of this
    // file and need not be listed.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || st.st_dev != device) {
        ::close(fd);
        return 0;
    }
    // Once this succeeds the stream owns fd and closedir() closes it; only the failure path closes
    // it by hand.
    DIR* list = ::fdopendir(fd);
    if (!list) {
        ::close(fd);
        return 0;
    }
    std::uint64_t n = 0;
    while (const dirent* entry = ::readdir(list)) {
        struct stat e {};
        // The entries "." and ".." drop out here, being directories.
        if (::fstatat(fd, entry->d_name, &e, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(e.st_mode) &&
            static_cast<std::uint64_t>(e.st_dev) == device && static_cast<std::uint64_t>(e.st_ino) == inode)
            ++n;
    }
    ::closedir(list);
    return n;
}

}  // namespace

void addOwnLinkFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().push_back(folder);
}

void removeOwnLinkFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(registryMutex());
    auto& folders = registry();
    // Takes out one registration, matched by exact spelling; a folder that was never registered
    // changes nothing.
    for (auto it = folders.begin(); it != folders.end(); ++it) {
        if (*it != folder) continue;
        folders.erase(it);
        return;
    }
}

std::uint64_t ownLinkCount(std::uint64_t device, std::uint64_t inode) {
    std::vector<std::string> folders;
    {
        // Copied under the lock so that the folder scans below run without holding it.
        std::lock_guard<std::mutex> lock(registryMutex());
        folders = registry();
    }
    // A folder registered twice is still one folder.
    std::vector<std::string> seen;
    std::uint64_t n = 0;
    for (const std::string& f : folders) {
        bool again = false;
        for (const std::string& s : seen) again = again || s == f;
        if (again) continue;
        seen.push_back(f);
        n += countIn(f, device, inode);
    }
    return n;
}

}  // namespace common::safefile
