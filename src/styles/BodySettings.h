// SPDX-License-Identifier: GPL-3.0-or-later
// Body settings files: every value of the Styles dialog as 66 lines of text, one value a line.
#pragma once

#include <string>
#include <string_view>

#include "styles/StyleSet.h"

namespace styles {

inline constexpr int bodySettingsLineCount = 66;

// The file's text: 66 lines ended by CR LF. Choices are written as their number,
// -1 when unset; colours in decimal; the body's weight is not part of the file.
std::string formatBodySettings(const StyleSet& set);

// Reads a file's text into `set`. Lines end at CR LF, LF or a lone CR; a line
// the text lacks reads as empty. Sizes and the image name are taken as they
// stand; numbers are an optional minus sign and the leading digits (none give 0).
// A choice outside its list becomes unset, a value outside the 24 colour bits
// black. The body's weight keeps its value.
void parseBodySettings(std::string_view text, StyleSet& set);

// Writes the file through the safe writer: a failure leaves an existing file as
// it was. False when it cannot be written (a folder, a FIFO, no permission).
bool saveBodySettings(const std::string& path, const StyleSet& set);

// Reads the file into `set`. A name that does not exist is created empty, and
// reads as a short file does; an existing file is only read. False, with `set`
// unchanged, when the name cannot be opened as a regular file.
bool loadBodySettings(const std::string& path, StyleSet& set);

inline constexpr const char* bodySettingsErrorTitle = "Orvel v3 Error";
std::string saveErrorText(std::string_view path);
std::string openErrorText(std::string_view path);

// Where the Styles dialog looks for the preview of a loaded image name: the
// program's folder (ending in "/") followed by the name.
std::string loadedPreviewPath(std::string_view programFolder, std::string_view imageName);

}  // namespace styles
