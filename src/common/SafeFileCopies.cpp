// SPDX-License-Identifier: GPL-3.0-or-later
// Whole copies of old file bytes kept in the user's cache folder while a file is written in place.
//
// A copy is two files in the folder: "<id>.source", holding the full name of
// the file the copy belongs to, and "<id>-<file part>", the old bytes exactly
// (so the user can open or copy it back as it is). The side file is made
// first and stays locked by the saving process; a copy whose side file nobody
// holds locked was left by a save that never finished. Once reported, the side
// file is renamed "<id>.told" and the copy stays for the user.
#include "common/SafeFile.h"
#include "common/SafeFileParts.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace common::safefile {

namespace detail {

namespace {

constexpr std::size_t kIdLength = 8;
constexpr std::string_view kSideSuffix = ".source";
constexpr std::string_view kToldSuffix = ".told";
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

bool isId(std::string_view text) {
    if (text.size() != kIdLength) return false;
    for (char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

std::string copyName(const std::string& id, const std::string& target) {
    std::string part = nameOf(target);
    if (part.size() + kIdLength + 1 > NAME_MAX) part.resize(NAME_MAX - kIdLength - 1);
    return id + "-" + part;
}

// Copies size bytes from the start of `from` to the end of `to`.
bool copyBytes(int from, int to, std::uint64_t size) {
    std::vector<char> buf(kCopyChunk);
    std::uint64_t done = 0;
    while (done < size) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), size - done));
        const ssize_t n = ::pread(from, buf.data(), want, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // an error, or the file is shorter than it was
        if (!writeAll(to, buf.data(), static_cast<std::size_t>(n))) return false;
        done += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Whether two regular files hold the same bytes.
bool sameBytes(const std::string& a, const std::string& b) {
    Fd fa(::open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    Fd fb(::open(b.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat sa {
    }, sb{};
    if (!fa.valid() || !fb.valid() || ::fstat(fa.get(), &sa) != 0 || ::fstat(fb.get(), &sb) != 0 ||
        !S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
        return false;
    std::vector<char> ba(kCopyChunk), bb(kCopyChunk);
    for (off_t at = 0; at < sa.st_size;) {
        const ssize_t na = ::pread(fa.get(), ba.data(), ba.size(), at);
        const ssize_t nb = ::pread(fb.get(), bb.data(), static_cast<std::size_t>(std::max<ssize_t>(na, 0)), at);
        if (na <= 0 || nb != na ||
            std::char_traits<char>::compare(ba.data(), bb.data(), static_cast<std::size_t>(na)) != 0)
            return false;
        at += na;
    }
    return true;
}

std::string cacheHome(bool create) {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') {
        std::string base = xdg;
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        return base;
    }
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        home = pw->pw_dir;
    } else {
        return {};
    }
    const std::string cache = home + "/.cache";
    if (create) ::mkdir(cache.c_str(), 0700);
    return cache;
}

}  // namespace

std::string copyFolder(bool create) {
    const std::string base = cacheHome(create);
    if (base.empty()) return {};
    if (create) ::mkdir(base.c_str(), 0700);
    Fd baseFd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!baseFd.valid()) return {};
    if (create && ::mkdirat(baseFd.get(), "orvel", 0700) != 0 && errno != EEXIST) return {};
    // The folder itself is never a link: copies of the user's files must not
    // land wherever someone pointed it.
    Fd dirFd(::openat(baseFd.get(), "orvel", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!dirFd.valid() || ::fstat(dirFd.get(), &st) != 0 || st.st_uid != ::geteuid()) return {};
    if ((st.st_mode & 077) != 0 && ::fchmod(dirFd.get(), 0700) != 0) return {};
    return base + "/orvel";
}

KeptCopy::~KeptCopy() = default;

bool KeptCopy::make(int fd, std::uint64_t size, const std::string& target) {
    const std::string folder = copyFolder(true);
    if (folder.empty()) return false;
    std::string id;
    for (int attempt = 0; attempt < 100 && !side_.valid(); ++attempt) {
        id = randomLetters(kIdLength);
        Temporary side;
        if (!side.create(folder, id + std::string(kSideSuffix)) || ::fchmod(side.fd(), 0600) != 0 ||
            !writeAll(side.fd(), target.data(), target.size()) || !fsyncRetrying(side.fd()))
            return false;
        const std::string sidePath = folder + "/" + id + std::string(kSideSuffix);
        if (side.publishNew(sidePath)) {
            sidePath_ = sidePath;
            side_ = side.takeDescriptor();  // locked from creation on
        } else if (errno != EEXIST) {
            return false;
        }
    }
    if (!side_.valid()) return false;

    const std::string copyPath = folder + "/" + copyName(id, target);
    Temporary copy;
    const bool made = copy.create(folder, copyName(id, target)) && ::fchmod(copy.fd(), 0600) == 0 &&
                      reserveSpace(copy.fd(), size) && copyBytes(fd, copy.fd(), size) && fsyncRetrying(copy.fd()) &&
                      copy.publishNew(copyPath);
    if (!made) {
        copy.discard();
        ::unlink(sidePath_.c_str());
        side_.reset();
        sidePath_.clear();
        return false;
    }
    syncFolder(folder);
    copyPath_ = copyPath;
    copy_ = copy.takeDescriptor();
    size_ = size;
    return true;
}

bool KeptCopy::restoreInto(int fd) const {
    if (!copy_.valid()) return false;
    if (::ftruncate(fd, 0) != 0) return false;
    std::vector<char> buf(kCopyChunk);
    for (std::uint64_t done = 0; done < size_;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), size_ - done));
        const ssize_t n = ::pread(copy_.get(), buf.data(), want, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !pwriteAll(fd, buf.data(), static_cast<std::size_t>(n), static_cast<off_t>(done))) return false;
        done += static_cast<std::uint64_t>(n);
    }
    return fsyncRetrying(fd);
}

void KeptCopy::remove() {
    // The copy goes first: a side file without its copy is cleared away later,
    // a copy without its side file could not be named.
    if (!copyPath_.empty()) ::unlink(copyPath_.c_str());
    if (!sidePath_.empty()) ::unlink(sidePath_.c_str());
    copyPath_.clear();
    sidePath_.clear();
    copy_.reset();
    side_.reset();
}

}  // namespace detail

