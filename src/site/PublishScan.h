// SPDX-License-Identifier: GPL-3.0-or-later
// The files of a site folder as Publish Changed Files sees them: what may be
// published, what may not and why, and the digest of every file that changed
// since its record (the others are not read).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "site/PublishRecord.h"

namespace site {

struct LocalFile {
    std::string path;  // below the site folder, "/" between names
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    // Of its bytes, as PublishedFile keeps it; empty when the file was not
    // read because its size and time are those of its record.
    std::string sha256;
};

struct NotPublished {
    std::string path;
    std::string why;  // a text of PublishTexts.h
};

struct LocalScan {
    std::vector<LocalFile> files;  // in byte order of their paths
    std::vector<NotPublished> refused;
    std::string error;  // why the site folder itself could not be read; empty when it could
    bool cancelled = false;
};

struct ScanProgress {
    std::atomic<std::uint64_t> files{0};
    std::atomic<std::uint64_t> bytesRead{0};
};

// Lists every file below root without following symbolic links; a folder met
// twice (a bind mount) is read once. A file whose size and modification time
// equal those of its entry in `published` is taken as unchanged and not read.
// Names that cannot be used on a server (line ends, "..", NUL), the names of
// unfinished uploads and View As Web's preview file are not published.
// Version-control folders (isVersionControlEntry) and the folders in `skip`
// (wherever they lie below root) are left out without a word.
LocalScan scanSiteFolder(const std::string& root, const std::map<std::string, PublishedFile>& published,
                         const std::atomic<bool>& cancel, ScanProgress* progress = nullptr,
                         const std::vector<std::string>& skip = {});

// A version control system's own folder (".git", ".svn", ".hg", "CVS"), or the
// ".git" file by which a linked working tree or a submodule names its
// repository: the history of the site, never part of it. Left out of a
// publish, here and on the server.
bool isVersionControlEntry(const std::string& name, bool folder);

// The SHA-256 of a file's bytes in the record's form, read through a
// descriptor from its start; nothing when reading fails or is cancelled.
std::optional<std::string> fileDigest(int fd, const std::atomic<bool>& cancel, ScanProgress* progress = nullptr);

}  // namespace site
