// Authoring entry point: the Tags menu commands and the case toggles.
#include "authoring/Authoring.h"

#include <memory>

#include "authoring/CaseConversion.h"
#include "authoring/TagCommands.h"

void authoring::installAuthoring(AppContext& ctx, CommandTable& table) {
    registerTagCommands(ctx, table, std::make_shared<AuthoringState>());
    registerCaseToggles(ctx, table);
}
