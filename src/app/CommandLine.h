// Turns the command-line parameters into the one file name they stand for.
#pragma once

#include <string>
#include <vector>

namespace commandline {

// Joins the parameters with one blank between them, stopping at the first empty one,
// so a path with blanks arrives whole whether or not the caller quoted it.
std::string joinedFileName(const std::vector<std::string>& parameters);

inline constexpr unsigned long long maxFileSize = 64000;

}  // namespace commandline
