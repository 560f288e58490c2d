// SPDX-License-Identifier: GPL-3.0-or-later
// The program's nested dialog loops: how many run, the window they keep idle, the background work they pause.
#pragma once

class QWidget;

namespace framework {

class IdleStep;

// One per program. While a nested loop runs (under a LoopGuard), main-window
// commands and close requests are not carried out and the idle work waits.
// Dialogs are transient for the main window it names.
class ModalLoops {
public:
    ModalLoops() = default;
    ModalLoops(const ModalLoops&) = delete;
    ModalLoops& operator=(const ModalLoops&) = delete;

    // Whether a nested dialog loop runs now.
    bool running() const { return depth_ > 0; }
    int depth() const { return depth_; }

    // The window dialogs belong to and disable while they run; none before
    // start-up has made it and after shutdown.
    QWidget* mainWindow() const { return mainWindow_; }
    void setMainWindow(QWidget* window) { mainWindow_ = window; }

    // The idle work (the background dictionary load, colouring) a loop pauses.
    IdleStep* idle() const { return idle_; }
    void setIdle(IdleStep* idle) { idle_ = idle; }

private:
    // Only the loop guard enters and leaves loops.
    friend class LoopGuard;
    void enter();
    void leave();

    int depth_ = 0;
    QWidget* mainWindow_ = nullptr;
    IdleStep* idle_ = nullptr;
};

}  // namespace framework
