// SPDX-License-Identifier: GPL-3.0-or-later
// The private folder that holds recovery records, and the descriptors and file identities used with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace recovery {

// Closes the descriptor when it goes out of scope.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// $XDG_STATE_HOME/orvel/recovery, or ~/.local/state/orvel/recovery when
// XDG_STATE_HOME is unset, empty or not an absolute path. Empty when neither
// variable nor the password database gives a home folder.
std::string recoveryFolderPath(const char* xdgStateHome, const char* home);
std::string recoveryFolderPath();  // from this process's environment

// An open descriptor of the recovery folder, or why it cannot be used.
struct OpenedFolder {
    UniqueFd fd;
    std::string error;     // empty on success
    bool missing = false;  // the folder does not exist (only without `create`)
};

// Opens the folder without following a symbolic link in its place. With
// `create`, missing folders on the way are made with mode 0700. The folder must
// belong to this user; a wider mode is narrowed to 0700, because records hold
// the user's text.
OpenedFolder openRecoveryFolder(const std::string& path, bool create);

// Record files end with this; a record being written or replaced has
// ".new" after it until it is complete.
inline constexpr std::string_view recordSuffix = ".orvr";
inline constexpr std::string_view partSuffix = ".orvr.new";
// A record whose base is a file of its own has it beside it, under the
// record's name with this suffix in place of recordSuffix.
inline constexpr std::string_view baseSuffix = ".orvb";
std::string baseNameFor(const std::string& recordName);
// Records that could not be read are moved into this folder inside the
// records' folder, where nothing looks for records.
inline constexpr std::string_view damagedFolderName = "damaged";

// Enough of a file's status to tell that it was not changed, replaced or
// touched since: a file with the same identity holds the same bytes.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at path (following links), nothing when
// there is none.
std::optional<FileIdentity> identityOfFile(const std::string& path);
std::optional<FileIdentity> identityOfFile(int fd);

// "path: reason" for the current errno.
std::string systemError(const std::string& path);

}  // namespace recovery
