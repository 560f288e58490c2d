// SPDX-License-Identifier: GPL-3.0-or-later
// The first step of every authoring command and the two ways its text reaches the page.
#pragma once

#include <string>
#include <string_view>

#include "authoring/CaseFilter.h"
#include "documents/Document.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"

namespace authoring {

struct Services;

// The "LCase Tags" and "LCase Files" options as the settings hold them now.
CaseOptions caseOptions(const framework::Settings& settings);
// The case filter with those options.
std::string applyCaseSettings(const framework::Settings& settings, std::string_view text, int mode);

// Makes sure `document` is an HTML page; a plain-text document becomes one
// after the user gives a page title. False when the command must not go on.
bool ensureHtmlPage(documents::Document& document, framework::Prompter& prompter, const CaseOptions& options);
// The same for the document of window `activeChild`; its page when the
// command may go on, otherwise none (no window, a preview, or no title given).
documents::Document* ensureHtmlPage(const Services& services, int activeChild);

// The text, through the case filter, replaces the page's selection (as a
// selection is replaced: see Document::replaceSelection); the caret ends after it.
void insertAtSelection(documents::Document& page, std::string_view text, const CaseOptions& options);
// opening + the selected text + closing replaces the selection.
void wrapSelection(documents::Document& page, std::string_view opening, std::string_view closing,
                   const CaseOptions& options);

// `path` relative to the folder of the page.
std::string relativePath(const documents::Document& page, std::string_view path);

}  // namespace authoring
