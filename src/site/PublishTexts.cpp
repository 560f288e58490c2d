// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of Publish Changed Files, in one place.
#include "site/PublishTexts.h"

#include "site/SiteTexts.h"

namespace site::publishtexts {

namespace {

// The count follows the title in brackets, zero included: counted("To upload", 0) gives "To upload
// (0)".
std::string counted(const char* text, std::size_t count) {
    return std::string(text) + " (" + std::to_string(count) + ")";
}

// Only a count of exactly 1 takes the singular, so 0 reads "0 files".
std::string files(std::size_t count) { return std::to_string(count) + (count == 1 ? " file" : " files"); }

}  // namespace

std::string serverLine(const std::string& account, const std::string& hostPort, const std::string& folder) {
    return account + " on " + hostPort + ", folder " + folder;
}

std::string uploadSection(std::size_t count) { return counted("To upload", count); }
std::string changedOnServerSection(std::size_t count) {
    return counted("Changed on the server: tick to replace with yours", count);
}
std::string deleteSection(std::size_t count) { return counted("To delete from the server", count); }
std::string notPublishedSection(std::size_t count) { return counted("Not published", count); }

std::string cannotRead(const std::string& reason) { return "cannot be read: " + reason; }
std::string folderCannotRead(const std::string& reason) { return "folder cannot be read: " + reason; }

std::string siteFolderUnreadable(const std::string& folder, const std::string& reason) {
    return "The site folder\n" + texts::shown(folder) + "\ncannot be read: " + reason;
}

std::string recordUnusable(const std::string& folder, const std::string& reason) {
    return "Orvel keeps what it has published in\n" + texts::shown(folder) + "\nbut cannot use that folder (" + reason +
           "), so nothing was published.";
}

// Deletions are left out when there were none: 3 and 0 give "3 files uploaded in /public_html", 1
// and 2 give "1 file uploaded, 2 files deleted in /public_html".
std::string published(std::size_t uploaded, std::size_t deleted, const std::string& folder) {
    std::string text = files(uploaded) + " uploaded";
    if (deleted > 0) text += ", " + files(deleted) + " deleted";
    return text + " in " + folder;
}

// Caps the box at ten failures so that it cannot outgrow the screen: 12 failures give ten lines
// and then "... and 2 more". Paths go through texts::shown, reasons are inserted as they are.
std::string someNotPublished(const std::vector<Failed>& failed, std::size_t notTried) {
    constexpr std::size_t shownLines = 10;
    std::string text = "Some files could not be published\n";
    for (std::size_t i = 0; i < failed.size() && i < shownLines; ++i)
        text += texts::shown(failed[i].path) + ": " + failed[i].why + "\n";
    if (failed.size() > shownLines) text += "... and " + std::to_string(failed.size() - shownLines) + " more\n";
    // With nothing left untried the text still ends in the line end of its last entry, which the
    // loop below strips.
    if (notTried > 0) text += files(notTried) + " not tried; the next publish goes on from there.";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The noun agrees with the total, not with what was done: 1 of 12 gives "1 of 12 files", 0 of 1
// gives "0 of 1 file".
std::string stopped(std::size_t done, std::size_t total) {
    return "Publishing stopped after " + std::to_string(done) + " of " + files(total) +
           ".\nThe next publish goes on from there.";
}

}  // namespace site::publishtexts
