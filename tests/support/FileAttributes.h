// SPDX-License-Identifier: GPL-3.0-or-later
// Access control lists and extended attributes of files in tests, and folders whose file system takes them.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "support/TestSupport.h"

namespace testsupport {

// Runs a shell command and gives its output (with its errors); a command that
// fails fails the calling test.
std::string shellOutput(const std::string& command);

// Every extended attribute of a file (its access control list among them)
// with its value, as this process sees them.
std::map<std::string, std::string> extendedAttributesOf(const std::string& path);

// The file's access control list as getfacl writes it, user and group numbers.
std::string aclOf(const std::string& path);

// A folder (ending with "/") whose file system takes access control lists and
// user attributes: own when its file system does, else a small tmpfs mounted
// into tmpfs. Empty when neither can be had, with the reason in why.
std::string folderTakingAttributes(const std::string& own, std::unique_ptr<SmallFileSystem>& tmpfs, std::string& why);

}  // namespace testsupport
