// SPDX-License-Identifier: GPL-3.0-or-later
// The user's sentence for a system error met while reading or writing a file.
#include "common/FailureText.h"

#include <cerrno>
#include <cstring>

namespace common::failuretext {

std::string reason(const safefile::Failure& failure) {
    switch (failure.error) {
    case 0:
        return {};
    case ENOSPC:
        return "The disk is full.";
    case EROFS:
        return "The file system is read-only.";
    // A lease another program holds on the file (an open is refused at once
    // rather than waiting for it), a running program's file, a busy device.
    case EWOULDBLOCK:
    case ETXTBSY:
    case EBUSY:
        return "The file is in use by another program.";
    case EACCES:
    case EPERM:
        if (failure.inFolder) return "You may not write to this folder.";
        break;
    case ENOENT:
    case ENOTDIR:
        if (failure.inFolder) return "The folder no longer exists.";
        break;
    default:
        break;
    }
    // strerror_r in its GNU form: the text may be a static one rather than buf.
    char buf[256] = {};
    std::string text = ::strerror_r(failure.error, buf, sizeof buf);
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

}  // namespace common::failuretext
