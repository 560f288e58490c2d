// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of the Site menu's own windows and choosers (the problems' texts are in SiteTexts.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace site::windowtexts {

// The folder chooser of Check Site.
inline constexpr const char* chooseFolder = "Select Site Folder";

// Window titles: "Check Site - mysite", "Check Page - index.htm".
std::string siteTitle(std::string_view folder);
std::string pageTitle(std::string_view page);

// What the check is doing, above the progress bar.
std::string searching(std::size_t found);                   // Looking for pages: 120 found
std::string checking(std::size_t done, std::size_t total);  // Checking page 12 of 2000
inline constexpr const char* linking = "Comparing links and targets";
// 2000 pages checked: 12 problems
std::string finished(std::size_t pages, std::size_t problems);
inline constexpr const char* cancelled = "Check cancelled";

// The three lists, each with its count: "Problems (12)".
std::string problemsSection(std::size_t count);
std::string notCheckedSection(std::size_t count);
std::string unlinkedSection(std::size_t count);

inline constexpr const char* cancelButton = "Cancel";
inline constexpr const char* againButton = "Check Again";
// Names that assistive technology reads for the controls without a caption.
inline constexpr const char* listName = "Check results";
inline constexpr const char* progressName = "Check progress";

}  // namespace site::windowtexts