std::vector<InterruptedSave> takeInterruptedSaves() {
    using detail::Fd;
    std::vector<InterruptedSave> found;
    const std::string folder = detail::copyFolder(false);
    if (folder.empty()) return found;
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    const uid_t me = ::geteuid();
    const auto ours = [&](const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me;
    };
    for (const std::string& name : names) {
        const std::string_view id = std::string_view(name).substr(0, detail::kIdLength);
        if (name.size() != detail::kIdLength + detail::kSideSuffix.size() || !detail::isId(id) ||
            std::string_view(name).substr(detail::kIdLength) != detail::kSideSuffix)
            continue;
        const std::string sidePath = folder + "/" + name;
        if (!ours(sidePath)) continue;
        Fd side(::open(sidePath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        // A save still running holds its side file locked.
        if (!side.valid() || ::flock(side.get(), LOCK_EX | LOCK_NB) != 0) continue;
        std::string file;
        char buf[4096];
        for (ssize_t n; (n = detail::readSome(side.get(), buf, sizeof buf)) > 0 && file.size() < (1u << 16);)
            file.append(buf, static_cast<std::size_t>(n));
        std::string copy;
        for (const std::string& other : names) {
            if (other.size() > detail::kIdLength && other.compare(0, detail::kIdLength, id) == 0 &&
                other[detail::kIdLength] == '-' && ours(folder + "/" + other)) {
                copy = folder + "/" + other;
                break;
            }
        }
        if (copy.empty() || file.empty()) {
            // Made by a save killed before its copy was whole: the file was untouched.
            ::unlink(sidePath.c_str());
            continue;
        }
        if (detail::sameBytes(file, copy)) {
            // The save was killed before it changed the file: nothing was lost.
            ::unlink(copy.c_str());
            ::unlink(sidePath.c_str());
            continue;
        }
        const std::string told = folder + "/" + std::string(id) + std::string(detail::kToldSuffix);
        if (::rename(sidePath.c_str(), told.c_str()) != 0)
            continue;  // not reported rather than reported at every start
        found.push_back({file, copy});
    }
    return found;
}

}  // namespace common::safefile
