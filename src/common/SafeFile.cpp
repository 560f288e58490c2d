// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-exact reading and crash-safe replacing of files, on plain POSIX calls.
#include "common/SafeFile.h"

#include "common/SafeFileParts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace common::safefile {

using detail::Fd;
using detail::folderOf;
using detail::nameOf;

namespace {

// Opens a regular file for reading. O_NONBLOCK keeps a FIFO from blocking the
// open; it is cleared again once fstat has shown the file is regular. False
// with errno set, EISDIR for a folder and 0 for anything else that is not a
// plain file.
bool openRegularForReading(const std::string& path, Fd& fd, struct stat& st) {
    fd.adopt(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : 0;
        return false;
    }
    return detail::makeBlocking(fd.get());
}

// Follows symbolic links (also dangling ones) to the path that is finally
// written. Fails on a link loop or an unreadable link.
bool resolveLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;  // not a link (or not there): this is the file to write
        std::vector<char> buf(static_cast<std::size_t>(std::max<off_t>(st.st_size, PATH_MAX)) + 1);
        const ssize_t n = ::readlink(target.c_str(), buf.data(), buf.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) >= buf.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::string link(buf.data(), static_cast<std::size_t>(n));
        if (link.empty()) {
            errno = ENOENT;
            return false;
        }
        if (link.front() == '/')
            target = std::move(link);
        else
            target = folderOf(target) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

// The process umask, read without changing it (umask() can only be read by
// setting it, which races with other threads creating files).
mode_t currentUmask() {
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned int mask = 0;
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(f);
                return static_cast<mode_t>(mask);
            }
        }
        std::fclose(f);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Folder errors after which writing in place is the only way left to save:
// no permission to add a file beside the target. Other errors (a full disk,
// a vanished folder) fail the save.
bool tempRefusedByFolder(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// Records why an operation failed, when the caller asked; always false.
bool fail(Failure* failure, int error, bool inFolder = false) {
    if (failure) *failure = Failure{error, inFolder};
    return false;
}

// The file is overwritten where it is, so that it stays the same file (its
// other names, its owner and group, its attributes). The room for the new
// length is reserved and a whole copy of the old bytes is kept before the
// first byte changes; a failed write puts the old bytes back. The copy is
// removed once the new bytes are on disk.
bool writeInPlace(const std::string& target, const char* data, std::size_t size, Links links, Failure* failure) {
    // Read and write: the old bytes are copied before they are overwritten.
    Fd fd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (!fd.valid()) return fail(failure, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !detail::makeBlocking(fd.get())) return fail(failure, errno);
    if (!S_ISREG(st.st_mode)) return fail(failure, 0);
    // A name the program picks itself never writes into a file other names share.
    if (links == Links::Replace && st.st_nlink != 1) return fail(failure, 0);
    const auto oldSize = static_cast<off_t>(st.st_size);
    if (!detail::reserveSpace(fd.get(), size)) return fail(failure, errno);
    detail::KeptCopy copy;
    if (!copy.make(fd.get(), static_cast<std::uint64_t>(oldSize), target)) {
        const int err = errno;
        // Give back what the reservation took past the end; the bytes are untouched.
        if (::ftruncate(fd.get(), oldSize) != 0) {
            // the old bytes are whole either way
        }
        return fail(failure, err);
    }
    bool written = detail::pwriteAll(fd.get(), data, size, 0);
    while (written && ::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) {
        if (errno != EINTR) written = false;
    }
    if (written && detail::fsyncRetrying(fd.get())) {
        // The flush is the commit: the new bytes are on disk.
        copy.remove();
        return true;
    }
    const int err = errno;
    // Where the old bytes cannot be put back, the copy stays for the user.
    if (copy.restoreInto(fd.get())) copy.remove();
    return fail(failure, err);
}

// Gives the new file the old one's owner and group. True when they already
// match or could be given; false when this user may not give them away.
bool keepOwner(int fd, const struct stat& old) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (st.st_uid == old.st_uid && st.st_gid == old.st_gid) return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

}  // namespace

