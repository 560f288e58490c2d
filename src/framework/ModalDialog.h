// SPDX-License-Identifier: GPL-3.0-or-later
// Running a dialog modally: the main window disabled, the dialog's own loop under the loop guard.
#pragma once

class QDialog;
class QWidget;

namespace framework {

class ModalLoops;

// Disables the main window while it lives; on every way out the main window is
// enabled, raised and activated again.
class MainWindowDisabled {
public:
    explicit MainWindowDisabled(QWidget* main);
    ~MainWindowDisabled();
    MainWindowDisabled(const MainWindowDisabled&) = delete;
    MainWindowDisabled& operator=(const MainWindowDisabled&) = delete;

private:
    QWidget* main_;
};

// Shows `dialog` and runs its own loop until it finishes (its buttons, its
// close box, Escape) or a close request for the main window or a document
// window rejects it. Meanwhile the main window is disabled, main-window
// commands are dropped and idle work pauses; on every way out the main window
// is enabled, raised and activated again and the dialog is hidden.
void runModalDialog(ModalLoops& loops, QDialog& dialog);

}  // namespace framework
