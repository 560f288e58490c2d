// SPDX-License-Identifier: GPL-3.0-or-later
// Joins command-line parameters into one file name.
#include "app/CommandLine.h"

namespace app {

std::string commandline::joinedFileName(const std::vector<std::string>& parameters) {
    std::string name;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].empty()) break;
        if (i > 0) name += ' ';
        name += parameters[i];
    }
    return name;
}

std::string commandline::absoluteFileName(const std::string& name, const std::string& workingFolder) {
    if (name.empty()) return name;
    const std::string whole = name.front() == '/' ? name : workingFolder + "/" + name;
    std::string out;
    std::size_t i = 0;
    while (i < whole.size()) {
        // One segment between slashes.
        const std::size_t slash = whole.find('/', i);
        const std::size_t end = slash == std::string::npos ? whole.size() : slash;
        const std::string_view segment(whole.data() + i, end - i);
        if (!segment.empty() && segment != ".") {
            out += '/';
            out += segment;
        }
        if (slash == std::string::npos) break;
        i = slash + 1;
    }
    // A name that ended in "/" names a folder: keep the slash, so opening it fails as it did.
    if (whole.back() == '/' || out.empty()) out += '/';
    return out;
}

}  // namespace app
