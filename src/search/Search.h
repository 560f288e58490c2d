// SPDX-License-Identifier: GPL-3.0-or-later
// Search and replace: the commands it adds.
#pragma once

#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"

namespace search {
// Search (F2) and Search Again (F3), on the active document.
void installSearch(framework::CommandTable& table, documents::Documents& documents, framework::Prompter& prompter,
                   framework::ModalLoops& loops);
}  // namespace search
