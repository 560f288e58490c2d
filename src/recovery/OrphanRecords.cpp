// SPDX-License-Identifier: GPL-3.0-or-later
// Scanning the recovery folder for records whose program is gone.
#include "recovery/OrphanRecords.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <ctime>

namespace recovery {

namespace {

bool endsWith(const std::string& s, std::string_view suffix) {
    return s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A half-written record younger than this may still be on its way to being locked.
constexpr time_t kLeftoverAge = 60;

}  // namespace

bool readWhole(int fd, std::uint64_t limit, std::string& out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > limit) return false;
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // A file that shrank while it was read is taken as far as it went.
    out.resize(done);
    return true;
}

OrphanRecords::OrphanRecords(const std::string& folder) {
    OpenedFolder opened = openRecoveryFolder(folder, false);
    if (!opened.fd.valid()) return;
    dir_ = std::move(opened.fd);
    const int listFd = ::dup(dir_.get());
    DIR* list = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!list) {
        if (listFd >= 0) ::close(listFd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(list)) names.emplace_back(entry->d_name);
    ::closedir(list);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (endsWith(name, partSuffix))
            tidyLeftover(name);
        else if (endsWith(name, recordSuffix))
            consider(name);
    }
    // Oldest change first; the order of the lock list follows.
    std::vector<std::size_t> order(records_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return records_[a].content.lastChangeMs < records_[b].content.lastChangeMs;
    });
    std::vector<FoundRecord> sorted;
    std::vector<UniqueFd> sortedLocks;
    for (const std::size_t i : order) {
        sorted.push_back(std::move(records_[i]));
        sortedLocks.push_back(std::move(locks_[i]));
    }
    records_ = std::move(sorted);
    locks_ = std::move(sortedLocks);
}

void OrphanRecords::consider(const std::string& name) {
    // O_NONBLOCK: a FIFO in a record's place must not hold up the start.
    UniqueFd fd(::openat(dir_.get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        const char* why = errno == ELOOP ? "a symbolic link" : errno == EISDIR ? "a folder" : nullptr;
        unreadable_.push_back({name, why ? std::string("is ") + why : systemError(name)});
        return;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        unreadable_.push_back({name, "is not a regular file"});
        return;
    }
    if (st.st_uid != ::geteuid()) {
        unreadable_.push_back({name, "belongs to another user"});
        return;
    }
    // Held by a running program: not ours to read.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
    // Deleted or replaced by its program between our open and our lock.
    if (::fstat(fd.get(), &st) != 0 || st.st_nlink == 0) return;

    std::string bytes;
    if (!readWhole(fd.get(), maxRecordBytes, bytes)) {
        unreadable_.push_back({name, describe(RecordFault::TooLarge)});
        return;
    }
    FoundRecord found;
    found.name = name;
    if (const RecordFault fault = readRecord(bytes, found.content); fault != RecordFault::None) {
        unreadable_.push_back({name, describe(fault)});
        return;
    }
    bytes = std::string();

    const FileBasis& basis = found.content.basis;
    if (basis.madeOnFile) {
        UniqueFd file(::open(found.content.info.fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        const bool missing = !file.valid() && errno == ENOENT;
        const std::optional<Digest> digest =
            file.valid() && identityOfFile(file.get()) ? digestOfFile(file.get()) : std::nullopt;
        if (missing) {
            found.file = FileState::Missing;
        } else if (digest && *digest == digestOf(found.content.text)) {
            ::unlinkat(dir_.get(), name.c_str(), 0);
            return;
        } else {
            found.file =
                digest && basis.digestKnown && *digest == basis.digest ? FileState::Unchanged : FileState::Changed;
        }
    }
    records_.push_back(std::move(found));
    locks_.push_back(std::move(fd));
}

void OrphanRecords::tidyLeftover(const std::string& name) {
    UniqueFd fd(::openat(dir_.get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return;
    if (::time(nullptr) - st.st_mtime < kLeftoverAge || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
    ::unlinkat(dir_.get(), name.c_str(), 0);
}

void OrphanRecords::discard(std::size_t i) {
    if (i >= records_.size() || !locks_[i].valid()) return;
    ::unlinkat(dir_.get(), records_[i].name.c_str(), 0);
    locks_[i].reset();
}

void OrphanRecords::discardAll() {
    for (std::size_t i = 0; i < records_.size(); ++i) discard(i);
}

void OrphanRecords::keepAll() {
    for (UniqueFd& lock : locks_) lock.reset();
}

}  // namespace recovery
