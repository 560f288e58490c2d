// SPDX-License-Identifier: GPL-3.0-or-later
// What the authoring commands and their dialogs work with, handed over once at start-up.
#pragma once

class ChildWindows;
class Documents;
class HelpService;
class ModalLoops;
class Prompter;
struct Settings;

namespace authoring {

// The parts of the running program the authoring commands (and the style and
// frame commands built on them) use; each outlives the commands.
struct Services {
    Documents& documents;
    Prompter& prompter;
    // The case options, the editor font, the folders.
    Settings& settings;
    ModalLoops& loops;
    HelpService& help;
    // The windows that show the documents (a dialog gives the focus back to its
    // page's, previews count as windows); none for documents without windows.
    ChildWindows* windows = nullptr;
};

}  // namespace authoring
