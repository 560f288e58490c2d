// The prompter that shows real dialogs.
#pragma once

#include "app/Prompter.h"

// Puts the prompter interface on screen through real dialogs, with the parent window looked up by
// a callback. Each call blocks until its dialog closes and then hands back standard types, so
// callers need no widget code.
class QWidget;

class QtPrompter : public Prompter {
public:
    // Dialogs are owned by the window that parent() names at the time they open.
    explicit QtPrompter(std::function<QWidget*()> parent) : parent_(std::move(parent)) {}

    Answer message(const std::string& title, const std::string& text, MessageIcon icon, MessageButtons buttons,
                   const std::function<void()>& onHelp) override;
    // Empty optional on cancel; an empty string is an accepted answer.
    std::optional<std::string> textInput(const std::string& title, const std::string& prompt,
                                         const std::string& preset, bool masked) override;
    std::string openFile(const std::string& title, const std::string& startName, const std::string& filters,
                         int filterIndex) override;
    // Returns one entry per chosen file, or an empty list on cancel.
    std::vector<std::string> openFiles(const std::string& title, const std::string& startName,
                                       const std::string& filters, int filterIndex) override;
    std::string saveFile(const std::string& title, const std::string& proposedName, const std::string& filters,
                         int filterIndex) override;
    std::string folder(const std::string& title, const std::string& start) override;
    std::optional<Colour> colour(Colour initial) override;
    std::optional<FontChoice> font(const FontChoice& initial) override;

private:
    // Called once per dialog instead of being cached, so a window created or replaced later is
    // picked up.
    std::function<QWidget*()> parent_;
};

class QtDesktopOpener : public DesktopOpener {
public:
    bool open(const std::string& pathOrUrl) override;
};
