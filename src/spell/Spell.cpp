// SPDX-License-Identifier: GPL-3.0-or-later
// Spell checker entry point: the checker and its commands.
#include "spell/Spell.h"

#include "framework/CommandTable.h"
#include "spell/SpellChecker.h"

std::unique_ptr<spell::SpellChecker> spell::installSpell(framework::CommandTable& table, const Services& services) {
    auto checker = std::make_unique<SpellChecker>(services);
    checker->registerCommands(table);
    return checker;
}
