// SPDX-License-Identifier: GPL-3.0-or-later
// Every message box, input box and chooser the program shows goes through this interface.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/Settings.h"

namespace framework {

enum class MessageIcon { None, Error, Question, Information };
// ReloadKeepMine: "Reload" and "Keep Mine", for a file another program
// changed; the box closed without a choice keeps the text here.
enum class MessageButtons { Ok, YesNo, YesNoCancel, ReloadKeepMine };
enum class Answer { Ok, Yes, No, Cancel, Reload, KeepMine };

struct FontChoice {
    std::string face;
    int size = 0;
    Colour colour = 0;
    bool italic = false;
    bool bold = false;
};

class Prompter {
public:
    virtual ~Prompter() = default;

    // A message box. With onHelp set it gets a Help button that calls onHelp and
    // leaves the box open. Closing the box without a choice answers Cancel (or
    // No / Ok / KeepMine when the box has no Cancel button).
    virtual Answer message(const std::string& title, const std::string& text, MessageIcon icon, MessageButtons buttons,
                           const std::function<void()>& onHelp = {}) = 0;

    // A text-input box; nothing when cancelled.
    virtual std::optional<std::string> textInput(const std::string& title, const std::string& prompt,
                                                 const std::string& preset, bool masked = false) = 0;

    // File choosers. `filters` is a list of "caption|pattern" pairs in one
    // string ("Text (*.txt)|*.txt|All Files (*.*)|*.*"); filterIndex counts from 0.
    // startName gives the start folder and, for open choosers, a pattern such
    // as "*.txt"; for the save chooser it is the proposed file. Cancel gives "".
    virtual std::string openFile(const std::string& title, const std::string& startName, const std::string& filters,
                                 int filterIndex) = 0;
    virtual std::vector<std::string> openFiles(const std::string& title, const std::string& startName,
                                               const std::string& filters, int filterIndex) = 0;
    virtual std::string saveFile(const std::string& title, const std::string& proposedName, const std::string& filters,
                                 int filterIndex) = 0;
    virtual std::string folder(const std::string& title, const std::string& start) = 0;

    // Colour chooser starting at initial; nothing when cancelled.
    virtual std::optional<Colour> colour(Colour initial) = 0;
    // Font chooser with a colour choice; nothing when cancelled.
    virtual std::optional<FontChoice> font(const FontChoice& initial) = 0;
};

// Opens a file or address with the desktop's default handler.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    virtual bool open(const std::string& pathOrUrl) = 0;
};

}  // namespace framework
