// SPDX-License-Identifier: GPL-3.0-or-later
// Converts "caption|pattern|caption|pattern" filter lists into the toolkit's filter form.
#pragma once

#include <string>
#include <vector>

namespace framework::filters {

// "Text (*.txt)|*.txt|HTML (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*" gives
// "Text (*.txt)", "HTML (*.htm *.html)", "All Files (*)": the caption without its
// own parenthesised part, then the patterns, blank-separated, "*.*" as "*".
std::vector<std::string> toToolkitFilters(const std::string& list);

}  // namespace framework::filters
