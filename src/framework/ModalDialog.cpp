// SPDX-License-Identifier: GPL-3.0-or-later
// The loop of a modal dialog.
#include "framework/ModalDialog.h"

#include <QDialog>
#include <QEventLoop>
#include <QWidget>

#include "framework/LoopGuard.h"
#include "framework/ModalLoops.h"

namespace framework {

MainWindowDisabled::MainWindowDisabled(QWidget* main) : main_(main) {
    if (main_) main_->setEnabled(false);
}

MainWindowDisabled::~MainWindowDisabled() {
    if (!main_) return;
    main_->setEnabled(true);
    main_->raise();
    main_->activateWindow();
}

void runModalDialog(ModalLoops& loops, QDialog& dialog) {
    const MainWindowDisabled disabled(loops.mainWindow());
    // A dialog is a window of its own: it stays usable while its owner is disabled.
    dialog.setEnabled(true);
    const LoopGuard guard(loops, &dialog, [&dialog] { dialog.reject(); });
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    loop.exec();
    dialog.hide();
}

}  // namespace framework
