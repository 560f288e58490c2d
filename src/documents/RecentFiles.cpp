// SPDX-License-Identifier: GPL-3.0-or-later
// Recent-file list maintenance.
#include "documents/RecentFiles.h"

namespace documents {

bool RecentFiles::note(std::string_view path) {
    int found = 0;
    for (int i = 1; i <= count; ++i)
        if (entries_[i - 1] == path) {
            found = i;
            break;
        }
    if (found == 1) return false;
    // Close the gap of the old copy, or drop the oldest entry.
    const int from = found ? found : count;
    for (int i = from; i > 1; --i) entries_[i - 1] = std::move(entries_[i - 2]);
    entries_[0] = std::string(path);
    return true;
}

std::string RecentFiles::caption(int n) const { return std::to_string(n) + " - " + entry(n); }

}  // namespace documents
