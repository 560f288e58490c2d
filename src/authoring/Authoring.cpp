// SPDX-License-Identifier: GPL-3.0-or-later
// Authoring entry point: the Tags menu commands and the case toggles.
#include "authoring/Authoring.h"

#include <memory>

#include "authoring/BulletDialog.h"
#include "authoring/CaseConversion.h"
#include "authoring/InsertCommands.h"
#include "authoring/LinkCommands.h"
#include "authoring/PageNames.h"
#include "authoring/TagCommands.h"

// Fills the command table through four registration functions. Three of them also get a newly made
// state object through a shared pointer, which is not kept here; the case toggles work from the
// table and services alone.
void authoring::installAuthoring(framework::CommandTable& table, const Services& services) {
    registerTagCommands(table, services, std::make_shared<AuthoringState>());
    registerCaseToggles(table, services);
    registerLinkCommands(table, services, std::make_shared<PageNames>());
    registerInsertCommands(table, services, std::make_shared<BulletSettings>());
}
