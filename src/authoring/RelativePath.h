// SPDX-License-Identifier: GPL-3.0-or-later
// The path of a chosen file relative to the folder of the document, climbing with "../".
#pragma once

#include <string>
#include <string_view>

namespace authoring {

// `path` seen from the folder of `documentFile`: a file in that folder gives its
// bare name, one below it "sub/name", one beside it "../other/name", and so on
// up to the deepest folder both share (at least the root "/"). Folders are
// compared exactly, since letter case tells folders apart here; the result keeps
// the case of `path`. An empty or relative `path`, or a document without an
// absolute folder, gives `path` unchanged.
std::string relativePath(std::string_view documentFile, std::string_view path);

}  // namespace authoring
