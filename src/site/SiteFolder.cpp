// SPDX-License-Identifier: GPL-3.0-or-later
// The files of a site folder: the search for its pages, and lookups of linked paths in every letter case.
#include "site/SiteFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "common/AsciiCase.h"
#include "site/LinkValue.h"
#include "site/SiteTexts.h"

namespace site {

namespace {

// Lists the folders of a site on disk, collects the pages in them and resolves linked paths
// against those listings. Paths here are relative to the root, which is the empty string. The walk
// reads each folder afresh and stores its listing under its relative path; lookups share that
// cache under the mutex and add folders it lacks. Because a walk replaces stored listings while a
// lookup keeps using one after the lock is released, the walk has to end before lookups begin.
EntryType typeOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return EntryType::Folder;
    if (S_ISREG(st.st_mode)) return EntryType::File;
    return EntryType::Other;
}

// The type a symbolic link leads to.
EntryType followedType(int folder, const char* name) {
    // With flags 0, fstatat follows the link, and a relative name is resolved against the open
    // folder rather than the working directory. ENOTDIR counts as broken because the target's path
    // runs through something that is not a folder.
    struct stat st {};
    if (::fstatat(folder, name, &st, 0) == 0) return typeOf(st);
    if (errno == ELOOP) return EntryType::Loop;
    if (errno == ENOENT || errno == ENOTDIR) return EntryType::Broken;
    return EntryType::Unknown;
}

// Names directly in the root get no leading slash, so "a.htm" stays "a.htm" and matches the cache
// keys and reported paths.
std::string joined(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string out(folder);
    out += '/';
    out += name;
    return out;
}

// Line and column keep their 0, which marks a problem of the whole file or folder.
SiteProblem lineFor(std::string file, std::string text) {
    SiteProblem p;
    p.file = std::move(file);
    p.text = std::move(text);
    p.kind = ProblemKind::NotChecked;
    return p;
}

}  // namespace

std::string reasonOf(int error) {
    char buffer[256];
    // The GNU form returns the text, which need not be in the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

// "site//" becomes "site", "/" stays, and an empty root becomes the current folder.
SiteFolder::SiteFolder(std::string root) : root_(std::move(root)) {
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    if (root_.empty()) root_ = ".";
}

std::string SiteFolder::pathOf(std::string_view relative) const {
    if (relative.empty()) return root_;
    return root_ == "/" ? "/" + std::string(relative) : root_ + "/" + std::string(relative);
}

std::unique_ptr<SiteFolder::Listing> SiteFolder::list(const std::string& path) {
    auto listing = std::make_unique<Listing>();
    // O_DIRECTORY makes the open fail on anything but a folder. A link to a folder does open,
    // which lookups through linked folders rely on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        listing->error = errno;
        return listing;
    }
    struct stat self {};
    if (::fstat(fd, &self) == 0) {
        listing->device = self.st_dev;
        listing->inode = self.st_ino;
    }
    // On success the stream owns the descriptor and closedir closes it; only the failure path
    // closes it by hand, after errno has been saved.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        listing->error = errno;
        ::close(fd);
        return listing;
    }
    listing->readable = true;
    // readdir returns null both at the end and on an error, so only errno tells them apart. It is
    // cleared again after each entry because the stat calls in the loop may set it.
    errno = 0;
    while (const dirent* d = ::readdir(dir)) {
        const char* name = d->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        Entry e;
        switch (d->d_type) {
        case DT_DIR:
            e.type = EntryType::Folder;
            break;
        case DT_REG:
            e.type = EntryType::File;
            break;
        case DT_LNK:
            e.symbolicLink = true;
            e.type = followedType(fd, name);
            break;
        // Some file systems do not supply the type, so it is asked for without following links;
        // otherwise a link would pass for its target.
        case DT_UNKNOWN: {
            struct stat st {};
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                e.type = EntryType::Unknown;
            } else if (S_ISLNK(st.st_mode)) {
                e.symbolicLink = true;
                e.type = followedType(fd, name);
            } else {
                e.type = typeOf(st);
            }
            break;
        }
        default:
            e.type = EntryType::Other;
            break;
        }
        listing->entries.emplace(name, e);
        listing->names.emplace_back(name);
        errno = 0;
    }
    // The entries read so far are kept: the listing is then readable and has an error too.
    if (errno != 0) listing->error = errno;
    ::closedir(dir);
    std::sort(listing->names.begin(), listing->names.end());
    // emplace keeps the first name for a key, so the sort must come before it. With "Index.htm"
    // and "index.htm" both present, "index.htm" maps to "Index.htm", as capitals sort first.
    for (const std::string& name : listing->names) listing->folded.emplace(common::ascii::toLower(name), name);
    return listing;
}

const SiteFolder::Listing& SiteFolder::listingOf(const std::string& folder) const {
    {
        std::shared_lock lock(mutex_);
        const auto it = listings_.find(folder);
        if (it != listings_.end()) return *it->second;
    }
    // The disk is read without the lock, so other lookups are not held up. If two threads list the
    // same folder, emplace keeps the first listing and drops the other.
    std::unique_ptr<Listing> fresh = list(pathOf(folder));
    std::unique_lock lock(mutex_);
    const auto [it, added] = listings_.emplace(folder, std::move(fresh));
    return *it->second;
}

