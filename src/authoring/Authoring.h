// SPDX-License-Identifier: GPL-3.0-or-later
// HTML authoring: the commands it adds.
#pragma once

#include "framework/CommandTable.h"

namespace authoring {
struct Services;
// The Tags menu commands and the case toggles.
void installAuthoring(framework::CommandTable& table, const Services& services);
}  // namespace authoring
