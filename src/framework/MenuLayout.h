// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menu tree, keyboard shortcuts and toolbar, as tables.
#pragma once

#include <vector>

namespace framework {

enum class MenuEntryKind { Menu, EndMenu, Item, CheckItem, Separator, RecentItems };

struct MenuEntry {
    MenuEntryKind kind;
    int id;               // command id of an item, -1 otherwise
    const char* caption;  // text after \t is the accelerator shown at the right
};

// Top-level menus open with Menu and close with EndMenu; submenus nest the same way.
const std::vector<MenuEntry>& menuTable();

struct ShortcutEntry {
    int qtKey;               // Qt key code combined with modifiers
    int id;                  // command id sent
    int scintillaKey;        // the editing control's code for the same key, 0 when it has none
    int scintillaModifiers;  // the editing control's modifier bits
};
const std::vector<ShortcutEntry>& shortcutTable();

enum class ToolbarPicture {
    Separator,
    StandardNew,
    StandardOpen,
    StandardSave,
    StandardDelete,
    StandardCut,
    StandardCopy,
    StandardPaste,
    StandardFind,
    StandardReplace,
    StandardHelp,
    Builtin,  // one of pictures 0 to 15
};

struct ToolbarEntry {
    ToolbarPicture picture;
    int builtinNumber;  // for Builtin
    int id;
    const char* tooltip;
};
const std::vector<ToolbarEntry>& toolbarTable();

// Index of the Windows menu among the top-level menus (File, Edit, Tags,
// Colors, Site, Windows, Help); the open child windows are listed there.
inline constexpr int windowsMenuIndex = 5;
// Command ids of the Windows menu's list of open child windows start here
// (up to the first added command, cmd::AddedFirst).
inline constexpr int firstWindowListId = 92;

}  // namespace framework
