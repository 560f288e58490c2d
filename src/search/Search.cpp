// SPDX-License-Identifier: GPL-3.0-or-later
// The search commands: the dialog on the active document, and Search Again.
#include "search/Search.h"

#include <memory>

#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "search/SearchActions.h"
#include "search/SearchDialog.h"

void search::installSearch(framework::CommandTable& table, documents::Documents& documents,
                           framework::Prompter& prompter, framework::ModalLoops& loops) {
    // Fresh at every start, kept until the program ends.
    auto state = std::make_shared<SearchState>();
    documents::addDocumentCommand(
        table, documents, framework::cmd::Search,
        [&prompter, &loops, state](documents::Document& d) { searchDialog(loops, prompter, *state, d); });
    documents::addDocumentCommand(table, documents, framework::cmd::SearchAgain,
                                  [&prompter, state](documents::Document& d) { searchAgain(d, *state, prompter); });
}
