// SPDX-License-Identifier: GPL-3.0-or-later
// Pathlet's window: controls at fixed places, laid out again whenever the size changes.
#include "viewer/ViewerWindow.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>

#include "common/DialogLook.h"

namespace viewer {

namespace {

// Builds the viewer's window from hand-placed controls and passes what the user does to callbacks
// that the owner sets. Menu entries, buttons, the Enter keys and the close event all go through
// this helper, which skips a callback that is not set. The controls sit in a client area below the
// menu bar; their places are worked out at construction, when the browser widget arrives and on
// each resize.
void call(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

ViewerWindow::ViewerWindow(const QString& title, const QString& makerAddress) {
    setObjectName("pathletWindow");
    setWindowTitle(title);

    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName("menuBar");
    QMenu* help = menuBar_->addMenu("Help");
    help->setObjectName("helpMenu");
    // The handler is a pointer to a member, read when the entry is triggered, so the owner may set
    // or replace the callbacks after construction.
    auto entry = [&](const QString& caption, const char* name, std::function<void()> ViewerWindow::*handler) {
        QAction* a = help->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, handler] { call(this->*handler); });
    };
    entry("Contents", "contentsAction", &ViewerWindow::onContents);
    entry("Contact", "contactAction", &ViewerWindow::onContact);
    // An address is no mnemonic: every "&" in it is shown as it is.
    if (!makerAddress.isEmpty()) entry(QString(makerAddress).replace('&', "&&"), "makerAction", &ViewerWindow::onMaker);
    entry("About", "aboutAction", &ViewerWindow::onAbout);
    entry("Exit", "exitAction", &ViewerWindow::onExit);

    client_ = new QWidget(this);
    client_->setObjectName("clientArea");
    auto button = [&](const QString& caption, const char* name, std::function<void()> ViewerWindow::*handler) {
        auto* b = new QPushButton(caption, client_);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { call(this->*handler); });
        return b;
    };
    back_ = button("Back", "backButton", &ViewerWindow::onBack);
    next_ = button("Next", "nextButton", &ViewerWindow::onNext);
    stop_ = button("Stop", "stopButton", &ViewerWindow::onStop);
    address_ = new QLineEdit(client_);
    address_->setObjectName("addressBox");
    // It has no caption on screen; a screen reader still names it.
    address_->setAccessibleName("Address");
    // Made after the address box because Qt's Tab order follows the order of creation: Back, Next,
    // Stop, address box, Go.
    go_ = button("Go", "goButton", &ViewerWindow::onGo);
    separator_ = new QFrame(client_);
    separator_->setObjectName("separatorLine");
    separator_->setFrameShape(QFrame::HLine);
    separator_->setFrameShadow(QFrame::Sunken);
    statusBar_ = new QStatusBar(client_);
    statusBar_->setObjectName("statusBar");
    statusBar_->setSizeGripEnabled(false);
    setStatus(title + " Help");

    // Enter anywhere in the window does what Go does.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Return and the keypad's Enter are separate keys in Qt, so each needs its own shortcut.
        auto* s = new QShortcut(QKeySequence(key), this);
        s->setObjectName(key == Qt::Key_Return ? "returnShortcut" : "enterShortcut");
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this] { call(onGo); });
    }
    // Comes after all controls are made, since the layout uses each of them; the browser view
    // alone may still be missing.
    layoutControls();
    // The strip's buttons keep their sizes; its font is chosen so their captions fit.
    common::dialoglook::prepare(client_);
}

void ViewerWindow::setBrowserWidget(QWidget* browser) {
    browser_ = browser;
    if (browser_) {
        browser_->setParent(client_);
        // Qt hides a widget when its parent changes, so it must be shown again.
        browser_->show();
    }
    layoutControls();
}

// Example: a 500 by 300 window with a menu 22 high leaves a client area of 500 by 278. The address
// box runs from 155 to 470 and Go from 475 to 500. The browser view starts at 31 and is 226 high,
// ending at 257, where the status bar begins; the 52 taken off is 31 above plus statusHeight
// below, so change them together.
void ViewerWindow::layoutControls() {
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    client_->setGeometry(0, menuHeight, width(), std::max(0, height() - menuHeight));
    const int w = client_->width();
    const int h = client_->height();
    back_->setGeometry(0, 0, 50, 25);
    next_->setGeometry(50, 0, 50, 25);
    stop_->setGeometry(100, 0, 50, 25);
    address_->setGeometry(155, 5, std::max(0, w - 185), 20);
    go_->setGeometry(w - 25, 0, 25, 25);
    separator_->setGeometry(0, 30, w, 2);
    if (browser_) browser_->setGeometry(0, 31, w, std::max(0, h - 52));
    statusBar_->setGeometry(0, h - statusHeight, w, statusHeight);
}

void ViewerWindow::setStatus(const QString& text) { statusBar_->showMessage(text); }

QString ViewerWindow::status() const { return statusBar_->currentMessage(); }

QString ViewerWindow::addressText() const { return address_->text(); }

void ViewerWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

void ViewerWindow::closeEvent(QCloseEvent* event) {
    // The viewer writes its closing values while the window still exists.
    call(onClose);
    // The callback has no say in whether the window closes: the event is accepted whatever it did.
    event->accept();
}

}  // namespace viewer
