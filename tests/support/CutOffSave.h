// SPDX-License-Identifier: GPL-3.0-or-later
// A save written in place that stops in the middle of its write, in a child process.
#pragma once

#include <sys/resource.h>
#include <cstddef>
#include <memory>
#include <string>

#include "support/ChildProcesses.h"

namespace testsupport {

// What a stuck save's child writes once it is stuck.
inline constexpr const char* saveStuckMark = "stuck in the write";

// Starts a child that saves size bytes over file through the safe writer,
// limited to files of limitBytes: the write stops there, after the copy of
// the old bytes was made when the file is written in place (give it a second
// hard link) and that copy is smaller than the limit. The limit's signal
// kills the child, as a kill in the middle of the write would; with stuck the
// child instead writes saveStuckMark and waits inside the save until killed.
std::unique_ptr<ChildProcess> startSaveCutOffMidWrite(const std::string& file, std::size_t size, rlim_t limitBytes,
                                                      bool stuck);

}  // namespace testsupport
