// SPDX-License-Identifier: GPL-3.0-or-later
// What the value of a link or SRC points at: another server, this page, or a file of the site.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace site {

struct LinkValue {
    enum class Kind {
        Remote,    // a scheme ("http:", "mailto:", "file:" ...) or "//host": never looked at
        SamePage,  // nothing before "?" or "#": this page
        Local,     // a path of the site
    };
    Kind kind = Kind::SamePage;
    std::string path;          // Local: percent-decoded, without query and fragment
    bool fromRoot = false;     // the path began with "/": it counts from the site folder
    bool endsInSlash = false;  // the path ended with "/": it names a folder
    bool hasFragment = false;
    std::string fragment;  // after "#", as written
};

// Splits a value as a browser would read it (blanks around it ignored).
LinkValue parseLinkValue(std::string_view value);

// The path below the site folder ('/'-separated, no "." or ".." or empty
// parts; "" for the folder itself) that a Local value names from a page in
// `pageFolder` (itself such a path); nothing when ".." climbs above the folder.
std::optional<std::string> resolveLinkPath(std::string_view pageFolder, const LinkValue& link);

// "%41" to "A"; a "%" not followed by two hexadecimal digits stays as it is.
std::string percentDecoded(std::string_view text);

// A page is a file whose name ends with ".htm" or ".html", in any letter case.
bool isPageName(std::string_view path);

// The folder part of a '/'-separated path ("" for a name alone).
std::string_view folderOf(std::string_view path);

}  // namespace site
