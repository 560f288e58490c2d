// SPDX-License-Identifier: GPL-3.0-or-later
// The table from command ids to handlers; menus, toolbar and shortcuts all dispatch through it.
#pragma once

#include <QObject>
#include <array>
#include <functional>

#include "framework/CommandIds.h"

namespace framework {

class ModalLoops;

enum class Needs {
    Nothing,  // runs with any active child window or none
    Editor,   // runs only when the active child window is a document editor
};

// Which child window is active; the document layer answers.
class ActiveWindow {
public:
    virtual ~ActiveWindow() = default;
    // Number of the active child window, -1 when none.
    virtual int activeChild() const = 0;
    // Whether the active child window is a document's editor (not a preview).
    virtual bool activeIsDocument() const = 0;
};

class CommandTable : public QObject {
    Q_OBJECT
public:
    // Handlers receive the number of the active child window, -1 when there is none.
    using Handler = std::function<void(int activeChild)>;

    explicit CommandTable(const ModalLoops& loops) : loops_(loops) {}

    void add(int id, Needs needs, Handler handler);
    bool has(int id) const;
    // Runs the handler of id; does nothing while a nested dialog loop runs, for
    // an id without a handler, or when the handler needs an editor and there is none.
    void dispatch(int id);

    void setActiveWindow(const ActiveWindow* source) { active_ = source; }
    int activeChild() const { return active_ ? active_->activeChild() : -1; }
    bool activeIsDocument() const { return active_ && active_->activeIsDocument(); }

    // Check marks of check items belong to the program's state, kept here;
    // menus show them.
    void setChecked(int id, bool on);
    bool isChecked(int id) const;

signals:
    void checkedChanged(int id, bool on);

private:
    struct Entry {
        Needs needs = Needs::Nothing;
        Handler handler;
        bool checked = false;
    };
    // The entry of a command id; none for an id of no command.
    Entry* entry(int id);
    const Entry* entry(int id) const;

    const ModalLoops& loops_;
    const ActiveWindow* active_ = nullptr;
    std::array<Entry, cmd::Count> entries_;
    std::array<Entry, cmd::AddedEnd - cmd::AddedFirst> added_;
};

}  // namespace framework
