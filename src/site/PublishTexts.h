// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of Publish Changed Files, in one place: its window, its progress window and its boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace site::publishtexts {

inline constexpr const char* title = "Publish Changed Files";

// The list window.
inline constexpr const char* siteLabel = "Site Folder:";
inline constexpr const char* serverLabel = "Publish To:";
inline constexpr const char* listTip = "Files to be published";
inline constexpr const char* fileColumn = "File";
inline constexpr const char* whyColumn = "Reason";
inline constexpr const char* deleteBox = "Also delete files on the server that the site folder does not have";
inline constexpr const char* deleteTip = "List the server's files that are not in the site folder, to be deleted";
inline constexpr const char* publishButton = "Publish";
inline constexpr const char* publishTip = "Upload the ticked files";
inline constexpr const char* cancelButton = "Cancel";
inline constexpr const char* cancelTip = "Close without publishing anything";
// The server line: "alice on 127.0.0.1:2121, folder /public_html"
std::string serverLine(const std::string& account, const std::string& hostPort, const std::string& folder);

// The list's sections, with how many entries each holds.
std::string uploadSection(std::size_t count);
std::string changedOnServerSection(std::size_t count);
std::string deleteSection(std::size_t count);
std::string notPublishedSection(std::size_t count);
inline constexpr const char* nothingChanged = "Nothing has changed since the last publish";
inline constexpr const char* nothingToDelete = "The server has no file the site folder does not have";

// Why an entry is in the list, shown beside its path.
inline constexpr const char* newFile = "new";
inline constexpr const char* changedFile = "changed";
inline constexpr const char* newOverServerFile = "new here; replaces the file on the server";
inline constexpr const char* changedOnServer = "changed on the server since it was published";
inline constexpr const char* goneFromServer = "removed from the server since it was published";
inline constexpr const char* notInSite = "not in the site folder";

// Why a file of the site folder is not published.
inline constexpr const char* badName = "its name cannot be used on the server";
inline constexpr const char* partialName = "its name is one Orvel gives unfinished uploads";
inline constexpr const char* symbolicLink = "symbolic link, not followed";
inline constexpr const char* notRegular = "not a regular file";
inline constexpr const char* previewFile = "the preview file of View As Web";
inline constexpr const char* folderOnServer = "the server has a folder of this name";
std::string cannotRead(const std::string& reason);        // cannot be read: Permission denied
std::string folderCannotRead(const std::string& reason);  // folder cannot be read: Permission denied

// The progress window.
inline constexpr const char* connecting = "Connecting";
inline constexpr const char* comparing = "Comparing Files";
inline constexpr const char* listing = "Listing Server";
inline constexpr const char* uploading = "Uploading File";
inline constexpr const char* deleting = "Deleting File";
inline constexpr const char* progressCancelTip = "Stop publishing; what is done stays done";

// The boxes.
std::string siteFolderUnreadable(const std::string& folder, const std::string& reason);
std::string recordUnusable(const std::string& folder, const std::string& reason);
inline constexpr const char* publishingElsewhere =
    "This site folder is being published to this account by another Orvel right now.\n"
    "Try again once it has finished.";
std::string published(std::size_t uploaded, std::size_t deleted, const std::string& folder);
// path: why, one a line, then how many were not tried.
struct Failed {
    std::string path;
    std::string why;
};
std::string someNotPublished(const std::vector<Failed>& failed, std::size_t notTried);
std::string stopped(std::size_t done, std::size_t total);
inline constexpr const char* comparingFailed =
    "The connection to the server broke while the files were being compared; nothing was published.";
inline constexpr const char* listingFailed = "The server's files could not be listed, so nothing can be deleted.";

// Why an upload or a deletion failed.
inline constexpr const char* refused = "the server refused it";
inline constexpr const char* connectionLost = "the connection to the server broke";
inline constexpr const char* timedOut = "the server stopped answering";
inline constexpr const char* unreadable = "the file could not be read";
inline constexpr const char* cancelled = "cancelled";

}  // namespace site::publishtexts
