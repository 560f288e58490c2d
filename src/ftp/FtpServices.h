// SPDX-License-Identifier: GPL-3.0-or-later
// What the FTP windows work with, handed over once at start-up.
#pragma once

class DesktopOpener;
class HelpService;
class ModalLoops;
class Prompter;
struct Settings;

namespace ftp {

// The parts of the running program the account and transfer windows use;
// each outlives them.
struct Services {
    // The settings file (accounts, the selected account) and the program folder.
    const Settings& settings;
    Prompter& prompter;
    ModalLoops& loops;
    HelpService& help;
    DesktopOpener& opener;
};

}  // namespace ftp
