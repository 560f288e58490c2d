// A message box whose Help button calls back into the program and leaves the box open.
#pragma once

#include <QDialog>
#include <functional>

#include "framework/Prompter.h"

class QLabel;

class MessageBoxWithHelp : public QDialog {
    Q_OBJECT
public:
    MessageBoxWithHelp(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                       MessageButtons buttons, std::function<void()> onHelp);
    Answer answer() const { return answer_; }

protected:
    void reject() override;

private:
    void finishWith(Answer a);
    Answer answer_;
    std::function<void()> onHelp_;
};
