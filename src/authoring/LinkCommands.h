// SPDX-License-Identifier: GPL-3.0-or-later
// The links and targets commands: the names per document, the dialog, Jump to Target and the help texts.
#pragma once

#include <memory>

#include "framework/CommandTable.h"

namespace authoring {

struct PageNames;
struct Services;

// Fills a document's names after every load and drops them when it closes; commands 45 (Page Link), 29 (Jump to
// Target), 39, 40 and 41 (Help Page, Help Section, Help Contents).
void registerLinkCommands(framework::CommandTable& table, const Services& services,
                          const std::shared_ptr<PageNames>& names);

}  // namespace authoring
