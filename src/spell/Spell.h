// SPDX-License-Identifier: GPL-3.0-or-later
// The spell checker: its commands and the background dictionary load.
#pragma once

#include <memory>

#include "framework/CommandTable.h"

namespace spell {
class SpellChecker;
struct Services;
// The spell checker of a running editor, with Spell Check, Spell Continue and
// Spell Suggest in the table.
std::unique_ptr<SpellChecker> installSpell(framework::CommandTable& table, const Services& services);
}  // namespace spell
