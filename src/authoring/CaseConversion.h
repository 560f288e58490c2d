// SPDX-License-Identifier: GPL-3.0-or-later
// The "LCase Tags" and "LCase Files" options: switching them, and converting documents.
#pragma once

#include "framework/CommandTable.h"

namespace authoring {

struct Services;

// Lowers the tag text (file names) of the document in window `activeChild`;
// with `ask`, the user chooses between all documents, this one, or none.
void lowerCaseTagsInDocument(const Services& services, int activeChild, bool ask);
void lowerCaseFileNamesInDocument(const Services& services, int activeChild, bool ask);

// Commands 35 and 36.
void registerCaseToggles(framework::CommandTable& table, const Services& services);

}  // namespace authoring
