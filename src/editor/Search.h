// SPDX-License-Identifier: GPL-3.0-or-later
// Search and replace: the commands it adds.
#pragma once

struct AppContext;
class CommandTable;

namespace search {
// Search (F2) and Search Again (F3).
void installSearch(AppContext& ctx, CommandTable& table);
}  // namespace search
