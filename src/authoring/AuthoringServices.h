// SPDX-License-Identifier: GPL-3.0-or-later
// What the authoring commands and their dialogs work with, handed over once at start-up.
#pragma once

#include "documents/Documents.h"
#include "framework/HelpService.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "windows/ChildWindows.h"

namespace authoring {

// The parts of the running program the authoring commands (and the style and
// frame commands built on them) use; each outlives the commands.
struct Services {
    documents::Documents& documents;
    framework::Prompter& prompter;
    // The case options, the editor font, the folders.
    framework::Settings& settings;
    framework::ModalLoops& loops;
    framework::HelpService& help;
    // The windows that show the documents (a dialog gives the focus back to its
    // page's, previews count as windows); none for documents without windows.
    windows::ChildWindows* windows = nullptr;
};

}  // namespace authoring
