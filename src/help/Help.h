// The help subsystem's entry points: the help viewer exchange, the Help menu and the About box.
#pragma once

#include <functional>
#include <string>

#include "help/HelpTopics.h"

struct AppContext;
class CommandTable;

namespace help {

class HelpLauncher;

// Start-up: records the help file and the viewer's title for the viewer.
void writeHelpSettings(AppContext& ctx);
// The Help menu commands; sets ctx.helpHandler to the launcher unless a handler
// was plugged in before.
void installHelp(AppContext& ctx, CommandTable& table);
// Shutdown: tells a running viewer that the editor has closed.
void releaseHelpViewer(AppContext& ctx);

// The launcher behind ctx.helpHandler; nullptr before installHelp or when
// another handler was plugged in.
HelpLauncher* launcherOf(const AppContext& ctx);

// Help-button callbacks for message boxes (Prompter::message's onHelp): each
// shows its topic and leaves the box open.
std::function<void()> helpButton(const AppContext& ctx, std::string topic);
std::function<void()> tagMenuHelp(const AppContext& ctx);
std::function<void()> dictionaryHelp(const AppContext& ctx);

}  // namespace help
