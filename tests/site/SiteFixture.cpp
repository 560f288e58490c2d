// SPDX-License-Identifier: GPL-3.0-or-later
// Small site folders for the site check's tests, and the report as the lines a window lists.
#include "SiteFixture.h"

#include <sys/stat.h>
#include <filesystem>

namespace site {

namespace fs = std::filesystem;

namespace sitetest {

// Builds a throwaway site on disk and reads it back for comparison. The site sits one level below
// the temporary folder, so a "../" link leaves the site but stays in temporary space. temp_ is
// declared before root_, which needs its path. Files and links create their parent folders first,
// so tests may add them in any order.
SiteFolderFixture::SiteFolderFixture() : root_(temp_.path() + "site") {
    fs::create_directory(root_);
    // Reachable by the unprivileged account that the permission cases run as.
    ::chmod(temp_.path().c_str(), 0755);
    ::chmod(root_.c_str(), 0755);
}

void SiteFolderFixture::write(const std::string& relative, const std::string& bytes) const {
    const fs::path p = path(relative);
    fs::create_directories(p.parent_path());
    testsupport::writeBytes(p.string(), bytes);
}

void SiteFolderFixture::folder(const std::string& relative) const { fs::create_directories(path(relative)); }

void SiteFolderFixture::symlink(const std::string& relative, const std::string& target) const {
    fs::create_directories(fs::path(path(relative)).parent_path());
    // The target is stored as given and need not exist, so two links can name each other and form
    // a loop.
    fs::create_symlink(target, path(relative));
}

std::vector<std::pair<std::string, std::string>> SiteFolderFixture::snapshot() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root_))
        if (e.is_regular_file() && !e.is_symlink())
            out.emplace_back(e.path().string(), testsupport::readBytes(e.path().string()));
    // Directory iteration has no fixed order; sorting makes two snapshots comparable.
    std::sort(out.begin(), out.end());
    return out;
}

std::string page(const std::string& body, const std::string& title) {
    return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
           "<HTML>\n"
           "<HEAD><TITLE>" +
           title +
           "</TITLE></HEAD>\n"
           "<BODY>\n" +
           body + "</BODY>\n</HTML>\n";
}

std::vector<std::string> lines(const std::vector<site::SiteProblem>& problems) {
    std::vector<std::string> out;
    for (const site::SiteProblem& p : problems) out.push_back(site::formatProblem(p));
    return out;
}

}  // namespace sitetest

}  // namespace site
