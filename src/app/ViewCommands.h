// SPDX-License-Identifier: GPL-3.0-or-later
// Edit, view, colour, font and window-arrangement commands.
#pragma once

struct AppContext;
class CommandTable;
class MainWindow;

void registerEditCommands(CommandTable& table);
void registerViewCommands(CommandTable& table, AppContext& ctx);
void registerWindowCommands(CommandTable& table, MainWindow& window);
