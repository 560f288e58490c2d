// HTML authoring and style blocks: the commands they add.
#pragma once

struct AppContext;
class CommandTable;

namespace authoring {
// The Tags menu commands, the case toggles and Blank Page.
void installAuthoring(AppContext& ctx, CommandTable& table);
}  // namespace authoring
