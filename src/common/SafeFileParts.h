// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces the safe writer is built from: descriptors, whole writes, temporary files and kept copies.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace common::safefile::detail {

// Closes the descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) adopt(other.fd_);
        other.fd_ = -1;
        return *this;
    }
    void adopt(int fd);
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset();
    // Gives the descriptor up without closing it.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now and reports whether the close succeeded: on some file
    // systems a failed write only shows up here.
    bool close();

private:
    int fd_;
};

// One read, retried on EINTR. Returns the byte count, 0 at end of file, -1 on error.
ssize_t readSome(int fd, char* buf, std::size_t size);
bool writeAll(int fd, const char* data, std::size_t size);
// At offset, or at the current position when offset is negative.
bool pwriteAll(int fd, const char* data, std::size_t size, off_t offset);
bool fsyncRetrying(int fd);
// Flushes a folder's entries after a rename or link; a folder that cannot be
// synced changes nothing.
void syncFolder(const std::string& folder);
// Clears O_NONBLOCK, which keeps a FIFO from blocking an open.
bool makeBlocking(int fd);

std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);
// count letters and digits from the system's random source.
std::string randomLetters(std::size_t count);

// Asks the file system for room for the first size bytes of fd without
// changing the file's bytes or its length. True when the room is there, or
// when the file system cannot reserve (the write then finds out by itself);
// false when it is refused (a full disk, a quota, a size limit).
bool reserveSpace(int fd, std::uint64_t size);

// Whether temporaries may be unnamed where the file system allows (the
// default). Turned off, every temporary gets a name of our form, as on file
// systems without O_TMPFILE; tests use this to reach that form.
void allowUnnamedTemporaries(bool allowed);

// Whether name has the form of the temporary files this writer names:
// "." + a file name + ".orvel-" + six letters or digits.
bool isTemporaryName(std::string_view name);

// Removes temporary files of our naming in folder that a killed save left
// behind: those of this user that no live save holds locked.
void removeStaleTemporaries(const std::string& folder);

// A file being written in one folder before it gets its final name. It is
// created unnamed (O_TMPFILE) where the file system allows, so a killed save
// leaves nothing; otherwise it has a name of our form, locked while it is
// being written so that the clean-up of stale ones leaves it alone.
class Temporary {
public:
    Temporary() = default;
    ~Temporary() { discard(); }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // Creates it in folder, readable and writable; nameHint is the file name it
    // is meant for. Stale temporaries of the folder are removed first. False
    // with errno set when the folder takes no file.
    bool create(const std::string& folder, const std::string& nameHint);
    int fd() const { return fd_.get(); }
    // Gives it the name path, replacing what has that name (a file or a symbolic
    // link, never what a link points to). False with errno set.
    bool replace(const std::string& path);
    // Gives it the name path only when nothing has that name yet (EEXIST otherwise).
    bool publishNew(const std::string& path);
    // Closes it; a named one is removed. Nothing after replace or publishNew.
    void discard();
    // The descriptor stays open (and locked) after publishing; it is handed over here.
    Fd takeDescriptor() { return std::move(fd_); }

private:
    bool link(const std::string& path);

    Fd fd_;
    std::string folder_;
    std::string hint_;
    std::string named_;  // its name while it has one of our form
    bool published_ = false;
};

// The extended attributes of a file (its access control list among them), read
// from the old file and given to the new one that is to replace it.
class Attributes {
public:
    // Reads every attribute of the file at path that this user can see, those
    // about its bytes left out (capabilities, integrity hashes). False with
    // errno set when one of them cannot be read; a file system without
    // attributes gives none.
    bool read(const std::string& path);
    // Gives them to the file fd and takes from it an access control list the
    // old file did not have (one the folder handed down). False with errno set
    // when one is refused.
    bool giveTo(int fd) const;

private:
    std::vector<std::pair<std::string, std::string>> items_;  // name, value
};

// A whole copy of a file's bytes in the user's cache folder, kept while the
// file is written in place and removed once the write is safely done. It is
// named by a side file that holds the name of the file it belongs to, locked
// while the save runs, so that a copy left by a killed save can be told apart
// from one in use and reported with its file's name.
class KeptCopy {
public:
    KeptCopy() = default;
    ~KeptCopy();  // a copy neither removed nor restored stays where it is
    KeptCopy(const KeptCopy&) = delete;
    KeptCopy& operator=(const KeptCopy&) = delete;

    // Copies the first size bytes of fd, the file named target. False when
    // no whole copy could be made; nothing is left behind then.
    bool make(int fd, std::uint64_t size, const std::string& target);
    // Writes the copied bytes back into fd after a failed write.
    bool restoreInto(int fd) const;
    // Removes the copy and its side file.
    void remove();

private:
    std::string copyPath_;
    std::string sidePath_;
    std::uint64_t size_ = 0;
    Fd copy_;
    Fd side_;  // locked as long as the save runs
};

// The folder copies are kept in: $XDG_CACHE_HOME/orvel, or ~/.cache/orvel.
// With create it is made when missing (mode 0700, never through a symbolic
// link). Empty when it is not there, is a link, or belongs to another user.
std::string copyFolder(bool create);

}  // namespace common::safefile::detail
