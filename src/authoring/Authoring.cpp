// Authoring entry point: the Tags menu commands, the case toggles and Blank Page.
#include "authoring/Authoring.h"

#include <memory>

#include "authoring/CaseConversion.h"
#include "authoring/TagCommands.h"
#include "styles/StyleCommands.h"

void authoring::installAuthoring(AppContext& ctx, CommandTable& table) {
    registerTagCommands(ctx, table, std::make_shared<AuthoringState>());
    registerCaseToggles(ctx, table);
    styles::registerStyleCommands(ctx, table);
}
