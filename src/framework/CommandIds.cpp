// SPDX-License-Identifier: GPL-3.0-or-later
// Compile-time checks on the command numbering that menus and handlers rely on.
#include "framework/CommandIds.h"

namespace framework {

static_assert(cmd::recentCommandOf(1) == cmd::RecentFirst);
static_assert(cmd::recentCommandOf(10) == cmd::RecentLast);
static_assert(cmd::H6 - cmd::H1 == 5);
static_assert(!cmd::isCommand(cmd::Count) && cmd::isCommand(cmd::CheckSite) && cmd::isCommand(cmd::LivePreview));

}  // namespace framework
