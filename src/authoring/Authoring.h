// SPDX-License-Identifier: GPL-3.0-or-later
// HTML authoring: the commands it adds.
#pragma once

struct AppContext;
class CommandTable;

namespace authoring {
// The Tags menu commands and the case toggles.
void installAuthoring(AppContext& ctx, CommandTable& table);
}  // namespace authoring
