// Configuring an editing control from the editor settings, HTML colouring and the line reader.
#pragma once

#include <string>

#include "framework/Settings.h"

class EditorControl;

namespace editor {

// The font family the editor is shown in for the stored one: the stored family
// when it is installed, otherwise the desktop's fixed-pitch font (the stored
// name stays in the settings until the user picks another).
std::string shownFontFamily(const std::string& stored);

// Font, colours, caret line and view options; run again to apply changed settings.
void setupEditor(EditorControl& control, const EditorSettings& settings);

// Answers the control's style-needed request: styles from the start of the line of
// `start` (-1: the control's end of styled text) up to, not including, `end`.
void styleHtml(EditorControl& control, long start, long end);

// Makes the control's style-needed requests reach styleHtml (container lexing).
void connectColouring(EditorControl& control);

// Line `line` with its line end, followed by ten blanks.
std::string lineText(const EditorControl& control, long line);

// Makes the control colour everything again from the top (after its kind changed).
void restyleAll(EditorControl& control);

// Removes the control's own bindings of keys that the main window registers.
void clearKeyBinding(EditorControl& control, int scintillaKey, int modifiers);

}  // namespace editor
