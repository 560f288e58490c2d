// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-exact file reading and writes that never destroy the old file when they fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace common::safefile {

// Why a read or a write failed: the system's error number (0 when the system
// gave none: a path refused by the rules here, a file that is neither a plain
// file nor a folder), and whether it struck the folder the file is in (no file
// could be added to it, or it is not there) rather than the file itself.
struct Failure {
    int error = 0;
    bool inFolder = false;
};

// Size of the regular file at path; nothing when it does not exist, is not a
// regular file (a folder, a device) or cannot be queried.
std::optional<std::uint64_t> regularFileSize(const std::string& path);

// Opens a regular file for reading: its descriptor, which the caller closes,
// and its size. -1 when it cannot be opened or is not a plain file; failure
// (if given) tells why.
int openForReading(const std::string& path, std::uint64_t& size, Failure* failure = nullptr);

// Reads a whole regular file into out. False when it cannot be opened for
// reading or is not a regular file; out is then empty.
bool readWholeFile(const std::string& path, std::string& out);

// Reads a regular file in chunks of at most chunkSize bytes, handing each to
// sink in order; the size (known before the first chunk) goes to onSize first.
// False when the file cannot be opened or read.
bool readFileInChunks(const std::string& path, const std::function<void(std::uint64_t size)>& onSize,
                      const std::function<void(const char* data, std::size_t size)>& sink,
                      std::size_t chunkSize = std::size_t{1} << 20);

// The same, where onSize and sink answer whether to go on: reading stops as
// soon as one says no (true is returned then; the caller knows why it stopped).
// When it fails, failure (if given) tells why.
bool readFileInChunksWhile(const std::string& path, const std::function<bool(std::uint64_t size)>& onSize,
                           const std::function<bool(const char* data, std::size_t size)>& sink,
                           Failure* failure = nullptr, std::size_t chunkSize = std::size_t{1} << 20);

// What a symbolic link at the written name means.
enum class Links {
    // The link is the user's: its target is written and the link stays.
    Follow,
    // The name is one the program picks itself (a scratch file): a link there
    // is replaced by a regular file, and nothing the link points to, nor any
    // other name of the file, is ever written.
    Replace,
};

// Writes exactly size bytes to path so that a failure or a killed process
// leaves the old file as it was.
// - Refused (false, nothing changed) exactly where opening the file for
//   writing would be refused for this user: its mode, its owner, a read-only
//   file system.
// - Usually the bytes go to a temporary file in the same folder (unnamed while
//   it is written where the file system allows), are flushed to disk, get the
//   old file's permissions, owner and group, access control list and extended
//   attributes, and are renamed over the old file. A new file never keeps an
//   access control list the folder would hand it that the old file did not
//   have, so no one gains access through the save.
// - The file is written in place instead, keeping its identity, when it has
//   more than one hard link (with Links::Follow; names in the program's own
//   folders, common/OwnLinks.h, do not count), when its owner or group, its
//   access control list or one of the extended attributes this user can see
//   could not be given to a new file (a file of another user that this one may
//   write, an attribute only a privileged user may set), or when no file can
//   be added to its folder. Attributes about the bytes themselves (file
//   capabilities, which the system drops from a file whose bytes change, and
//   integrity hashes) are never carried over. The new length is
//   reserved first, and a whole copy of the old bytes is kept in the user's
//   cache folder until the new bytes are on disk; a failed write puts the old
//   bytes back.
// - Temporary files that killed saves left in the folder are removed.
// When it fails, failure (if given) tells why.
bool writeFileSafely(const std::string& path, const char* data, std::size_t size, Links links = Links::Follow,
                     Failure* failure = nullptr);

// Bytes to write: the file is the pieces one after another.
struct Piece {
    const char* data = nullptr;
    std::size_t size = 0;
};

// Told between blocks how many bytes have been written; false stops the save,
// which then fails with ECANCELED and leaves the old file as any failed save does.
using WriteProgress = std::function<bool(std::uint64_t written)>;

// The same, the file's bytes given in pieces (written as they lie, never joined).
bool writeFileSafely(const std::string& path, const std::vector<Piece>& pieces, Links links = Links::Follow,
                     Failure* failure = nullptr, const WriteProgress& progress = {});

// A copy of a file's old bytes that an in-place save kept and did not remove
// because the save never finished (the program was killed, or the old bytes
// could not be put back).
struct InterruptedSave {
    std::string file;  // the file that was being saved
    std::string copy;  // the copy of its old bytes
};

// The copies left by interrupted saves, each given once: it is then marked as
// told and stays for the user. A copy whose file still holds exactly its bytes
// is removed without being given; so are side files whose copy is missing.
// Saves running in other processes are left alone.
std::vector<InterruptedSave> takeInterruptedSaves();

}  // namespace common::safefile
