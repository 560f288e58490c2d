// SPDX-License-Identifier: GPL-3.0-or-later
// Command dispatch with the one "is there an active editor?" guard.
#include "framework/CommandTable.h"

#include "framework/ModalLoops.h"

namespace framework {

namespace {
bool valid(int id) { return id >= 0 && id < cmd::Count; }
}  // namespace

void CommandTable::add(int id, Needs needs, Handler handler) {
    if (!valid(id)) return;
    Entry& e = entries_[static_cast<std::size_t>(id)];
    e.needs = needs;
    e.handler = std::move(handler);
}

bool CommandTable::has(int id) const {
    return valid(id) && static_cast<bool>(entries_[static_cast<std::size_t>(id)].handler);
}

void CommandTable::dispatch(int id) {
    if (loops_.running() || !has(id)) return;
    const Entry& e = entries_[static_cast<std::size_t>(id)];
    if (e.needs == Needs::Editor && !activeIsDocument()) return;
    // Copy: a handler may replace its own table entry.
    const Handler h = e.handler;
    h(activeChild());
}

void CommandTable::setChecked(int id, bool on) {
    if (!valid(id)) return;
    Entry& e = entries_[static_cast<std::size_t>(id)];
    if (e.checked == on) return;
    e.checked = on;
    emit checkedChanged(id, on);
}

bool CommandTable::isChecked(int id) const { return valid(id) && entries_[static_cast<std::size_t>(id)].checked; }

}  // namespace framework
