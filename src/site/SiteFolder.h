// SPDX-License-Identifier: GPL-3.0-or-later
// The files of a site folder: the search for its pages, and lookups of linked paths in every letter case.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "site/SiteReport.h"

namespace site {

enum class EntryType : unsigned char {
    File,
    Folder,
    Other,    // a device, pipe or socket
    Broken,   // a symbolic link to nothing
    Loop,     // a symbolic link that leads back to itself
    Unknown,  // its type could not be learned
};

class SiteFolder {
public:
    // `root` is the site folder; a trailing "/" is dropped.
    explicit SiteFolder(std::string root);
    SiteFolder(const SiteFolder&) = delete;
    SiteFolder& operator=(const SiteFolder&) = delete;

    const std::string& root() const { return root_; }
    // The path on disk of a path relative to the root.
    std::string pathOf(std::string_view relative) const;

    struct Walk {
        std::vector<std::string> pages;     // relative paths of the .htm and .html files, in byte order
        std::vector<SiteProblem> problems;  // folders and entries that could not be searched, and why
        bool cancelled = false;
    };
    // Lists every folder below the root and keeps the listings for `find`.
    // Symbolic links to folders are not followed (each gets a line), so the
    // search stays inside the site and cannot loop; a folder reached twice
    // (a bind mount) is searched once. `found` counts the pages as they turn up.
    Walk walk(const std::atomic<bool>& cancel, std::atomic<std::size_t>* found = nullptr);

    struct Found {
        enum class How { Missing, Exact, OtherCase };
        How how = How::Missing;
        EntryType type = EntryType::Unknown;
        std::string actual;  // the path as it stands on disk (differs from the one asked for in OtherCase)
    };
    // Looks a relative path up part by part: exactly, else in another ASCII
    // letter case. Folders not listed yet are listed on first use; where a
    // folder cannot be listed only the exact name is tried. Safe from any thread.
    Found find(std::string_view relative) const;

private:
    struct Entry {
        EntryType type = EntryType::Unknown;
        bool symbolicLink = false;
    };
    struct Listing {
        bool readable = false;
        int error = 0;
        std::unordered_map<std::string, Entry> entries;
        std::unordered_map<std::string, std::string> folded;  // lower-cased name -> the first such name in byte order
        std::vector<std::string> names;                       // in byte order
        unsigned long long device = 0, inode = 0;
    };
    static std::unique_ptr<Listing> list(const std::string& path);
    const Listing& listingOf(const std::string& folder) const;

    std::string root_;
    mutable std::shared_mutex mutex_;
    mutable std::unordered_map<std::string, std::unique_ptr<Listing>> listings_;
};

// The reason an errno gives, for the texts ("Permission denied").
std::string reasonOf(int error);

}  // namespace site
