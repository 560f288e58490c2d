// SPDX-License-Identifier: GPL-3.0-or-later
// Search and replace: the commands it adds.
#pragma once

class CommandTable;
class Documents;
class ModalLoops;
class Prompter;

namespace search {
// Search (F2) and Search Again (F3), on the active document.
void installSearch(CommandTable& table, Documents& documents, Prompter& prompter, ModalLoops& loops);
}  // namespace search
