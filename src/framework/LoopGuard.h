// SPDX-License-Identifier: GPL-3.0-or-later
// The one guard every nested dialog loop runs under: commands wait, idle work pauses, close requests are held.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace framework {

class ModalLoops;

// While it lives: main-window commands are dropped, the idle step (the
// background dictionary load) pauses, and a close request for the main window
// or one of its document and preview windows is not carried out but calls
// onClose (when given). The dialog `own` may close itself, unless input is
// dropped, when its close box calls onClose too. With Input::Drop every
// keyboard and mouse event is dropped and the close box of any of the
// program's windows calls onClose. With Input::OwnOnly only `own` (and what it
// holds) gets keyboard and mouse events, and it may close itself; the close
// box of any other window of the program calls onClose. Text changes still
// reach the documents, so
// typing while a modeless dialog runs still counts. Guards nest; leaving by an
// exception undoes everything as well.
class LoopGuard : public QObject {
    Q_OBJECT
public:
    enum class Input { Keep, Drop, OwnOnly };
    explicit LoopGuard(ModalLoops& loops, QWidget* own = nullptr, std::function<void()> onClose = {},
                       Input input = Input::Keep);
    ~LoopGuard() override;
    LoopGuard(const LoopGuard&) = delete;
    LoopGuard& operator=(const LoopGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isProgramWindow(QObject* watched) const;
    // The dialog, a widget in it, or its window.
    bool isOwn(QObject* watched) const;

    ModalLoops& loops_;
    QWidget* own_;
    std::function<void()> onClose_;
    Input input_;
};

}  // namespace framework
