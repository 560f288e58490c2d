// Edit, view, colour, font and window-arrangement commands.
#pragma once

struct AppContext;
class CommandTable;

void registerEditCommands(CommandTable& table, AppContext& ctx);
void registerViewCommands(CommandTable& table, AppContext& ctx);
void registerWindowCommands(CommandTable& table, AppContext& ctx);
