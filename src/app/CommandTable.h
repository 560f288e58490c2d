// The table from command ids to handlers; menus, toolbar and shortcuts all dispatch through it.
#pragma once

#include <array>
#include <functional>

#include "app/CommandIds.h"

struct AppContext;

enum class Needs {
    Nothing,  // runs with any active child window or none
    Editor,   // runs only when the active child window is a document editor
};

class CommandTable {
public:
    // Handlers receive the number of the active child window, -1 when there is none.
    using Handler = std::function<void(int activeChild)>;

    explicit CommandTable(AppContext& ctx) : ctx_(ctx) {}

    void add(int id, Needs needs, Handler handler);
    bool has(int id) const;
    // Runs the handler of id; does nothing while commands are blocked, for an
    // id without a handler, or when the handler needs an editor and there is none.
    void dispatch(int id);

private:
    struct Entry {
        Needs needs = Needs::Nothing;
        Handler handler;
    };
    AppContext& ctx_;
    std::array<Entry, cmd::Count> entries_;
};
