// SPDX-License-Identifier: GPL-3.0-or-later
// The search commands: the dialog on the active document, and Search Again.
#include "search/Search.h"

#include <memory>

#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "search/SearchActions.h"
#include "search/SearchDialog.h"

void search::installSearch(CommandTable& table, Documents& documents, Prompter& prompter, ModalLoops& loops) {
    // Fresh at every start, kept until the program ends.
    auto state = std::make_shared<SearchState>();
    addDocumentCommand(table, documents, cmd::Search,
                       [&prompter, &loops, state](Document& d) { searchDialog(loops, prompter, *state, d); });
    addDocumentCommand(table, documents, cmd::SearchAgain,
                       [&prompter, state](Document& d) { searchAgain(d, *state, prompter); });
}
