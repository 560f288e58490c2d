// SPDX-License-Identifier: GPL-3.0-or-later
// The prompter that shows real dialogs.
#pragma once

#include "framework/Prompter.h"

class QWidget;

namespace framework {

class ModalLoops;

class QtPrompter : public Prompter {
public:
    // Each box is transient for the dialog that runs its loop now, or else for
    // the main window, and runs its loop under the program's loop guard.
    explicit QtPrompter(ModalLoops& loops) : loops_(loops) {}

    Answer message(const std::string& title, const std::string& text, MessageIcon icon, MessageButtons buttons,
                   const std::function<void()>& onHelp) override;
    std::optional<std::string> textInput(const std::string& title, const std::string& prompt, const std::string& preset,
                                         bool masked) override;
    std::string openFile(const std::string& title, const std::string& startName, const std::string& filters,
                         int filterIndex) override;
    std::vector<std::string> openFiles(const std::string& title, const std::string& startName,
                                       const std::string& filters, int filterIndex) override;
    std::string saveFile(const std::string& title, const std::string& proposedName, const std::string& filters,
                         int filterIndex) override;
    std::string folder(const std::string& title, const std::string& start) override;
    std::optional<Colour> colour(Colour initial) override;
    std::optional<FontChoice> font(const FontChoice& initial) override;

private:
    QWidget* parent() const;
    ModalLoops& loops_;
};

class QtDesktopOpener : public DesktopOpener {
public:
    bool open(const std::string& pathOrUrl) override;
};

}  // namespace framework
