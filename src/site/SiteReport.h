// SPDX-License-Identifier: GPL-3.0-or-later
// What a check of a site or of one page found: records a results window lists as "file:line: problem".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace site {

enum class ProblemKind {
    MissingFile,    // a link or SRC to a local file that does not exist
    LetterCase,     // ... that exists only in another letter case
    FolderLink,     // a link to a folder that has no index page
    OutsideSite,    // a link that climbs out of the site folder
    MissingTarget,  // a "#name" the linked page (or the same page) does not define
    Markup,         // a markup problem found by libtidy
    NotChecked,     // a file or folder that could not be checked, and why
    Remote,         // a link to another server or scheme: listed, never fetched
    Unlinked,       // a page that no other page links to
};

struct SiteProblem {
    std::string file;  // '/'-separated, relative to the checked folder ("." for the folder itself)
    int line = 0;      // from 1; 0 when the problem is about the whole file
    int column = 0;    // from 1 where known, else 0
    std::string text;  // one of the texts of SiteTexts.h
    ProblemKind kind = ProblemKind::NotChecked;
};

struct SiteReport {
    std::string folder;                   // the folder the records' files count from
    std::vector<SiteProblem> problems;    // by file (byte order), then line and column
    std::vector<SiteProblem> notChecked;  // remote links, in the same order
    std::vector<SiteProblem> unlinked;    // pages no other page links to, by file; line 0
    std::size_t pagesChecked = 0;         // pages read and checked
    bool cancelled = false;               // then the lists are empty
};

// "file:line: problem", or "file: problem" for line 0.
std::string formatProblem(const SiteProblem& p);

}  // namespace site
