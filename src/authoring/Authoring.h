// SPDX-License-Identifier: GPL-3.0-or-later
// HTML authoring: the commands it adds.
#pragma once

class CommandTable;

namespace authoring {
struct Services;
// The Tags menu commands and the case toggles.
void installAuthoring(CommandTable& table, const Services& services);
}  // namespace authoring
