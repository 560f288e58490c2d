// SPDX-License-Identifier: GPL-3.0-or-later
// The walk over a site folder for Publish Changed Files, and the digests of the files that changed.
#include "site/PublishScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>
#include <utility>

#include "ftp/Digests.h"
#include "ftp/RemotePath.h"
#include "site/PublishTexts.h"
#include "site/SiteFolder.h"

namespace site {

namespace {

namespace pt = publishtexts;

// The preview file View As Web writes beside a document is the program's, not the site's.
constexpr const char* previewFileName = "tempweb.htm";

std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::string hexOf(const std::string& bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        out += hex[static_cast<unsigned char>(c) >> 4];
        out += hex[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

}  // namespace

bool isVersionControlEntry(const std::string& name, bool folder) {
    if (name == ".git") return true;
    return folder && (name == ".svn" || name == ".hg" || name == "CVS");
}

namespace {

class Walker {
public:
    Walker(const std::map<std::string, PublishedFile>& published, const std::atomic<bool>& cancel,
           ScanProgress* progress, LocalScan& out)
        : published_(published), cancel_(cancel), progress_(progress), out_(out) {}

    void skip(dev_t device, ino_t inode) { seen_.emplace(device, inode); }

    // Reads the folder open at fd (taken over), whose path below the root is prefix ("" or "a/b/").
    void folder(int fd, const std::string& prefix) {
        if (prefix.empty()) {
            struct stat st {};
            if (::fstat(fd, &st) == 0) seen_.emplace(st.st_dev, st.st_ino);
        }
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return;
        }
        std::vector<std::string> names;
        errno = 0;
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        if (errno != 0 && !prefix.empty())
            out_.refused.push_back({prefix.substr(0, prefix.size() - 1), pt::folderCannotRead(reasonOf(errno))});
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            if (cancel_.load()) {
                out_.cancelled = true;
                break;
            }
            entry(::dirfd(dir), prefix, name);
        }
        ::closedir(dir);
    }

private:
    void entry(int dirFd, const std::string& prefix, const std::string& name) {
        const std::string path = prefix + name;
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            out_.refused.push_back({path, pt::cannotRead(reasonOf(errno))});
            return;
        }
        if ((S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) && isVersionControlEntry(name, S_ISDIR(st.st_mode))) return;
        // Sent to the server as it stands, a name must be one path step and
        // must not end an FTP command early.
        if (!ftp::isAddressableRemoteName(name)) {
            out_.refused.push_back({path, pt::badName});
            return;
        }
        if (S_ISLNK(st.st_mode)) {
            out_.refused.push_back({path, pt::symbolicLink});
            return;
        }
        if (S_ISDIR(st.st_mode)) {
            if (!seen_.emplace(st.st_dev, st.st_ino).second) return;
            const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                out_.refused.push_back({path, pt::folderCannotRead(reasonOf(errno))});
                return;
            }
            folder(fd, path + "/");
            return;
        }
        if (!S_ISREG(st.st_mode)) {
            out_.refused.push_back({path, pt::notRegular});
            return;
        }
        if (ftp::isPartialUploadName(name)) {
            out_.refused.push_back({path, pt::partialName});
            return;
        }
        if (name == previewFileName) {
            out_.refused.push_back({path, pt::previewFile});
            return;
        }
        file(dirFd, path, name, st);
    }

    void file(int dirFd, const std::string& path, const std::string& name, const struct stat& listed) {
        if (progress_) ++progress_->files;
        LocalFile f{path, static_cast<std::uint64_t>(listed.st_size), nanoseconds(listed.st_mtim), {}};
        const auto known = published_.find(path);
        if (known != published_.end() && known->second.size == f.size && known->second.modifiedNs == f.modifiedNs) {
            out_.files.push_back(std::move(f));
            return;
        }
        // O_NONBLOCK: a file that became a pipe since it was listed cannot stall the walk.
        const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            out_.refused.push_back({path, pt::cannotRead(reasonOf(errno))});
            return;
        }
        // A file written while it is read is read again, so that its digest
        // goes with the size and time recorded beside it.
        for (int attempt = 0; attempt < 3; ++attempt) {
            struct stat before {
            }, after{};
            if (::fstat(fd, &before) != 0) {
                out_.refused.push_back({path, pt::cannotRead(reasonOf(errno))});
                break;
            }
            if (!S_ISREG(before.st_mode)) {
                out_.refused.push_back({path, pt::notRegular});
                break;
            }
            const auto digest = fileDigest(fd, cancel_, progress_);
            if (!digest) {
                if (cancel_.load())
                    out_.cancelled = true;
                else
                    out_.refused.push_back({path, pt::cannotRead(reasonOf(errno))});
                break;
            }
            if (::fstat(fd, &after) == 0 && after.st_size == before.st_size &&
                nanoseconds(after.st_mtim) == nanoseconds(before.st_mtim)) {
                f.size = static_cast<std::uint64_t>(after.st_size);
                f.modifiedNs = nanoseconds(after.st_mtim);
                f.sha256 = *digest;
                out_.files.push_back(std::move(f));
                break;
            }
            if (attempt == 2) out_.refused.push_back({path, pt::cannotRead("it changes while it is read")});
        }
        ::close(fd);
    }

    const std::map<std::string, PublishedFile>& published_;
    const std::atomic<bool>& cancel_;
    ScanProgress* progress_;
    LocalScan& out_;
    std::set<std::pair<dev_t, ino_t>> seen_;
};

}  // namespace

std::optional<std::string> fileDigest(int fd, const std::atomic<bool>& cancel, ScanProgress* progress) {
    ftp::digest::Sha256 digest;
    // Big enough for the whole of most pages in one read, never more than a
    // mebibyte, and not cleared first: a zeroed mebibyte for every file read
    // cost a publish of many small files more than reading them.
    struct stat st {};
    const std::size_t size = ::fstat(fd, &st) == 0 && st.st_size >= 0 ? static_cast<std::size_t>(st.st_size) : 0;
    const std::size_t bufferSize = std::clamp<std::size_t>(size + 1, 4096, 1 << 20);
    const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    off_t at = 0;
    for (;;) {
        if (cancel.load()) return std::nullopt;
        const ssize_t n = ::pread(fd, buffer.get(), bufferSize, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        digest.add(std::string_view(buffer.get(), static_cast<std::size_t>(n)));
        at += n;
        if (progress) progress->bytesRead += static_cast<std::uint64_t>(n);
    }
    return hexOf(digest.finish());
}

LocalScan scanSiteFolder(const std::string& root, const std::map<std::string, PublishedFile>& published,
                         const std::atomic<bool>& cancel, ScanProgress* progress,
                         const std::vector<std::string>& skip) {
    LocalScan out;
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        out.error = reasonOf(errno);
        if (fd >= 0) ::close(fd);
        return out;
    }
    Walker walker(published, cancel, progress, out);
    // A folder left out counts as one seen before.
    for (const auto& folder : skip) {
        struct stat left {};
        if (::stat(folder.c_str(), &left) == 0 && S_ISDIR(left.st_mode)) walker.skip(left.st_dev, left.st_ino);
    }
    walker.folder(fd, "");
    // Byte order of whole paths, not of the names folder by folder ("a/b" before "a-b").
    std::sort(out.files.begin(), out.files.end(),
              [](const LocalFile& a, const LocalFile& b) { return a.path < b.path; });
    return out;
}

}  // namespace site
