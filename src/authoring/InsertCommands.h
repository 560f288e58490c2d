// SPDX-License-Identifier: GPL-3.0-or-later
// The image, bullet list, media and table commands.
#pragma once

#include <memory>

struct AppContext;
class CommandTable;

namespace authoring {

struct BulletSettings;

// Commands 46 (Image), 47 (Bullet List), 38 (Music or Movie) and 44 (Insert Table).
void registerInsertCommands(AppContext& ctx, CommandTable& table, const std::shared_ptr<BulletSettings>& bullets);

}  // namespace authoring
