// SPDX-License-Identifier: GPL-3.0-or-later
// The image, bullet list, media and table commands.
#pragma once

#include <memory>

#include "framework/CommandTable.h"

namespace authoring {

struct BulletSettings;
struct Services;

// Commands 46 (Image), 47 (Bullet List), 38 (Music or Movie) and 44 (Insert Table).
void registerInsertCommands(framework::CommandTable& table, const Services& services,
                            const std::shared_ptr<BulletSettings>& bullets);

}  // namespace authoring
