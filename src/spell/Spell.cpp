// Spell checker entry points.
#include "spell/Spell.h"

void spell::installSpell(AppContext&, CommandTable&) {}
void spell::startDictionaryLoad(AppContext&) {}
