// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the browser module on first use and makes browser views from it.
#pragma once

#include <string>

#include "common/BrowserView.h"

class QWidget;

namespace preview {

// The browser module (beside the program, or in the installed module folder), and the function it exports.
inline constexpr const char* browserModuleName = "orvel_browser.so";
inline constexpr const char* createBrowserViewSymbol = "orvelCreateBrowserView";

// A new view, or nullptr when the module cannot be loaded; error then says why.
// The module is loaded once, on the first call, and stays loaded.
common::browser::BrowserView* createBrowserView(QWidget* parent, std::string& error);

}  // namespace preview
