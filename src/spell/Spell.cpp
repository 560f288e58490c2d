// SPDX-License-Identifier: GPL-3.0-or-later
// Spell checker entry point: the checker and its commands.
#include "spell/Spell.h"

#include "framework/AppContext.h"
#include "framework/CommandTable.h"
#include "spell/SpellChecker.h"

std::unique_ptr<spell::SpellChecker> spell::installSpell(AppContext& ctx, CommandTable& table) {
    auto checker = std::make_unique<SpellChecker>(ctx);
    checker->registerCommands(table);
    ctx.spell = checker.get();
    return checker;
}
