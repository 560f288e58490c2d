// The spell checker: its commands and the background dictionary load.
#pragma once

struct AppContext;
class CommandTable;

namespace spell {
// Spell Check, Spell Continue, Spell Suggest.
void installSpell(AppContext& ctx, CommandTable& table);
// Start-up: begins loading the configured dictionary in the background.
void startDictionaryLoad(AppContext& ctx);
}  // namespace spell
