// SPDX-License-Identifier: GPL-3.0-or-later
// What the FTP windows work with, handed over once at start-up.
#pragma once

#include "framework/HelpService.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"

namespace ftp {

// The parts of the running program the account and transfer windows use;
// each outlives them.
struct Services {
    // The settings file (accounts, the selected account) and the program folder.
    const framework::Settings& settings;
    framework::Prompter& prompter;
    framework::ModalLoops& loops;
    framework::HelpService& help;
    framework::DesktopOpener& opener;
};

}  // namespace ftp
