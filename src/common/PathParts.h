// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting "/" paths into folder, file part and extension.
#pragma once

#include <string>
#include <string_view>

namespace common::paths {

// Name and extension without the folder.
std::string filePart(std::string_view path);
// The folder, ending with "/"; empty when the path has no "/".
std::string folderPart(std::string_view path);
// The extension of the file part (after its last "."), ASCII letters upper-cased.
std::string upperExtension(std::string_view path);
// "HTM" or "HTML" in any letter case.
bool hasHtmlExtension(std::string_view path);

}  // namespace common::paths
