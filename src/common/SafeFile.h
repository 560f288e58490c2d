// Byte-exact file reading and writes that never destroy the old file when they fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace safefile {

// Size of the regular file at path; nothing when it does not exist, is not a
// regular file (a folder, a device) or cannot be queried.
std::optional<std::uint64_t> regularFileSize(const std::string& path);

// Reads a whole regular file into out. False when it cannot be opened for
// reading or is not a regular file; out is then empty.
bool readWholeFile(const std::string& path, std::string& out);

// Reads a regular file in chunks of at most chunkSize bytes, handing each to
// sink in order; the size (known before the first chunk) goes to onSize first.
// False when the file cannot be opened or read.
bool readFileInChunks(const std::string& path,
                      const std::function<void(std::uint64_t size)>& onSize,
                      const std::function<void(const char* data, std::size_t size)>& sink,
                      std::size_t chunkSize = std::size_t{1} << 20);

// The same, where onSize and sink answer whether to go on: reading stops as
// soon as one says no (true is returned then; the caller knows why it stopped).
bool readFileInChunksWhile(const std::string& path,
                           const std::function<bool(std::uint64_t size)>& onSize,
                           const std::function<bool(const char* data, std::size_t size)>& sink,
                           std::size_t chunkSize = std::size_t{1} << 20);

// Writes exactly size bytes to path so that a failure leaves the old file as it was:
// the bytes go to a temporary file in the same folder, are flushed to disk, get
// the old file's permissions, owner and group, and are renamed over the old file.
// A symbolic link is followed: its target is replaced and the link stays.
// When no temporary file can be made beside the file (a folder the user may not
// write) or the file has more than one hard link, the file is written in place.
// Returns false on any failure; a temporary file is then removed.
bool writeFileSafely(const std::string& path, const char* data, std::size_t size);

}  // namespace safefile
