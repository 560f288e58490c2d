// SPDX-License-Identifier: GPL-3.0-or-later
// The web view both programs show pages in, as their run-time browser modules make it (header only).
#pragma once

#include <QPointF>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace common::browser {

// One embedded web view. Pop-up windows and its context menu are blocked. The
// web engine lives in a module that each program loads only when it shows its
// first page, so it costs nothing before.
class BrowserView {
public:
    virtual ~BrowserView() = default;
    // The view's widget, a child of the parent given at creation and owned by it.
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& address) = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    // The address the view shows now.
    virtual QUrl url() const = 0;
    // handler runs each time a page load ends, with whether it succeeded.
    virtual void addLoadFinishedHandler(std::function<void(bool ok)> handler) = 0;
    // The shown page's text as plain text; it arrives later, through handler.
    virtual void readText(std::function<void(const QString& text)> handler) = 0;
    // Where the shown page is scrolled to, in the page's own pixels, as the
    // page last reported it.
    virtual QPointF scrollPosition() const = 0;
    // Scrolls the shown page there (as far as it reaches).
    virtual void scrollTo(const QPointF& position) = 0;
};

// The one function a module exports, with C linkage, under its program's name
// for it; it returns nullptr when no view can be made.
using CreateBrowserView = BrowserView* (*)(QWidget* parent);

}  // namespace common::browser
