// SPDX-License-Identifier: GPL-3.0-or-later
// Path splitting on "/" with ASCII-only case folding.
#include "common/PathParts.h"

#include "common/AsciiCase.h"

namespace common {

std::string paths::filePart(std::string_view path) {
    const auto slash = path.rfind('/');
    // A path ending in "/" gives an empty name; one without "/" comes back whole.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string paths::folderPart(std::string_view path) {
    const auto slash = path.rfind('/');
    // The slash stays, so folder and file part join back into the path: "a/b.txt" splits into "a/"
    // and "b.txt".
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string paths::upperExtension(std::string_view path) {
    // Searching the file part alone keeps a dot in a folder name out: "a.d/readme" has no
    // extension.
    const std::string file = filePart(path);
    const auto dot = file.rfind('.');
    return dot == std::string::npos ? std::string() : ascii::toUpper(std::string_view(file).substr(dot + 1));
}

bool paths::hasHtmlExtension(std::string_view path) {
    const std::string e = upperExtension(path);
    return e == "HTM" || e == "HTML";
}

}  // namespace common
