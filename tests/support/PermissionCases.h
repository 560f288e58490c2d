// SPDX-License-Identifier: GPL-3.0-or-later
// The permission cases every writer of a user's file must pass, run as an unprivileged user.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

// Runs write(path) as the unprivileged account on a file holding old, once
// for each case: a read-only file of the user's and another user's file this
// user may not write (refused: write gives false, the file keeps its bytes),
// and another user's file this user may write (written: write gives true and
// written(bytes now in the file) holds). In every case the file keeps its
// owner and stays the same file. The files are made in folder (ending with
// "/"), which must be reachable by that account; the cases with another
// user's file need root and are left out (with a note) without it.
void expectWritesFollowPermissions(const std::string& folder, const std::string& name, const std::string& old,
                                   const std::function<bool(const std::string& path)>& write,
                                   const std::function<bool(const std::string& now)>& written);

}  // namespace testsupport
