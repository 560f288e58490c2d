// SPDX-License-Identifier: GPL-3.0-or-later
// Test helpers without Qt: temporary folders, file bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace testsupport {

// A temporary folder removed with everything in it when the object goes,
// folders a test made unreadable or read-only included.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Ends with "/".
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The longest a step that honours `limit` (a timeout, a lock wait, a poll
// interval) may take before a test calls it wrong: five times the limit and
// ten seconds more. A loaded machine (the suite runs in parallel, under the
// sanitizers too) stays far below that; a step that ignores its limit, waits
// a default of its own or never ends goes past it. How fast a step is, is
// measured in the benchmarks.
constexpr std::chrono::milliseconds generousBound(std::chrono::milliseconds limit) {
    return limit * 5 + std::chrono::seconds(10);
}

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

// A tmpfs of a given size mounted on a temporary folder, for full-disk and
// read-only cases. Only root may mount one: elsewhere mounted() is false and
// why() says so. Unmounted and removed when the object goes.
class SmallFileSystem {
public:
    explicit SmallFileSystem(std::uint64_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    // Ends with "/".
    const std::string& path() const { return path_; }
    std::uint64_t freeBytes() const;
    // Takes space with a file of that name until at most `left` bytes stay free.
    bool fillLeaving(std::uint64_t left, const std::string& name = "filler");
    // Mounts it again read-only: writes then fail for root too.
    bool makeReadOnly();

private:
    std::string path_;
    std::string why_;
    bool mounted_ = false;
};

}  // namespace testsupport
