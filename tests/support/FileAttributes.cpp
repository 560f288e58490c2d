// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and setting access control lists and extended attributes for tests.
#include "support/FileAttributes.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <sys/xattr.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace testsupport {

// Reads access control lists and extended attributes through shell tools and system calls, and
// finds a folder that can hold them. Failed commands and reads are recorded as test failures while
// the functions still return what they have. The folder search instead reports through its result
// and why, so the caller can decide what a refusal means.
std::string shellOutput(const std::string& command) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << ":\n" << out;
    return out;
}

std::map<std::string, std::string> extendedAttributesOf(const std::string& path) {
    std::map<std::string, std::string> found;
    std::string names(65536, '\0');
    const ssize_t n = ::llistxattr(path.c_str(), names.data(), names.size());
    EXPECT_GE(n, 0) << path;
    // The list is names each ended by a NUL: after "user.a" (6 bytes) at 0, the next name starts
    // at 7. A failed call gives -1 and skips the loop.
    for (std::size_t at = 0; n > 0 && at < static_cast<std::size_t>(n); at += std::strlen(names.c_str() + at) + 1) {
        const char* name = names.c_str() + at;
        std::string value(65536, '\0');
        const ssize_t size = ::lgetxattr(path.c_str(), name, value.data(), value.size());
        EXPECT_GE(size, 0) << path << " " << name;
        // A failed read gives -1, which cast to size_t would ask for a huge string; it becomes an
        // empty value.
        value.resize(static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
        found[name] = value;
    }
    return found;
}

std::string aclOf(const std::string& path) { return shellOutput("getfacl --omit-header --numeric '" + path + "'"); }

std::string folderTakingAttributes(const std::string& own, std::unique_ptr<SmallFileSystem>& tmpfs, std::string& why) {
    const auto takes = [](const std::string& folder) {
        const std::string probe = folder + "attribute-probe";
        std::ofstream(probe) << "x";
        const bool user = ::setxattr(probe.c_str(), "user.orvel-probe", "1", 1, 0) == 0;
        const bool acl = std::system(("setfacl -m u:0:r '" + probe + "' 2>/dev/null").c_str()) == 0;
        std::remove(probe.c_str());
        return user && acl;
    };
    if (takes(own)) return own;
    tmpfs = std::make_unique<SmallFileSystem>(4 * 1024 * 1024);
    // The mount belongs to the caller's tmpfs pointer, so the returned path is of use only while
    // that is kept.
    if (tmpfs->mounted() && takes(tmpfs->path())) return tmpfs->path();
    why = "neither the test folder nor a tmpfs takes access control lists and user attributes";
    if (!tmpfs->mounted()) why += ": " + tmpfs->why();
    return {};
}

}  // namespace testsupport
