// SPDX-License-Identifier: GPL-3.0-or-later
// Relative paths between "/" folders.
#include "authoring/RelativePath.h"

#include <algorithm>

#include "common/PathParts.h"

std::string authoring::relativePath(std::string_view documentFile, std::string_view path) {
    const std::string d = common::paths::folderPart(documentFile);
    const std::string f = common::paths::folderPart(path);
    if (path.empty() || path.front() != '/' || d.empty() || d.front() != '/') return std::string(path);

    // i: the first position where the two folders differ, or one past the end of f.
    std::size_t i = 0;
    while (i < f.size() && i < d.size() && f[i] == d[i]) ++i;

    // The last "/" the two folders share. It lies before i: a "/" at i itself
    // would end a folder of `path` whose name only begins the document's folder
    // name there ("pages" against "pages2"), and the climb would skip it.
    std::size_t s = i - 1;  // i >= 1: both folders start with "/"
    while (path[s] != '/') --s;

    const std::string_view rest = path.substr(s + 1);
    const auto ups = std::count(d.begin() + static_cast<std::ptrdiff_t>(s) + 1, d.end(), '/');
    std::string out;
    out.reserve(static_cast<std::size_t>(ups) * 3 + rest.size());
    for (long k = 0; k < ups; ++k) out += "../";
    out += rest;
    return out;
}
