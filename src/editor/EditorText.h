// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-text and range replacement on an editing control: byte-exact, one undo step each.
#pragma once

#include <string>
#include <string_view>

namespace editor {

class EditorControl;

// Every byte of the control's text, NUL bytes included.
std::string wholeText(const EditorControl& control);
// The bytes from start to end.
std::string rangeText(const EditorControl& control, long start, long end);

// Replaces the bytes from start to end by `text` (length-aware: NUL bytes
// arrive) as one undo step and leaves the caret after it.
void replaceRange(EditorControl& control, long start, long end, std::string_view text);
// The same, leaving caret and selection to the caller.
void replaceRangeKeepingCaret(EditorControl& control, long start, long end, std::string_view text);

// An empty selection at `position`, shown on screen.
void setCaret(EditorControl& control, long position);

}  // namespace editor
