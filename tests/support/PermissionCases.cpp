// SPDX-License-Identifier: GPL-3.0-or-later
// Read-only files and files of another user, written by an unprivileged user.
#include "support/PermissionCases.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <iostream>
#include <set>

#include "support/ChildProcesses.h"
#include "support/TestSupport.h"

namespace testsupport {

// Runs one caller-supplied writer against a table of files that differ in owner and mode, and
// checks each outcome from outside the writer. Every case gets a folder of its own, so leftovers
// of one cannot hide in another. Owner, group and inode are recorded before the writer runs and
// compared afterwards, together with the bytes and the folder's listing.
void expectWritesFollowPermissions(const std::string& folder, const std::string& name, const std::string& old,
                                   const std::function<bool(const std::string& path)>& write,
                                   const std::function<bool(const std::string& now)>& written) {
    const struct {
        const char* name;
        bool mine;
        mode_t mode;
        bool saved;
    } cases[] = {
        {"my read-only file", true, 0444, false},
        {"another user's file I may not write", false, 0644, false},
        {"another user's file I may write", false, 0666, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(name + ", " + c.name);
        if (!c.mine && !runningAsRoot()) {
            std::cout << "[   NOTE   ] needs root to set up another user's file: " << c.name << "\n";
            continue;
        }
        // The number rises only for cases that run: without root the one folder made for a.txt is
        // a.txt-case0.
        const std::string sub = folder + name + "-case" + std::to_string(n++) + "/";
        std::filesystem::create_directory(sub);
        ::chmod(sub.c_str(), 0755);
        handOver(sub);
        const std::string path = sub + name;
        writeBytes(path, old);
        // Without this step the file stays with the account running the test, which makes it
        // another user's file.
        if (c.mine) handOver(path);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        runUnprivileged([&] { EXPECT_EQ(write(path), c.saved); });

        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        // A writer that renames a fresh copy over the file would leave a different inode number
        // here.
        EXPECT_EQ(after.st_ino, before.st_ino);
        const std::string now = readBytes(path);
        if (c.saved) {
            EXPECT_TRUE(written(now)) << now;
        } else {
            EXPECT_EQ(now, old);
        }
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(sub))
            names.insert(entry.path().filename().string());
        // The file itself must be the sole entry, after refused writes too.
        EXPECT_EQ(names, std::set<std::string>{name}) << "no temporary file may stay behind";
    }
}

}  // namespace testsupport
