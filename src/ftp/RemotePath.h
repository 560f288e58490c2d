// SPDX-License-Identifier: GPL-3.0-or-later
// Remote folders as lists of names, the texts the transfer window shows for them,
// and the checks that keep server-chosen names from changing what a path means.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ftp {

// An absolute remote folder: the names from the server's root down. A name may
// hold a backslash or a blank; it is sent to the server as it stands.
using RemoteFolder = std::vector<std::string>;

// The server's form of a folder path ("/public_html/images", "/" for the root)
// split into names; empty parts and "." are dropped.
RemoteFolder splitServerPath(std::string_view path);

// "/a/b" for {"a", "b"}, "/" for the root: the text the window shows for a folder.
std::string folderText(const RemoteFolder& folder);
// A folder item's location as the window shows it: "/a/b/name", "/name" at the root.
std::string locationText(const RemoteFolder& folder, std::string_view name);

RemoteFolder childFolder(const RemoteFolder& folder, const std::string& name);

// Whether path is base or lies below it.
bool isWithin(const RemoteFolder& path, const RemoteFolder& base);

// The folder a link in `folder` points to, from the target its listing gives
// ("site", "../site", "/home/me/site"); nothing for an empty target, one that
// climbs above the root, or a step that is not a name.
std::optional<RemoteFolder> resolveLinkTarget(const RemoteFolder& folder, std::string_view target);

// A name that can be used as one path step on the server: not empty, not "." or
// "..", no "/" and no NUL, CR or LF (which would end an FTP command).
bool isAddressableRemoteName(std::string_view name);

// A name that may become a file name in a local folder: addressable, at most
// 255 bytes, and without a backslash or any other control character.
bool isSafeLocalName(std::string_view name);

// The name an upload takes until it is complete: ".orvel-" + 12 hexadecimal
// digits + ".part", and whether a name is of that form.
std::string partialUploadName(std::uint64_t random);
bool isPartialUploadName(std::string_view name);

// The last n bytes of a text (the whole text when shorter), for the path label.
std::string lastCharacters(std::string_view text, std::size_t n);

// Percent-encodes one path step for an address (keeps RFC 3986 unreserved bytes).
std::string escapePathStep(std::string_view step);

// The web address at which a remote file is seen: the public address followed
// by the file's path below the start folder, each step percent-encoded. A file
// outside the start folder keeps its whole path from the root.
std::string publicAddress(std::string_view access, const RemoteFolder& startFolder, const RemoteFolder& folder,
                          std::string_view name);

}  // namespace ftp