SiteFolder::Walk SiteFolder::walk(const std::atomic<bool>& cancel, std::atomic<std::size_t>* found) {
    Walk w;
    // Device and inode identify a folder whatever path led to it.
    std::set<std::pair<unsigned long long, unsigned long long>> seen;
    std::vector<std::string> folders{""};
    while (!folders.empty()) {
        if (cancel.load(std::memory_order_relaxed)) {
            w.cancelled = true;
            return w;
        }
        const std::string folder = std::move(folders.back());
        folders.pop_back();
        std::unique_ptr<Listing> fresh = list(pathOf(folder));
        const std::string shownFolder = folder.empty() ? "." : folder;
        // An unreadable folder skips the test for repeats, since its device and inode may still be
        // 0. Its listing is stored all the same.
        if (!fresh->readable) {
            w.problems.push_back(lineFor(shownFolder, texts::folderCannotRead(reasonOf(fresh->error))));
        } else if (!seen.emplace(fresh->device, fresh->inode).second) {
            w.problems.push_back(lineFor(shownFolder, texts::folderSeenBefore()));
            continue;
        } else if (fresh->error != 0) {
            w.problems.push_back(lineFor(shownFolder, texts::folderCannotRead(reasonOf(fresh->error))));
        }
        const Listing* listing = nullptr;
        {
            std::unique_lock lock(mutex_);
            // The listing lives on the heap, so the pointer stays good after unlocking even if the
            // map rehashes.
            listing = listings_.insert_or_assign(folder, std::move(fresh)).first->second.get();
        }
        // The order does not matter: pages and lines are sorted at the end.
        for (auto name = listing->names.rbegin(); name != listing->names.rend(); ++name) {
            const Entry& e = listing->entries.at(*name);
            std::string path = joined(folder, *name);
            const bool page = isPageName(*name);
            switch (e.type) {
            case EntryType::Folder:
                if (e.symbolicLink)
                    w.problems.push_back(lineFor(std::move(path), texts::linkedFolder()));
                else
                    folders.push_back(std::move(path));
                break;
            case EntryType::Loop:
                w.problems.push_back(lineFor(std::move(path), texts::linkLoop()));
                break;
            case EntryType::Broken:
                // A broken link matters here only under a page's name, whereas a link loop is
                // reported under any name.
                if (page) w.problems.push_back(lineFor(std::move(path), texts::brokenLink()));
                break;
            case EntryType::Other:
                if (page) w.problems.push_back(lineFor(std::move(path), texts::notRegularFile()));
                break;
            case EntryType::File:
            case EntryType::Unknown:  // reading it will tell what is wrong
                if (page) {
                    w.pages.push_back(std::move(path));
                    if (found) found->fetch_add(1, std::memory_order_relaxed);
                }
                break;
            }
        }
    }
    std::sort(w.pages.begin(), w.pages.end());
    return w;
}

SiteFolder::Found SiteFolder::find(std::string_view relative) const {
    Found f;
    if (relative.empty()) {
        f.how = Found::How::Exact;
        f.type = EntryType::Folder;
        return f;
    }
    bool otherCase = false;
    std::string actual;
    std::size_t start = 0;
    // The <= lets a trailing slash yield an empty last part: "docs/" gives "docs", then "", which
    // no readable listing holds, so the result is Missing.
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string part(relative.substr(start, end - start));
        const bool last = end == relative.size();
        const Listing& listing = listingOf(actual);
        Entry entry;
        std::string name = part;
        if (listing.readable) {
            const auto exact = listing.entries.find(part);
            if (exact != listing.entries.end()) {
                entry = exact->second;
            } else {
                // If the disk has "docs/a.htm", "Docs/a.htm" fails the exact search, folds to
                // "docs" and goes on in that folder. The result is OtherCase with "docs/a.htm" as
                // the actual path.
                const auto folded = listing.folded.find(common::ascii::toLower(part));
                if (folded == listing.folded.end()) return Found{};
                name = folded->second;
                entry = listing.entries.at(name);
                otherCase = true;
            }
        } else {
            // A folder that cannot be listed may still be passed through.
            struct stat st {};
            const std::string path = pathOf(joined(actual, part));
            if (::stat(path.c_str(), &st) == 0) {
                entry.type = typeOf(st);
            } else if (errno == ENOENT || errno == ENOTDIR) {
                return Found{};
            } else {
                // Behind a folder that may not be searched: whether it is there cannot be told.
                f.how = Found::How::Exact;
                f.type = EntryType::Unknown;
                f.actual = std::string(relative);
                return f;
            }
        }
        actual = joined(actual, name);
        // Links to folders have the type Folder and can be passed through, although the walk does
        // not enter them.
        if (!last && entry.type != EntryType::Folder) return Found{};
        if (last) {
            f.how = otherCase ? Found::How::OtherCase : Found::How::Exact;
            // A broken or looping link as the last part is still found, so callers must look at
            // the type as well.
            f.type = entry.type;
            f.actual = std::move(actual);
            return f;
        }
        start = end + 1;
    }
    return f;
}

}  // namespace site
