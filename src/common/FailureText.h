// SPDX-License-Identifier: GPL-3.0-or-later
// Why a file could not be read or written, in words for the user.
#pragma once

#include <string>

#include "common/SafeFile.h"

namespace common::failuretext {

// One sentence saying why, for the line under "Unable to save file" or
// "Unable to load file": a full disk, a folder the user may not write, a
// read-only file system, a folder that is gone or a file another program
// holds, else the system's own message. Empty when the system gave no reason.
std::string reason(const safefile::Failure& failure);

}  // namespace common::failuretext
