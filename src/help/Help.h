// The help subsystem's entry points: the help viewer exchange, the Help menu and the About box.
#pragma once

struct AppContext;
class CommandTable;

namespace help {

// Start-up: records the help file and the viewer's title for the viewer.
void writeHelpSettings(AppContext& ctx);
// The Help menu commands; sets ctx.helpHandler.
void installHelp(AppContext& ctx, CommandTable& table);
// Shutdown: tells a running viewer that the editor has closed.
void releaseHelpViewer(AppContext& ctx);

}  // namespace help
