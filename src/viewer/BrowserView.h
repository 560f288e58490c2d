// The browser view that Pathlet loads at run time from its own module, and the module's entry.
#pragma once

#include <QUrl>
#include <functional>

class QWidget;

namespace viewer {

// One embedded web view. Pop-up windows and its context menu are blocked.
class BrowserView {
public:
    virtual ~BrowserView() = default;
    // The view's widget, a child of the parent given at creation.
    virtual QWidget* widget() = 0;
    virtual void navigate(const QUrl& address) = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void stop() = 0;
    // The address the view shows now.
    virtual QUrl address() const = 0;
};

// The module exports this C function; it returns nullptr when no view can be made.
using CreateBrowserView = BrowserView* (*)(QWidget* parent);
inline constexpr const char* createBrowserViewSymbol = "pathletCreateBrowserView";
// The module's file name, beside the program.
inline constexpr const char* browserModuleName = "pathlet-browser.so";

}  // namespace viewer
