// SPDX-License-Identifier: GPL-3.0-or-later
// Edit, view, colour, font and window-arrangement commands.
#pragma once

#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"

namespace app {

class MainWindow;

// Cut, Copy, Paste, Select All, Undo and Redo on the active document.
void registerEditCommands(framework::CommandTable& table, documents::Documents& documents);
// The view toggles, colours and font: stored in `settings`, shown by the active document.
void registerViewCommands(framework::CommandTable& table, documents::Documents& documents,
                          framework::Settings& settings, framework::Prompter& prompter);
void registerWindowCommands(framework::CommandTable& table, MainWindow& window);

}  // namespace app
