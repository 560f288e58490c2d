// The web browser view of preview windows, as the browser module provides it.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace preview {

// The module that holds the web engine makes these; the program reaches the view
// only through this interface, so the engine is loaded with the first preview.
class BrowserView : public QWidget {
public:
    using QWidget::QWidget;
    ~BrowserView() override = default;

    virtual void load(const QUrl& url) = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual QUrl url() const = 0;
    // handler runs each time a page load ends, with whether it succeeded.
    virtual void addLoadFinishedHandler(std::function<void(bool ok)> handler) = 0;
    // The shown page's text as plain text; it arrives later, through handler.
    virtual void readText(std::function<void(const QString& text)> handler) = 0;
};

// The one function the module exports, by this name, with C linkage.
using CreateBrowserView = BrowserView* (*)(QWidget* parent);
inline constexpr const char* createBrowserViewSymbol = "orvelCreateBrowserView";
inline constexpr const char* browserModuleName = "orvel_browser.so";

}  // namespace preview
