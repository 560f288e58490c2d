// SPDX-License-Identifier: GPL-3.0-or-later
// Driving a modal dialog through its real controls while its own loop runs, with a watchdog against dialogs that never
// end.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <vector>

#include "support/OrvelFixture.h"

namespace testsupport {

// The dialog's control named `name`; throws when there is none, which
// driveModal reports as a failure.
template <class T>
T& controlNamed(QWidget& dialog, const QString& name) {
    T* w = dialog.findChild<T*>(name);
    if (!w) throw std::runtime_error("no control " + name.toStdString());
    return *w;
}

// Runs `open`, which shows a modal D and returns when it has closed; `act`
// runs on the dialog once it shows and must end it. Another modal window, a
// dialog left open or a missing control fails the test. False when no D showed.
template <class D>
bool driveModal(const std::function<void()>& open, const std::function<void(D&)>& act) {
    bool shown = false;
    whenModalShown([&](QWidget* w) {
        auto* d = qobject_cast<D*>(w);
        if (!d) {
            ADD_FAILURE() << "another modal window opened: " << w->windowTitle().toStdString();
            w->close();
            return;
        }
        shown = true;
        try {
            act(*d);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        if (d->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open: " << d->windowTitle().toStdString();
            d->reject();
        }
    });
    open();
    return shown;
}

// Fails the test and closes a modal window that stays open across two of its
// checks, so a dialog nobody ends cannot hang the suite.
class ModalWatchdog {
public:
    explicit ModalWatchdog(int intervalMs = 5000) {
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal == seen_) {
                ADD_FAILURE() << "a modal window was still open: " << modal->windowTitle().toStdString();
                modal->close();
                modal = nullptr;
            }
            seen_ = modal;
        });
        timer_.start();
    }

private:
    QTimer timer_;
    QPointer<QWidget> seen_;
};

// The names in `names` in the order Tab reaches them in the dialog.
inline std::vector<QString> focusOrder(QWidget& dialog, const std::vector<QString>& names) {
    std::vector<QString> order;
    for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain())
        if (std::find(names.begin(), names.end(), w->objectName()) != names.end()) order.push_back(w->objectName());
    return order;
}

// The named controls of the dialog that take focus but have no accessible name.
inline std::vector<QString> unnamedControls(QWidget& dialog) {
    std::vector<QString> unnamed;
    for (QWidget* w : dialog.findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_") && w->focusPolicy() != Qt::NoFocus &&
            w->accessibleName().isEmpty())
            unnamed.push_back(w->objectName());
    return unnamed;
}

}  // namespace testsupport
