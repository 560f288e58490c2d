// An application-wide event filter that turns close requests into "end the nested loop".
#include "spell/NestedLoopGuard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/AppContext.h"
#include "app/MainWindow.h"

namespace spell {

namespace {

// Sits as an event filter on the application while a guard object lives and judges events before
// their targets get them. A close event is sorted by the window it hits and by the input mode,
// then either passes or is swallowed and reported through the callback. In Drop mode the input
// events listed here are swallowed too. The constructor raises a counter in the context and the
// destructor lowers it, so guards can nest.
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

NestedLoopGuard::NestedLoopGuard(AppContext& ctx, Input input, QWidget* own, std::function<void()> onClose)
    : ctx_(ctx), input_(input), own_(own), onClose_(std::move(onClose)) {
    ++ctx_.commandBlockers;
    // Qt asks the filter installed last first, so an inner guard decides before an outer one.
    qApp->installEventFilter(this);
}

NestedLoopGuard::~NestedLoopGuard() {
    qApp->removeEventFilter(this);
    --ctx_.commandBlockers;
}

bool NestedLoopGuard::isProgramWindow(QObject* watched) const {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w == own_ || (ctx_.mainWindow && w == ctx_.mainWindow)) return true;
    auto* sub = qobject_cast<QMdiSubWindow*>(w);
    // A subwindow counts only when it sits in the main window's own MDI area.
    return sub && ctx_.mainWindow && sub->mdiArea() == ctx_.mainWindow->mdiArea();
}

bool NestedLoopGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        const bool ours = isProgramWindow(watched);
        // The window system's close box on any window of the program counts too.
        const bool fromUser = input_ == Input::Drop && event->spontaneous() && static_cast<QWidget*>(watched)->isWindow();
        if (ours || fromUser) {
            // Own dialog closing by itself (Abort, its close box) is left alone in Keep mode.
            if (input_ == Input::Keep && watched == own_) return false;
            // A close event starts out accepted, and returning true only keeps it from the widget.
            // Without ignore() Qt would still hide the window.
            event->ignore();
            if (onClose_) onClose_();
            return true;
        }
        return false;
    }
    // Paint and timer events still pass, so a progress window keeps being redrawn.
    if (input_ == Input::Drop && isInputEvent(event->type())) return true;
    return false;
}

}  // namespace spell
