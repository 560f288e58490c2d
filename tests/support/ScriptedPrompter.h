// SPDX-License-Identifier: GPL-3.0-or-later
// A prompter for tests: records every box and chooser and returns scripted answers.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/HelpService.h"
#include "framework/Prompter.h"

namespace testsupport {

struct PromptCall {
    std::string kind;  // "message", "text", "open", "openMany", "save", "folder", "colour", "font"
    std::string title;
    std::string text;  // message text, input prompt, or chooser start name
    framework::MessageIcon icon = framework::MessageIcon::None;
    framework::MessageButtons buttons = framework::MessageButtons::Ok;
    bool hasHelp = false;
    std::string filters;
    int filterIndex = -1;
    std::string preset;    // an input box's preset text
    bool masked = false;   // an input box that hides what is typed
    bool scripted = true;  // false: no answer was queued for it
};

struct MessageAnswer {
    framework::Answer answer;
    int helpPresses = 0;  // Help clicks before the answer
};

// A prompt without a queued answer fails the running test, naming the prompt,
// and is answered as if cancelled. Tests that check an unscripted prompt on
// purpose switch `strict` off.
class ScriptedPrompter : public framework::Prompter {
public:
    std::vector<PromptCall> calls;
    std::deque<MessageAnswer> answers;
    std::deque<std::optional<std::string>> texts;
    std::deque<std::string> files;
    std::deque<std::vector<std::string>> fileLists;
    std::deque<std::optional<framework::Colour>> colours;
    std::deque<std::optional<framework::FontChoice>> fonts;
    bool strict = true;
    // Runs while each prompt is open, before it is answered (another program
    // acting during a dialog).
    std::function<void(const PromptCall&)> whileOpen;

    // Calls that had no scripted answer.
    std::vector<PromptCall> unscripted() const;
    const PromptCall& last() const { return calls.back(); }
    // Queues an answer for the next message box.
    void answer(framework::Answer a, int helpPresses = 0) { answers.push_back({a, helpPresses}); }

    framework::Answer message(const std::string& title, const std::string& text, framework::MessageIcon icon,
                              framework::MessageButtons buttons, const std::function<void()>& onHelp) override;
    std::optional<std::string> textInput(const std::string& title, const std::string& prompt, const std::string& preset,
                                         bool masked) override;
    std::string openFile(const std::string& title, const std::string& startName, const std::string& filters,
                         int filterIndex) override;
    std::vector<std::string> openFiles(const std::string& title, const std::string& startName,
                                       const std::string& filters, int filterIndex) override;
    std::string saveFile(const std::string& title, const std::string& proposedName, const std::string& filters,
                         int filterIndex) override;
    std::string folder(const std::string& title, const std::string& start) override;
    std::optional<framework::Colour> colour(framework::Colour initial) override;
    std::optional<framework::FontChoice> font(const framework::FontChoice& initial) override;

private:
    // Records the call; false (and a test failure when strict) when no answer was queued.
    template <typename T>
    bool take(PromptCall call, std::deque<T>& queue, T& out);
};

class RecordingOpener : public framework::DesktopOpener {
public:
    std::vector<std::string> opened;
    bool open(const std::string& pathOrUrl) override {
        opened.push_back(pathOrUrl);
        return true;
    }
};

// Records the help topics asked for instead of starting the viewer.
class RecordingHelp : public framework::HelpService {
public:
    std::vector<std::string> topics;
    void showTopic(const std::string& topic) override { topics.push_back(topic); }
};

}  // namespace testsupport
