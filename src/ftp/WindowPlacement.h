// SPDX-License-Identifier: GPL-3.0-or-later
// What the FTP windows share: centring on the screen, staying on top except
// while one of their own boxes is shown, and their buttons.
#pragma once

#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace ftp {

inline void centreOnScreen(QWidget* window) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
}

inline void setStaysOnTop(QWidget* window, bool on) {
    // Through the native window: changing the widget's flags would hide it.
    if (QWindow* w = window->windowHandle()) w->setFlag(Qt::WindowStaysOnTopHint, on);
}

// While it lives the window does not stay on top, so the boxes it opens are not hidden behind it.
class OnTopPause {
public:
    explicit OnTopPause(QWidget* window) : window_(window) { setStaysOnTop(window_, false); }
    ~OnTopPause() { setStaysOnTop(window_, true); }
    OnTopPause(const OnTopPause&) = delete;
    OnTopPause& operator=(const OnTopPause&) = delete;

private:
    QWidget* window_;
};

// A button at its place; Enter never presses it unless it is made the default.
inline QPushButton* makeButton(QWidget* parent, const char* text, const char* name, const char* tip, QRect where) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setGeometry(where);
    b->setAutoDefault(false);
    return b;
}

// Window flags of the FTP windows: a title and a system menu with a close box, no minimise.
inline constexpr Qt::WindowFlags dialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                               Qt::WindowStaysOnTopHint;

}  // namespace ftp
