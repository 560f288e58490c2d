// SPDX-License-Identifier: GPL-3.0-or-later
// Tests for the sentence that says why a file could not be read or written.
#include "common/FailureText.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace common {

// Checks that a system error number, together with whether it arose in the folder or on the file,
// becomes one sentence for the user. Errors with a wording of their own are listed, and others
// fall back to the system's message with a full stop added.
TEST(FailureText, EachSystemErrorGetsItsSentence) {
    const struct {
        const char* name;
        int error;
        // The same error reads differently by place: EACCES is about writing to the folder when
        // this is true, and is "Permission denied." when it is false.
        bool inFolder;
        const char* text;
    } rows[] = {
        {"no reason given", 0, false, ""},
        {"full disk", ENOSPC, false, "The disk is full."},
        {"read-only file system", EROFS, true, "The file system is read-only."},
        {"folder that takes no file", EACCES, true, "You may not write to this folder."},
        {"folder that forbids it", EPERM, true, "You may not write to this folder."},
        {"file that may not be opened", EACCES, false, "Permission denied."},
        {"folder gone", ENOENT, true, "The folder no longer exists."},
        {"a file where a folder should be", ENOTDIR, true, "The folder no longer exists."},
        {"file gone from a folder that is there", ENOENT, false, "No such file or directory."},
        {"lease of another program", EWOULDBLOCK, false, "The file is in use by another program."},
        {"a running program", ETXTBSY, false, "The file is in use by another program."},
        {"busy", EBUSY, false, "The file is in use by another program."},
        {"any other: the system's own message", EIO, false, "Input/output error."},
        {"a folder named as the file", EISDIR, false, "Is a directory."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Error 0 gives an empty text, so a caller can add the reason without showing a made-up
        // one.
        EXPECT_EQ(failuretext::reason({r.error, r.inFolder}), r.text);
    }
}

}  // namespace common
