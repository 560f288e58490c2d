// The help subsystem's entry points: the help viewer exchange, the Help menu and the About box.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "help/HelpTopics.h"

struct AppContext;
class CommandTable;

namespace help {

class HelpLauncher;

// Start-up: records the help file and the viewer's title for the viewer.
void writeHelpSettings(AppContext& ctx);
// The editor's launcher of the help viewer, for the program's folder.
std::unique_ptr<HelpLauncher> makeLauncher(const AppContext& ctx);
// The Help menu commands and About.
void registerHelpCommands(AppContext& ctx, CommandTable& table);
// Shutdown: tells a running viewer that the editor has closed.
void releaseHelpViewer(const AppContext& ctx, HelpLauncher* launcher);

// A Help-button callback for message boxes (Prompter::message's onHelp): it
// shows the topic and leaves the box open.
std::function<void()> helpButton(const AppContext& ctx, std::string topic);

}  // namespace help
