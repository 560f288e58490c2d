// SPDX-License-Identifier: GPL-3.0-or-later
// Private folders where the program keeps further names of the user's files, which the safe writer does not count as
// the user's.
#pragma once

#include <cstdint>
#include <string>

namespace common::safefile {

// While a folder is registered, a regular file in it is one of the program's
// own names of that file (the base copy of a recovery record, linked to the
// document's file), not one the user made. Folders are counted only when they
// are folders of this user's, reached without following a link; a folder may
// be registered more than once and counts until each registration is removed.
void addOwnLinkFolder(const std::string& folder);
void removeOwnLinkFolder(const std::string& folder);

// How many names the file with this device and inode has in the registered
// folders, each name checked by its own status (a symbolic link there counts
// for nothing).
std::uint64_t ownLinkCount(std::uint64_t device, std::uint64_t inode);

}  // namespace common::safefile
