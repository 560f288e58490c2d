// SPDX-License-Identifier: GPL-3.0-or-later
// The help subsystem's entry points: the help viewer exchange, the Help menu and the About box.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/CommandTable.h"
#include "framework/HelpService.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "help/HelpTopics.h"

namespace help {

class HelpLauncher;

// Start-up: records the help file and the viewer's title for the viewer.
void writeHelpSettings(const framework::Settings& settings);
// The editor's launcher of the help viewer, for the program's folder.
std::unique_ptr<HelpLauncher> makeLauncher(const framework::Settings& settings, framework::Prompter& prompter);
// The Help menu commands (shown by `help`) and About.
void registerHelpCommands(framework::CommandTable& table, framework::HelpService& help, framework::ModalLoops& loops,
                          const framework::Settings& settings, framework::DesktopOpener& opener);
// Shutdown: tells a running viewer that the editor has closed (through
// `launcher`, or one made for the purpose).
void releaseHelpViewer(const framework::Settings& settings, framework::Prompter& prompter, HelpLauncher* launcher);

// The address behind the About box's link: the build's maker address when it
// has one, otherwise the file address of the help file's contact section in
// the program folder, which opens without a network.
std::string aboutAddress(const std::string& programFolder, const std::string& configured);

// A Help-button callback for message boxes (Prompter::message's onHelp): it
// shows the topic and leaves the box open.
std::function<void()> helpButton(framework::HelpService& help, std::string topic);

}  // namespace help
