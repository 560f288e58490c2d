// SPDX-License-Identifier: GPL-3.0-or-later
// An application-wide event filter that holds close requests and input while a nested loop runs.
#include "framework/LoopGuard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWindow>

#include "framework/ModalLoops.h"

namespace framework {

namespace {

bool isInputEvent(QEvent::Type t) {
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

}  // namespace

LoopGuard::LoopGuard(ModalLoops& loops, QWidget* own, std::function<void()> onClose, Input input)
    : loops_(loops), own_(own), onClose_(std::move(onClose)), input_(input) {
    loops_.enter();
    qApp->installEventFilter(this);
}

LoopGuard::~LoopGuard() {
    qApp->removeEventFilter(this);
    loops_.leave();
}

bool LoopGuard::isProgramWindow(QObject* watched) const {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    QWidget* main = loops_.mainWindow();
    if (w == own_ || (main && w == main)) return true;
    auto* sub = qobject_cast<QMdiSubWindow*>(w);
    return sub && main && sub->mdiArea() && sub->mdiArea()->window() == main;
}

bool LoopGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        const bool ours = isProgramWindow(watched);
        // With input dropped, the window system's close box on any window of the program counts too.
        const bool fromUser =
            input_ != Input::Keep && event->spontaneous() && static_cast<QWidget*>(watched)->isWindow();
        if (!ours && !fromUser) return false;
        // The dialog closing itself (its buttons, its close box) is left alone unless all input is dropped.
        if (input_ != Input::Drop && own_ && watched == own_) return false;
        event->ignore();
        if (onClose_) onClose_();
        return true;
    }
    if (input_ == Input::Keep || !isInputEvent(event->type())) return false;
    // Only the dialog's own input passes.
    return !(input_ == Input::OwnOnly && isOwn(watched));
}

bool LoopGuard::isOwn(QObject* watched) const {
    if (!own_) return false;
    // Input reaches the dialog's window first, then the widget in it.
    if (watched->isWindowType()) return own_->windowHandle() == watched;
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    return w == own_ || own_->isAncestorOf(w);
}

}  // namespace framework
