// SPDX-License-Identifier: GPL-3.0-or-later
// The search commands: the dialog on the active editor, and Search Again.
#include "editor/Search.h"

#include <memory>

#include "editor/SearchActions.h"
#include "editor/SearchDialog.h"
#include "framework/AppContext.h"
#include "framework/CommandTable.h"

void search::installSearch(AppContext& ctx, CommandTable& table) {
    // Fresh at every start, kept until the program ends.
    auto state = std::make_shared<SearchState>();
    table.add(cmd::Search, Needs::Editor, [&ctx, &table, state](int) {
        if (EditorControl* ed = table.activeEditor()) searchDialog(ctx, *state, *ed);
    });
    table.add(cmd::SearchAgain, Needs::Editor, [&ctx, &table, state](int) {
        if (EditorControl* ed = table.activeEditor()) searchAgain(*ed, *state, *ctx.prompter);
    });
}
