// SPDX-License-Identifier: GPL-3.0-or-later
// Edit, view, colour, font and window-arrangement commands.
#pragma once

class CommandTable;
class Documents;
class MainWindow;
class Prompter;
struct Settings;

// Cut, Copy, Paste, Select All, Undo and Redo on the active document.
void registerEditCommands(CommandTable& table, Documents& documents);
// The view toggles, colours and font: stored in `settings`, shown by the active document.
void registerViewCommands(CommandTable& table, Documents& documents, Settings& settings, Prompter& prompter);
void registerWindowCommands(CommandTable& table, MainWindow& window);
