// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping only plain files: a folder, a device or a FIFO opened by a name would fail or never end.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

namespace common::regularfile {

// fd when it is open on a regular file; otherwise closes it and gives -1.
inline int keepIfRegular(int fd) {
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace common::regularfile
