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

OrphanRecords::OrphanRecords(const std::string& folder)
    : damagedFolder_(folder + "/" + std::string(damagedFolderName)) {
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
    for (const std::string& name : names)
        if (endsWith(name, partSuffix)) tidyLeftover(name);
    for (const std::string& name : names)
        if (endsWith(name, recordSuffix)) consider(name);
    // Bases whose record is gone (or went just now, with its base).
    for (const std::string& name : names)
        if (endsWith(name, baseSuffix)) tidyBase(name);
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

std::size_t OrphanRecords::movedCount() const {
    return static_cast<std::size_t>(std::count_if(unreadable_.begin(), unreadable_.end(),
                                                  [](const UnreadableRecord& u) { return !u.movedTo.empty(); }));
}

bool OrphanRecords::exists(const std::string& name) const {
    struct stat st {};
    return ::fstatat(dir_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

void OrphanRecords::unreadable(const std::string& name, std::string reason) {
    unreadable_.push_back({name, std::move(reason), moveToDamaged(name)});
}

// Moves the entry itself (a link stays a link, whatever it points to), and
// its separate base with it, under names that are free in the damaged folder.
std::string OrphanRecords::moveToDamaged(const std::string& name) {
    if (!damaged_.valid()) {
        const std::string sub(damagedFolderName);
        if (::mkdirat(dir_.get(), sub.c_str(), 0700) != 0 && errno != EEXIST) return {};
        UniqueFd fd(::openat(dir_.get(), sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid()) return {};
        if ((st.st_mode & 07777) != 0700 && ::fchmod(fd.get(), 0700) != 0) return {};
        damaged_ = std::move(fd);
    }
    const std::string base = baseNameFor(name);
    const bool withBase = exists(base);
    const std::string stem = name.substr(0, name.size() - recordSuffix.size());
    for (int n = 1; n < 1000; ++n) {
        const std::string to = n == 1 ? name : stem + "-" + std::to_string(n) + std::string(recordSuffix);
        const std::string baseTo = baseNameFor(to);
        struct stat st {};
        if (withBase && ::fstatat(damaged_.get(), baseTo.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
        if (::renameat2(dir_.get(), name.c_str(), damaged_.get(), to.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        if (withBase) ::renameat2(dir_.get(), base.c_str(), damaged_.get(), baseTo.c_str(), RENAME_NOREPLACE);
        ::fsync(damaged_.get());
        ::fsync(dir_.get());
        return damagedFolder_ + "/" + to;
    }
    return {};
}

void OrphanRecords::remove(const std::string& name) {
    ::unlinkat(dir_.get(), name.c_str(), 0);
    ::unlinkat(dir_.get(), baseNameFor(name).c_str(), 0);
}

void OrphanRecords::consider(const std::string& name) {
    // O_NONBLOCK: a FIFO in a record's place must not hold up the start.
    UniqueFd fd(::openat(dir_.get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        const char* why = errno == ELOOP ? "a symbolic link" : errno == EISDIR ? "a folder" : nullptr;
        unreadable(name, why ? std::string("is ") + why : systemError(name));
        return;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        fd.reset();
        unreadable(name, "is not a regular file");
        return;
    }
    if (st.st_uid != ::geteuid()) {
        fd.reset();
        unreadable(name, "belongs to another user");
        return;
    }
    // Held by a running program: not ours to read.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
    // Deleted or replaced by its program between our open and our lock.
    if (::fstat(fd.get(), &st) != 0 || st.st_nlink == 0) return;

    FoundRecord found;
    found.name = name;
    if (!readBack(name, fd.get(), found)) return;
    records_.push_back(std::move(found));
    locks_.push_back(std::move(fd));
}

namespace {

// The digest of the regular file at path, read without blocking on a FIFO;
// missing tells that no file has that name.
std::optional<Digest> digestOfPath(const std::string& path, bool* missing = nullptr) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (missing) *missing = !file.valid() && errno == ENOENT;
    return file.valid() && identityOfFile(file.get()) ? digestOfFile(file.get()) : std::nullopt;
}

// The record's last change is followed by a save of its text, and that file
// holds the text now. Without the saved bytes' digest the record's own text
// tells, when it could be rebuilt.
bool savedSince(const RecoveredText& content, bool rebuilt) {
    if (!content.saving || (!content.saving->digest && !rebuilt)) return false;
    const std::optional<Digest> digest = digestOfPath(content.saving->fileName);
    return digest && *digest == content.saving->digest.value_or(digestOf(content.text));
}

}  // namespace

bool OrphanRecords::readBack(const std::string& name, int fd, FoundRecord& found) {
    std::string bytes;
    if (!readWhole(fd, maxRecordBytes, bytes)) {
        unreadable(name, describe(RecordFault::TooLarge));
        return false;
    }
    // A separate base must still be the file it was, reached without a link.
    std::optional<Digest> baseDigest;
    const BaseReader readBase = [&](const BaseIdentity& identity, std::string& base) {
        UniqueFd b(
            ::openat(dir_.get(), baseNameFor(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        if (!b.valid() || ::fstat(b.get(), &st) != 0 || !S_ISREG(st.st_mode)) return RecordFault::MissingBase;
        const auto same = [&] {
            return ::fstat(b.get(), &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == identity.device &&
                   static_cast<std::uint64_t>(st.st_ino) == identity.inode &&
                   static_cast<std::uint64_t>(st.st_size) == identity.size &&
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec ==
                       identity.modifiedNs;
        };
        if (!same()) return RecordFault::ChangedBase;
        if (!readWhole(b.get(), maxRecordBytes, base) || base.size() != identity.size || !same())
            return RecordFault::ChangedBase;
        baseDigest = digestOf(base);
        return RecordFault::None;
    };
    const RecordFault fault = readRecord(bytes, found.content, readBase);
    bytes = std::string();
    if (fault != RecordFault::None) {
        // A text whose save went through is not lost, whatever became of its base.
        if (savedSince(found.content, false)) {
            remove(name);
            return false;
        }
        unreadable(name, describe(fault));
        return false;
    }
    if (savedSince(found.content, true)) {
        remove(name);
        return false;
    }

    FileBasis& basis = found.content.basis;
    // The separate base is the file's bytes as the text started from them.
    if (baseDigest) {
        basis.digestKnown = true;
        basis.digest = *baseDigest;
    }
    if (basis.madeOnFile) {
        bool missing = false;
        const std::optional<Digest> digest = digestOfPath(found.content.info.fileName, &missing);
        if (missing) {
            found.file = FileState::Missing;
        } else if (digest && *digest == digestOf(found.content.text)) {
            remove(name);
            return false;
        } else {
            found.file =
                digest && basis.digestKnown && *digest == basis.digest ? FileState::Unchanged : FileState::Changed;
        }
    }
    return true;
}

void OrphanRecords::tidyLeftover(const std::string& name) {
    UniqueFd fd(::openat(dir_.get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return;
    if (::time(nullptr) - st.st_mtime < kLeftoverAge || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
    ::unlinkat(dir_.get(), name.c_str(), 0);
}

// A base whose record is not there (nor on its way: its half-written record
// is gone too) holds nothing unsaved. The name alone goes: a base linked to a
// document's file leaves the file as it is.
void OrphanRecords::tidyBase(const std::string& name) {
    const std::string stem = name.substr(0, name.size() - baseSuffix.size());
    const std::string record = stem + std::string(recordSuffix);
    if (exists(record) || exists(record + ".new")) return;
    struct stat st {};
    if (::fstatat(dir_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) return;
    if (::time(nullptr) - st.st_ctime < kLeftoverAge) return;
    ::unlinkat(dir_.get(), name.c_str(), 0);
}

void OrphanRecords::discard(std::size_t i) {
    if (i >= records_.size() || !locks_[i].valid()) return;
    remove(records_[i].name);
    locks_[i].reset();
}

void OrphanRecords::discardAll() {
    for (std::size_t i = 0; i < records_.size(); ++i) discard(i);
}

void OrphanRecords::keepAll() {
    for (UniqueFd& lock : locks_) lock.reset();
}

}  // namespace recovery
