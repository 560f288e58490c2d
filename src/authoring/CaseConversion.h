// SPDX-License-Identifier: GPL-3.0-or-later
// The "LCase Tags" and "LCase Files" options: switching them, and converting documents.
#pragma once

struct AppContext;
class CommandTable;

namespace authoring {

// Lowers the tag text (file names) of the document in window `activeChild`;
// with `ask`, the user chooses between all documents, this one, or none.
void lowerCaseTagsInDocument(AppContext& ctx, int activeChild, bool ask);
void lowerCaseFileNamesInDocument(AppContext& ctx, int activeChild, bool ask);

// Commands 35 and 36.
void registerCaseToggles(AppContext& ctx, CommandTable& table);

}  // namespace authoring
