// SPDX-License-Identifier: GPL-3.0-or-later
// The message boxes the help viewer shows, behind an interface so tests can read them.
#pragma once

#include <QString>

class QWidget;

namespace viewer {

enum class PromptIcon { None, Error };

class ViewerPrompts {
public:
    virtual ~ViewerPrompts() = default;
    // A message box with one OK button; returns when it is closed.
    virtual void message(QWidget* parent, const QString& title, const QString& text, PromptIcon icon) = 0;
};

// The real boxes.
class MessageBoxPrompts : public ViewerPrompts {
public:
    void message(QWidget* parent, const QString& title, const QString& text, PromptIcon icon) override;
};

}  // namespace viewer
