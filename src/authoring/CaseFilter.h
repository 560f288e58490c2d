// SPDX-License-Identifier: GPL-3.0-or-later
// The case filter every authoring text passes through: lower-case tag text and file names.
#pragma once

#include <string>
#include <string_view>

namespace authoring {

// The live state of the "LCase Tags" and "LCase Files" options.
struct CaseOptions {
    bool tags = false;
    bool files = false;
};

// Which passes applyCaseSettings runs (each only while its option is on).
enum CaseMode : int {
    bothPasses = 0,        // every insertion
    tagPassOnly = 1,       // converting a whole document's tags
    fileNamePassOnly = 2,  // converting a whole document's file names
};

// The text with the passes of `mode` applied; always as long as the input, and
// only ASCII letters change.
std::string applyCaseSettings(std::string_view text, int mode, CaseOptions options);

// The tag pass in place: runs from each "<" (or after each quoted value) up to
// the next ">" or double quote are lowered; text between tags and quoted values
// keep their case, and so does the last character when no stop follows.
void lowerTagText(std::string& text);

// The file-name pass in place: the quoted value after the first body background,
// every embed source, every link other than an in-page "#" link, and every image source.
void lowerFileNames(std::string& text);

}  // namespace authoring
