// Byte-exact reading and crash-safe replacing of files, on plain POSIX calls.
#include "common/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace safefile {

namespace {

// Closes the descriptor when it goes out of scope unless released.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void adopt(int fd)
    {
        reset();
        fd_ = fd;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // Closes now and reports whether the close succeeded: on some file
    // systems a failed write only shows up here.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Opens a regular file for reading. O_NONBLOCK keeps a FIFO from blocking the
// open; it is cleared again once fstat has shown the file is regular.
bool openRegularForReading(const std::string& path, Fd& fd, struct stat& st)
{
    fd.adopt(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid())
        return false;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags == -1 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1)
        return false;
    return true;
}

// One read, retried on EINTR. Returns the byte count, 0 at end of file, -1 on error.
ssize_t readSome(int fd, char* buf, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, buf, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool fsyncRetrying(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links (also dangling ones) to the path that is finally
// written. Fails on a link loop or an unreadable link.
bool resolveLinks(const std::string& path, std::string& target)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;  // not a link (or not there): this is the file to write
        std::vector<char> buf(static_cast<std::size_t>(std::max<off_t>(st.st_size, PATH_MAX)) + 1);
        const ssize_t n = ::readlink(target.c_str(), buf.data(), buf.size());
        if (n < 0 || static_cast<std::size_t>(n) >= buf.size())
            return false;
        std::string link(buf.data(), static_cast<std::size_t>(n));
        if (link.empty())
            return false;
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
mode_t currentUmask()
{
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
// a vanished folder) fail the save, since writing in place could then leave
// a half-written file.
bool tempRefusedByFolder(int err)
{
    return err == EACCES || err == EPERM || err == EROFS;
}

bool writeInPlace(const std::string& target, const char* data, std::size_t size)
{
    Fd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid())
        return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (!writeAll(fd.get(), data, size))
        return false;
    for (;;) {
        if (::ftruncate(fd.get(), static_cast<off_t>(size)) == 0)
            break;
        if (errno != EINTR)
            return false;
    }
    if (!fsyncRetrying(fd.get()))
        return false;
    return fd.close();
}

void syncFolder(const std::string& folder)
{
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());  // the rename is done; a folder that cannot be synced changes nothing
}

}  // namespace

std::optional<std::uint64_t> regularFileSize(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool readWholeFile(const std::string& path, std::string& out)
{
    out.clear();
    Fd fd;
    struct stat st {};
    if (!openRegularForReading(path, fd, st))
        return false;
    // The size is a hint only: read until the end, however long the file really is.
    std::string data;
    std::size_t used = 0;
    data.resize(static_cast<std::size_t>(st.st_size) + 1);
    for (;;) {
        if (used == data.size())
            data.resize(data.size() * 2);
        const ssize_t n = readSome(fd.get(), data.data() + used, data.size() - used);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    data.resize(used);
    out = std::move(data);
    return true;
}

bool readFileInChunks(const std::string& path,
                      const std::function<void(std::uint64_t size)>& onSize,
                      const std::function<void(const char* data, std::size_t size)>& sink,
                      std::size_t chunkSize)
{
    Fd fd;
    struct stat st {};
    if (!openRegularForReading(path, fd, st))
        return false;
    if (onSize)
        onSize(static_cast<std::uint64_t>(st.st_size));
    std::vector<char> buf(std::max<std::size_t>(chunkSize, 1));
    for (;;) {
        // Fill the whole chunk where the file allows, so short reads do not
        // turn into many small chunks.
        std::size_t used = 0;
        bool atEnd = false;
        while (used < buf.size()) {
            const ssize_t n = readSome(fd.get(), buf.data() + used, buf.size() - used);
            if (n < 0)
                return false;
            if (n == 0) {
                atEnd = true;
                break;
            }
            used += static_cast<std::size_t>(n);
        }
        if (used > 0 && sink)
            sink(buf.data(), used);
        if (atEnd)
            return true;
    }
}

bool writeFileSafely(const std::string& path, const char* data, std::size_t size)
{
    if (path.empty() || (data == nullptr && size > 0))
        return false;

    std::string target;
    if (!resolveLinks(path, target))
        return false;

    struct stat old {};
    bool exists = false;
    if (::stat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode))
            return false;  // never replace a folder, device or FIFO
        exists = true;
    }

    // A file with several names must keep being one file: replacing it would
    // split the other names off, so it is written in place.
    if (exists && old.st_nlink > 1)
        return writeInPlace(target, data, size);

    const std::string folder = folderOf(target);
    // The temporary name is ".<name>.XXXXXX", with the name cut short when
    // the whole would not fit in one path component.
    std::string tempName = nameOf(target);
    constexpr std::size_t kTempExtra = 8;  // the leading dot and ".XXXXXX"
    if (tempName.size() + kTempExtra > NAME_MAX)
        tempName.resize(NAME_MAX - kTempExtra);
    std::string tempPath = folder + "/." + tempName + ".XXXXXX";
    Fd fd(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (!fd.valid()) {
        if (exists && tempRefusedByFolder(errno))
            return writeInPlace(target, data, size);
        return false;
    }

    const auto fail = [&]() {
        fd.reset();
        ::unlink(tempPath.c_str());
        return false;
    };

    if (!writeAll(fd.get(), data, size))
        return fail();
    // Owner first: changing the owner clears set-user-ID and set-group-ID
    // bits, which the mode set afterwards then restores. Not being allowed to
    // give the file away is normal for a user and not a reason to fail.
    mode_t mode = 0666 & ~currentUmask();
    if (exists) {
        if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) {
            // keep the new file's own owner
        }
        mode = old.st_mode & 07777;
    }
    if (::fchmod(fd.get(), mode) != 0)
        return fail();
    if (!fsyncRetrying(fd.get()))
        return fail();
    if (!fd.close()) {
        ::unlink(tempPath.c_str());
        return false;
    }
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

}  // namespace safefile
