// SPDX-License-Identifier: GPL-3.0-or-later
// File systems of a test's own on folders of its scratch space: a small tmpfs that can be filled, an XFS image that
// clones files.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// Mounted for as long as the object lives, in a test run with mounts of its
// own (RUN_WITH_OWN_MOUNTS), where nothing outlives the test's process.
class ScratchMount {
public:
    // A tmpfs of `bytes` at the folder `at` (made if missing), mode 0755.
    static ScratchMount tmpfs(const std::string& at, std::uint64_t bytes);
    // A fresh XFS file system (reflinks on) in the image file `image`, loop-mounted at `at`.
    static ScratchMount xfs(const std::string& at, const std::string& image);
    ~ScratchMount();
    ScratchMount(ScratchMount&& other) noexcept;
    ScratchMount& operator=(ScratchMount&&) = delete;
    ScratchMount(const ScratchMount&) = delete;

    bool mounted() const { return why_.empty(); }
    // Why it could not be mounted.
    const std::string& why() const { return why_; }

private:
    ScratchMount() = default;
    std::string at_;
    std::string why_;
};

// Fills the file system that holds `folder` up to the last few blocks with a
// file of that name; remove the file to give the space back.
bool fillUp(const std::string& file);

}  // namespace testsupport
