// Loads the browser module on first use and makes browser views from it.
#pragma once

#include <string>

class QWidget;

namespace preview {

class BrowserView;

// A new view, or nullptr when the module cannot be loaded; error then says why.
// The module is loaded once, on the first call, and stays loaded.
BrowserView* createBrowserView(QWidget* parent, std::string& error);

}  // namespace preview
