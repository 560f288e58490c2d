// SPDX-License-Identifier: GPL-3.0-or-later
// Configuring an editing control from the editor settings, HTML colouring and the line reader.
#pragma once

#include <string>

#include "framework/IdleStep.h"
#include "framework/Settings.h"

namespace editor {

class EditorControl;

// The font family the editor is shown in for the stored one: the stored family
// when it is installed, otherwise the desktop's fixed-pitch font (the stored
// name stays in the settings until the user picks another).
std::string shownFontFamily(const std::string& stored);

// Font, colours, caret line and view options; run again to apply changed settings.
void setupEditor(EditorControl& control, const framework::EditorSettings& settings);

class Colouring;

// Makes the control's style-needed requests reach its colouring (container
// lexing); with `idle`, the text beyond what is shown is coloured in its steps.
// The colouring is a child of the control.
Colouring& connectColouring(EditorControl& control, framework::IdleStep* idle = nullptr);

// Line `line` with its line end, followed by ten blanks.
std::string lineText(const EditorControl& control, long line);

// The view options the Colors menu switches.
enum class ViewOption { Blanks, LineEnds, Wrap };
void setViewOption(EditorControl& control, ViewOption option, bool on);

// Makes the control colour everything again from the top (after its kind changed).
void restyleAll(EditorControl& control);

// Removes the control's own bindings of keys that the main window registers.
void clearKeyBinding(EditorControl& control, int scintillaKey, int modifiers);

}  // namespace editor
