// The first step of every authoring command and the two ways its text reaches the editor.
#pragma once

#include <string>
#include <string_view>

#include "authoring/CaseFilter.h"

struct AppContext;
class EditorControl;

namespace authoring {

// The live "LCase Tags" and "LCase Files" options: their menu check marks.
CaseOptions caseOptions(const AppContext& ctx);
// The check mark of command 35 or 36 (the stored flag while no menu exists).
bool caseOptionOn(const AppContext& ctx, int id);
// The case filter with the live options.
std::string applyCaseSettings(const AppContext& ctx, std::string_view text, int mode);

// Makes sure the window `activeChild` holds a document that is an HTML page;
// a plain-text document becomes one after the user gives a page title. True:
// the command may go on, and the window's record is the current document.
bool ensureHtmlPage(AppContext& ctx, int activeChild);

// The editing control of the current document, or null.
EditorControl* currentEditor(const AppContext& ctx);

// The text, through the case filter, replaces the current document's selection;
// the caret ends after it.
void insertAtSelection(AppContext& ctx, std::string_view text);
// opening + the selected text + closing replaces the selection.
void wrapSelection(AppContext& ctx, std::string_view opening, std::string_view closing);

// `path` relative to the folder of the current document.
std::string relativePath(const AppContext& ctx, std::string_view path);

}  // namespace authoring
