// Command dispatch with the one "is there an active editor?" guard.
#include "app/CommandTable.h"

#include "app/AppContext.h"
#include "documents/DocumentManager.h"

void CommandTable::add(int id, Needs needs, Handler handler) {
    if (id < 0 || id >= cmd::Count) return;
    entries_[static_cast<std::size_t>(id)] = Entry{needs, std::move(handler)};
}

bool CommandTable::has(int id) const {
    return id >= 0 && id < cmd::Count && static_cast<bool>(entries_[static_cast<std::size_t>(id)].handler);
}

void CommandTable::dispatch(int id) {
    if (ctx_.commandBlockers > 0 || !has(id)) return;
    const Entry& e = entries_[static_cast<std::size_t>(id)];
    const int active = ctx_.documentManager ? ctx_.documentManager->activeChild() : -1;
    if (e.needs == Needs::Editor && !(ctx_.documentManager && ctx_.documentManager->activeEditor())) return;
    // Copy: a handler may replace its own table entry.
    const Handler h = e.handler;
    h(active);
}
