// SPDX-License-Identifier: GPL-3.0-or-later
// Command dispatch with the one "is there an active editor?" guard.
#include "framework/CommandTable.h"

#include "framework/ModalLoops.h"

namespace framework {

// Finds a command's entry by id and runs its handler or keeps its check mark. Adding, querying,
// dispatching and checking all go through entry, so an id that is no command ends quietly as
// nothing done or false.
CommandTable::Entry* CommandTable::entry(int id) {
    return const_cast<Entry*>(static_cast<const CommandTable*>(this)->entry(id));
}

const CommandTable::Entry* CommandTable::entry(int id) const {
    if (!cmd::isCommand(id)) return nullptr;
    // Ids below cmd::Count index entries_ directly; added ones are shifted, so cmd::AddedFirst
    // itself lands in added_[0].
    if (id < cmd::Count) return &entries_[static_cast<std::size_t>(id)];
    return &added_[static_cast<std::size_t>(id - cmd::AddedFirst)];
}

void CommandTable::add(int id, Needs needs, Handler handler) {
    Entry* e = entry(id);
    if (!e) return;
    e->needs = needs;
    e->handler = std::move(handler);
}

bool CommandTable::has(int id) const {
    const Entry* e = entry(id);
    return e && static_cast<bool>(e->handler);
}

void CommandTable::dispatch(int id) {
    if (loops_.running() || !has(id)) return;
    const Entry& e = *entry(id);
    if (e.needs == Needs::Editor && !activeIsDocument()) return;
    // Copy: a handler may replace its own table entry.
    const Handler h = e.handler;
    h(activeChild());
}

void CommandTable::setChecked(int id, bool on) {
    Entry* e = entry(id);
    // An unchanged state emits nothing, which ends the round when a slot sets the same state
    // again.
    if (!e || e->checked == on) return;
    e->checked = on;
    emit checkedChanged(id, on);
}

bool CommandTable::isChecked(int id) const {
    const Entry* e = entry(id);
    return e && e->checked;
}

}  // namespace framework
