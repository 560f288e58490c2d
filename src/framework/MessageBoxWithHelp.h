// SPDX-License-Identifier: GPL-3.0-or-later
// A message box whose Help button calls back into the program and leaves the box open.
#pragma once

#include <QDialog>
#include <functional>

#include "framework/Prompter.h"

class QLabel;

namespace framework {

class MessageBoxWithHelp : public QDialog {
    Q_OBJECT
public:
    MessageBoxWithHelp(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                       MessageButtons buttons, std::function<void()> onHelp);
    Answer answer() const { return answer_; }
    // The message, whole (the label shows it wrapped).
    const QString& text() const { return text_; }

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void finishWith(Answer a);
    Answer answer_;
    QString text_;
    std::function<void()> onHelp_;
};

}  // namespace framework
