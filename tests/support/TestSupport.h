// SPDX-License-Identifier: GPL-3.0-or-later
// Test helpers without Qt: temporary folders, file bytes.
#pragma once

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
