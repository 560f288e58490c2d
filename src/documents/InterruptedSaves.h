// SPDX-License-Identifier: GPL-3.0-or-later
// Telling the user at start of copies that cut-off saves left of their files' old bytes.
#pragma once

#include "framework/Prompter.h"

namespace documents {

// One message, once, when saves were cut off (the program was killed while it
// wrote a file in place): so the user can put the old page back. Nothing
// otherwise.
void tellOfInterruptedSaves(framework::Prompter& prompter);

}  // namespace documents
