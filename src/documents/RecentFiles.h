// SPDX-License-Identifier: GPL-3.0-or-later
// The ten most recently opened or saved files, newest first.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace documents {

class RecentFiles {
public:
    static constexpr int count = 10;

    RecentFiles() = default;
    explicit RecentFiles(const std::array<std::string, count>& entries) : entries_(entries) {}

    // Entry n, 1 to 10.
    const std::string& entry(int n) const { return entries_[static_cast<std::size_t>(n - 1)]; }
    const std::array<std::string, count>& entries() const { return entries_; }

    // Moves path to entry 1, dropping an older copy of it or else the oldest entry.
    // Paths are compared exactly: this file system tells letter case apart.
    // Returns false when path already was entry 1 and nothing changed.
    bool note(std::string_view path);

    // The menu caption of entry n: "n - " and the entry.
    std::string caption(int n) const;

private:
    std::array<std::string, count> entries_;
};

}  // namespace documents
