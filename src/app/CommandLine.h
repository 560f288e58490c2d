// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the command-line parameters into the one file name they stand for.
#pragma once

#include <string>
#include <vector>

namespace app::commandline {

// Joins the parameters with one blank between them, stopping at the first empty one,
// so a path with blanks arrives whole whether or not the caller quoted it.
std::string joinedFileName(const std::vector<std::string>& parameters);

// The joined name made absolute against the working folder (which starts with
// "/"), so the recent list, the document folder and a preview name the same
// file wherever the program starts next. "." segments and repeated "/" go;
// ".." stays, since the folder before it may be a link to elsewhere.
std::string absoluteFileName(const std::string& name, const std::string& workingFolder);

inline constexpr unsigned long long maxFileSize = 64000;

}  // namespace app::commandline
