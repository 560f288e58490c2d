// SPDX-License-Identifier: GPL-3.0-or-later
// The first step of every authoring command and the two ways its text reaches the editor.
#pragma once

#include <string>
#include <string_view>

#include "authoring/CaseFilter.h"

struct AppContext;
struct DocumentRecord;
class EditorControl;

namespace authoring {

// The "LCase Tags" and "LCase Files" options as the settings hold them now.
CaseOptions caseOptions(const AppContext& ctx);
// The case filter with those options.
std::string applyCaseSettings(const AppContext& ctx, std::string_view text, int mode);

// Makes sure the window `activeChild` holds a document that is an HTML page;
// a plain-text document becomes one after the user gives a page title. The
// page's record when the command may go on, otherwise none.
DocumentRecord* ensureHtmlPage(AppContext& ctx, int activeChild);

// The editing control of a document (not a preview), or none.
EditorControl* editorOf(const AppContext& ctx, const DocumentRecord& page);

// The text, through the case filter, replaces the page's selection; the caret
// ends after it.
void insertAtSelection(AppContext& ctx, const DocumentRecord& page, std::string_view text);
// opening + the selected text + closing replaces the selection.
void wrapSelection(AppContext& ctx, const DocumentRecord& page, std::string_view opening, std::string_view closing);

// The control's whole text in place, without copying it. Unlike the control's
// character pointer, this never makes the control re-allocate its text: just
// after a load the text fills the control's buffer exactly, and the character
// pointer would then copy all of it to make room for one more byte.
std::string_view textInPlace(const EditorControl& editor);

// `path` relative to the folder of the page.
std::string relativePath(const DocumentRecord& page, std::string_view path);

}  // namespace authoring
