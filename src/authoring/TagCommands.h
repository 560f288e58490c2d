// SPDX-License-Identifier: GPL-3.0-or-later
// The Tags menu commands that insert or wrap fixed tags, headings, fonts and colours.
#pragma once

#include <memory>

#include "framework/CommandTable.h"

namespace authoring {

struct Services;

// What the authoring commands keep for the whole run.
struct AuthoringState {
    // The level of the last H1 to H6 command; 0 until the first.
    int defaultHeadingLevel = 0;
};

void registerTagCommands(framework::CommandTable& table, const Services& services,
                         const std::shared_ptr<AuthoringState>& state);

}  // namespace authoring
