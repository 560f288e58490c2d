// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-exact reading and crash-safe replacing of files, on plain POSIX calls.
#include "common/SafeFile.h"

#include "common/OwnLinks.h"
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
#include <cstring>
#include <memory>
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

std::uint64_t totalSize(const std::vector<Piece>& pieces) {
    std::uint64_t n = 0;
    for (const Piece& p : pieces) n += p.size;
    return n;
}

// Writes the pieces in blocks from `offset` (the descriptor's position, at the
// start of the file), telling progress after each block. Each block is handed
// to the disk as soon as it is written, so the one flush at the end waits only
// for the last ones, and a large save does not pile up unwritten pages for the
// system to hold it back on. False with errno set; a progress that says stop
// gives ECANCELED.
bool writePieces(int fd, const std::vector<Piece>& pieces, off_t offset, const WriteProgress& progress) {
    // Large enough for the system to write at full speed, small enough that a
    // cancel is noticed at once.
    constexpr std::size_t block = std::size_t{8} << 20;
    std::uint64_t written = 0;
    for (const Piece& p : pieces) {
        for (std::size_t at = 0; at < p.size;) {
            const std::size_t n = std::min(block, p.size - at);
            if (!detail::pwriteAll(fd, p.data + at, n, offset)) return false;
            // Only a hint: the flush at the end is what counts.
            if (n == block) ::sync_file_range(fd, offset, static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
            at += n;
            written += n;
            offset += static_cast<off_t>(n);
            if (progress && !progress(written)) {
                errno = ECANCELED;
                return false;
            }
        }
    }
    return true;
}

// What a write past the system's page cache did.
enum class Direct { Written, Failed, NotTaken };

// Writes the pieces into the new, empty file fd past the page cache
// (O_DIRECT), through one aligned block of memory, the last block padded
// with zeros and the file cut to its length afterwards. A large save then
// takes no page cache of its own: it neither waits for the system to find
// memory for a second copy of the file nor pushes other files out of the
// cache, and is written at the disk's speed. NotTaken, with nothing
// written, where the file system takes no such writes (tmpfs) or the file
// is small; Failed with errno set (ECANCELED when progress said stop).
Direct writePiecesDirect(int fd, const std::vector<Piece>& pieces, std::uint64_t size, const WriteProgress& progress) {
    constexpr std::size_t block = std::size_t{8} << 20;
    constexpr std::size_t align = 4096;  // a multiple of every device's logical block
    if (size < 8 * block) return Direct::NotTaken;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_DIRECT) != 0) return Direct::NotTaken;
    const auto buffered = [&] { return ::fcntl(fd, F_SETFL, flags) == 0; };
    void* memory = std::aligned_alloc(align, block);
    if (!memory) {
        buffered();
        return Direct::NotTaken;
    }
    const std::unique_ptr<void, void (*)(void*)> owned(memory, std::free);
    char* const buf = static_cast<char*>(memory);
    std::uint64_t written = 0;
    std::size_t piece = 0, at = 0;
    while (written < size) {
        std::size_t used = 0;
        while (used < block && piece < pieces.size()) {
            const std::size_t n = std::min(block - used, pieces[piece].size - at);
            if (n > 0) std::memcpy(buf + used, pieces[piece].data + at, n);
            used += n;
            at += n;
            if (at == pieces[piece].size) {
                ++piece;
                at = 0;
            }
        }
        const std::size_t padded = (used + align - 1) / align * align;
        std::memset(buf + used, 0, padded - used);
        std::size_t done = 0;
        while (done < padded) {
            const ssize_t n = ::pwrite(fd, buf + done, padded - done, static_cast<off_t>(written + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EINVAL && written == 0 && done == 0) {
                // The file system takes no such writes after all.
                return buffered() ? Direct::NotTaken : Direct::Failed;
            }
            if (n <= 0) {
                if (n == 0) errno = EIO;
                return Direct::Failed;
            }
            done += static_cast<std::size_t>(n);
        }
        written += used;
        if (progress && !progress(written)) {
            errno = ECANCELED;
            return Direct::Failed;
        }
    }
    while (::ftruncate(fd, static_cast<off_t>(size)) != 0)
        if (errno != EINTR) return Direct::Failed;
    return buffered() ? Direct::Written : Direct::Failed;
}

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
bool writeInPlace(const std::string& target, const std::vector<Piece>& pieces, Links links, Failure* failure,
                  const WriteProgress& progress) {
    const std::uint64_t size = totalSize(pieces);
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
    bool written = writePieces(fd.get(), pieces, 0, progress);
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

int openForReading(const std::string& path, std::uint64_t& size, Failure* failure) {
    Fd fd;
    struct stat st {};
    if (!openRegularForReading(path, fd, st)) {
        const int err = errno;
        // A missing file in a folder that is there is the file's fault; a
        // missing folder is the folder's.
        struct stat folder {};
        const bool folderGone = (err == ENOENT || err == ENOTDIR) && ::stat(folderOf(path).c_str(), &folder) != 0;
        fail(failure, err, folderGone);
        return -1;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return fd.release();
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
    std::uint64_t size = 0;
    const Fd fd(openForReading(path, size, failure));
    if (!fd.valid()) return false;
    if (!onSize(size)) return true;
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
    if (data == nullptr && size > 0) return fail(failure, EINVAL);
    return writeFileSafely(path, std::vector<Piece>{{data, size}}, links, failure);
}

bool writeFileSafely(const std::string& path, const std::vector<Piece>& pieces, Links links, Failure* failure,
                     const WriteProgress& progress) {
    if (path.empty()) return fail(failure, EINVAL);
    for (const Piece& p : pieces)
        if (p.data == nullptr && p.size > 0) return fail(failure, EINVAL);
    const std::uint64_t size = totalSize(pieces);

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
    // Names the program keeps in its own folders (a recovery record's link to
    // the text as it was) are not the user's: the replaced file leaves them
    // holding the old bytes, which is what they are for.
    const bool shared =
        exists && old.st_nlink > 1 &&
        old.st_nlink > 1 + ownLinkCount(static_cast<std::uint64_t>(old.st_dev), static_cast<std::uint64_t>(old.st_ino));
    if (shared && links == Links::Follow) return writeInPlace(target, pieces, links, failure, progress);

    const std::string folder = folderOf(target);
    detail::Temporary temp;
    if (!temp.create(folder, nameOf(target))) {
        const int err = errno;
        if (exists && !shared && tempRefusedByFolder(err))
            return writeInPlace(target, pieces, links, failure, progress);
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
            return writeInPlace(target, pieces, links, failure, progress);
        }
        // Then the access control list and the other attributes, so the new
        // file lets in exactly whom the old one did. The mode set last agrees
        // with the list: its group bits are the list's mask. What cannot be
        // carried over stays with the file when it is written in place.
        detail::Attributes attributes;
        if (!(attributes.read(target) && attributes.giveTo(temp.fd())) && !shared) {
            temp.discard();
            return writeInPlace(target, pieces, links, failure, progress);
        }
        mode = old.st_mode & 07777;
    }
    if (!detail::reserveSpace(temp.fd(), size)) return fail(failure, errno);
    const Direct direct = writePiecesDirect(temp.fd(), pieces, size, progress);
    if (direct == Direct::Failed || (direct == Direct::NotTaken && !writePieces(temp.fd(), pieces, 0, progress)) ||
        ::fchmod(temp.fd(), mode) != 0 || !detail::fsyncRetrying(temp.fd()))
        return fail(failure, errno);
    if (!temp.replace(target)) return fail(failure, errno);
    // The rename is the commit; a close error after fsync does not undo it.
    temp.takeDescriptor().close();
    detail::syncFolder(folder);
    return true;
}

}  // namespace common::safefile
