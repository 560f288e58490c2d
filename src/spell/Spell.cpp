// Spell checker entry points: installing the checker in the main window and starting the background load.
#include "spell/Spell.h"

#include "app/AppContext.h"
#include "app/MainWindow.h"
#include "spell/SpellChecker.h"

void spell::installSpell(AppContext& ctx, CommandTable& table) {
    // The main window owns the checker, so the store lives as long as the program's window.
    auto* checker = new SpellChecker(ctx, ctx.mainWindow);
    checker->registerCommands(table);
}

void spell::startDictionaryLoad(AppContext& ctx) {
    if (SpellChecker* checker = checkerOf(ctx)) checker->startDictionaryLoad();
}
