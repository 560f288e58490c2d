// SPDX-License-Identifier: GPL-3.0-or-later
// A preview window's content: the browser under a strip of navigation buttons and a link field.
#pragma once

#include <QPointF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/BrowserView.h"

class QFrame;
class QLineEdit;
class QPushButton;

namespace preview {

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Control numbers are base + 1 (Go) to base + 8 (the browser); base itself
    // names no control. refresh runs for the Refresh button with the window number.
    // browser() is nullptr afterwards when the browser module could not be loaded.
    PreviewWindow(int window, int base, std::function<void(int window)> refresh, std::string& error);
    ~PreviewWindow() override;

    int window() const { return window_; }
    common::browser::BrowserView* browser() const { return browser_.get(); }
    // Shows the address; loading the same address again reloads it.
    void showPage(const QUrl& url);
    // Shows the address again, scrolled to where the page is now.
    void reloadKeepingPlace(const QUrl& url);
    // The folder a relative name typed into the link field is looked up in.
    void setLinkFolder(const QString& folder) { linkFolder_ = folder; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* button(const char* caption, const char* name, const char* tooltip, int number);
    void goPressed();
    void applyLayout();

    int window_;
    int base_;
    std::function<void(int)> refresh_;
    QString linkFolder_;
    std::unique_ptr<common::browser::BrowserView> browser_;  // its widget belongs to this window
    QFrame* strip_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QLineEdit* link_ = nullptr;
    QPushButton* go_ = nullptr;
    // Where the page being loaded is to be scrolled once it has loaded.
    std::optional<QPointF> keepAt_;
};

}  // namespace preview
