// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the Site menu's windows.
#include "site/SiteWindowTexts.h"

namespace site::windowtexts {

namespace {

// Composes window titles, status lines and list captions from counts and paths. counted() chooses
// between singular and plural, and lastPart() shortens a path for the titles. The functions keep
// no state and do not depend on one another's order.
std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Slashes at the end are dropped first, or the last part would be empty: "/home/me/mysite/" gives
// "mysite". The root "/" stays as it is, and a path without a slash is returned whole.
std::string lastPart(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || path.size() == 1) return std::string(path);
    return std::string(path.substr(slash + 1));
}

}  // namespace

std::string siteTitle(std::string_view folder) { return "Check Site - " + lastPart(folder); }
std::string pageTitle(std::string_view page) { return "Check Page - " + lastPart(page); }

std::string searching(std::size_t found) { return "Looking for pages: " + std::to_string(found) + " found"; }

std::string checking(std::size_t done, std::size_t total) {
    return "Checking page " + std::to_string(done) + " of " + std::to_string(total);
}

std::string finished(std::size_t pages, std::size_t problems) {
    // One page without problems reads "1 page checked: no problems"; two pages and one problem
    // read "2 pages checked: 1 problem".
    return counted(pages, "page", "pages") +
           " checked: " + (problems == 0 ? std::string("no problems") : counted(problems, "problem", "problems"));
}

std::string problemsSection(std::size_t count) { return "Problems (" + std::to_string(count) + ")"; }
std::string notCheckedSection(std::size_t count) { return "Links not checked (" + std::to_string(count) + ")"; }
std::string unlinkedSection(std::size_t count) {
    return "Pages no other page links to (" + std::to_string(count) + ")";
}

}  // namespace site::windowtexts
