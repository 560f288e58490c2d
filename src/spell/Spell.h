// SPDX-License-Identifier: GPL-3.0-or-later
// The spell checker: its commands and the background dictionary load.
#pragma once

struct AppContext;
class CommandTable;

#include <memory>

namespace spell {
class SpellChecker;
// The spell checker of a running editor, with Spell Check, Spell Continue and
// Spell Suggest in the table; ctx.spell points to it while it lives.
std::unique_ptr<SpellChecker> installSpell(AppContext& ctx, CommandTable& table);
}  // namespace spell