std::optional<std::uint64_t> regularFileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool readWholeFile(const std::string& path, std::string& out) {
    out.clear();
    Fd fd;
    struct stat st {};
    if (!openRegularForReading(path, fd, st)) return false;
    // The size is a hint only: read until the end, however long the file really is.
    std::string data;
    std::size_t used = 0;
    data.resize(static_cast<std::size_t>(st.st_size) + 1);
    for (;;) {
        if (used == data.size()) data.resize(data.size() * 2);
        const ssize_t n = detail::readSome(fd.get(), data.data() + used, data.size() - used);
        if (n < 0) return false;
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    data.resize(used);
    out = std::move(data);
    return true;
}

bool readFileInChunks(const std::string& path, const std::function<void(std::uint64_t size)>& onSize,
                      const std::function<void(const char* data, std::size_t size)>& sink, std::size_t chunkSize) {
    return readFileInChunksWhile(
        path,
        [&](std::uint64_t size) {
            if (onSize) onSize(size);
            return true;
        },
        [&](const char* data, std::size_t size) {
            if (sink) sink(data, size);
            return true;
        },
        nullptr, chunkSize);
}

bool readFileInChunksWhile(const std::string& path, const std::function<bool(std::uint64_t size)>& onSize,
                           const std::function<bool(const char* data, std::size_t size)>& sink, Failure* failure,
                           std::size_t chunkSize) {
    Fd fd;
    struct stat st {};
    if (!openRegularForReading(path, fd, st)) {
        const int err = errno;
        // A missing file in a folder that is there is the file's fault; a
        // missing folder is the folder's.
        struct stat folder {};
        const bool folderGone = (err == ENOENT || err == ENOTDIR) && ::stat(folderOf(path).c_str(), &folder) != 0;
        return fail(failure, err, folderGone);
    }
    if (!onSize(static_cast<std::uint64_t>(st.st_size))) return true;
    std::vector<char> buf(std::max<std::size_t>(chunkSize, 1));
    for (;;) {
        // Fill the whole chunk where the file allows, so short reads do not
        // turn into many small chunks.
        std::size_t used = 0;
        bool atEnd = false;
        while (used < buf.size()) {
            const ssize_t n = detail::readSome(fd.get(), buf.data() + used, buf.size() - used);
            if (n < 0) return fail(failure, errno);
            if (n == 0) {
                atEnd = true;
                break;
            }
            used += static_cast<std::size_t>(n);
        }
        if (used > 0 && !sink(buf.data(), used)) return true;
        if (atEnd) return true;
    }
}

bool writeFileSafely(const std::string& path, const char* data, std::size_t size, Links links, Failure* failure) {
    if (path.empty() || (data == nullptr && size > 0)) return fail(failure, EINVAL);

    std::string target = path;
    if (links == Links::Follow && !resolveLinks(path, target)) return fail(failure, errno);

    struct stat old {};
    bool exists = false;
    if (::lstat(target.c_str(), &old) == 0) {
        // Only with Links::Replace can the name still be a symbolic link: the
        // link itself is then replaced, as if nothing were there.
        if (!S_ISLNK(old.st_mode)) {
            // never replace a folder, device or FIFO
            if (!S_ISREG(old.st_mode)) return fail(failure, S_ISDIR(old.st_mode) ? EISDIR : 0);
            exists = true;
        }
    } else if (errno != ENOENT) {
        // A folder on the way that is not one, or that may not be looked into.
        return fail(failure, errno, true);
    }

    // Refused where opening the file for writing would be refused: replacing
    // it through its folder must not get round its own permissions.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return fail(failure, errno);

    // A file with several names must keep being one file: replacing it would
    // split the other names off, so it is written in place. A scratch name of
    // the program's own is split off instead, so nothing outside is changed.
    const bool shared = exists && old.st_nlink > 1;
    if (shared && links == Links::Follow) return writeInPlace(target, data, size, links, failure);

    const std::string folder = folderOf(target);
    detail::Temporary temp;
    if (!temp.create(folder, nameOf(target))) {
        const int err = errno;
        if (exists && !shared && tempRefusedByFolder(err)) return writeInPlace(target, data, size, links, failure);
        return fail(failure, err, true);
    }

    mode_t mode = 0666 & ~currentUmask();
    if (exists) {
        // Owner first: changing the owner clears set-user-ID and set-group-ID
        // bits, which the mode set afterwards then restores. A file whose owner
        // and group this user may not give to a new file is written in place,
        // so they stay.
        if (!keepOwner(temp.fd(), old) && !shared) {
            temp.discard();
            return writeInPlace(target, data, size, links, failure);
        }
        // Then the access control list and the other attributes, so the new
        // file lets in exactly whom the old one did. The mode set last agrees
        // with the list: its group bits are the list's mask. What cannot be
        // carried over stays with the file when it is written in place.
        detail::Attributes attributes;
        if (!(attributes.read(target) && attributes.giveTo(temp.fd())) && !shared) {
            temp.discard();
            return writeInPlace(target, data, size, links, failure);
        }
        mode = old.st_mode & 07777;
    }
    if (!detail::reserveSpace(temp.fd(), size) || !detail::writeAll(temp.fd(), data, size) ||
        ::fchmod(temp.fd(), mode) != 0 || !detail::fsyncRetrying(temp.fd()))
        return fail(failure, errno);
    if (!temp.replace(target)) return fail(failure, errno);
    // The rename is the commit; a close error after fsync does not undo it.
    temp.takeDescriptor().close();
    detail::syncFolder(folder);
    return true;
}

}  // namespace common::safefile
