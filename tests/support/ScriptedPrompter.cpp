// SPDX-License-Identifier: GPL-3.0-or-later
// Scripted answers for boxes and choosers; an unscripted prompt fails the test.
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace testsupport {

// Answers prompts from queues that a test fills beforehand and keeps a record of each prompt.
// Every prompt method builds a PromptCall, sets a cancel-like default and hands both to take(),
// which overwrites the default only when an answer is queued. The record's scripted flag keeps the
// two outcomes apart, and this method filters on it.
std::vector<PromptCall> ScriptedPrompter::unscripted() const {
    std::vector<PromptCall> out;
    for (const auto& c : calls)
        if (!c.scripted) out.push_back(c);
    return out;
}

// Leaves out untouched when the queue is empty, so the caller's initial value becomes the answer.
template <typename T>
bool ScriptedPrompter::take(PromptCall call, std::deque<T>& queue, T& out) {
    // The hook runs before the queue is looked at, so it can still queue the answer for this very
    // prompt. A prompt opened from inside the hook is recorded ahead of this one.
    if (whileOpen) whileOpen(call);
    call.scripted = !queue.empty();
    if (call.scripted) {
        out = std::move(queue.front());
        queue.pop_front();
    } else if (strict) {
        ADD_FAILURE() << "unscripted " << call.kind << " prompt \"" << call.title << "\": \"" << call.text << "\"";
    }
    calls.push_back(std::move(call));
    return calls.back().scripted;
}

framework::Answer ScriptedPrompter::message(const std::string& title, const std::string& text,
                                            framework::MessageIcon icon, framework::MessageButtons buttons,
                                            const std::function<void()>& onHelp) {
    PromptCall c{"message", title, text, icon, buttons, static_cast<bool>(onHelp)};
    using framework::Answer;
    using framework::MessageButtons;
    // A box with only an OK button has no cancel to fall back on, and the reload question falls
    // back to keeping the user's version.
    const Answer unanswered = buttons == MessageButtons::Ok               ? Answer::Ok
                              : buttons == MessageButtons::ReloadKeepMine ? Answer::KeepMine
                                                                          : Answer::Cancel;
    MessageAnswer a{unanswered, 0};
    take(c, answers, a);
    // Help is pressed before the answer is returned, as in a box that stays open meanwhile.
    // Without a help callback the presses are skipped.
    for (int i = 0; i < a.helpPresses && onHelp; ++i) onHelp();
    return a.answer;
}

std::optional<std::string> ScriptedPrompter::textInput(const std::string& title, const std::string& prompt,
                                                       const std::string& preset, bool masked) {
    PromptCall c{"text", title, prompt};
    c.preset = preset;
    c.masked = masked;
    // A queued empty optional also means cancelled; only the recorded scripted flag tells it from
    // a missing answer.
    std::optional<std::string> a;
    take(c, texts, a);
    return a;
}

std::string ScriptedPrompter::openFile(const std::string& title, const std::string& startName,
                                       const std::string& filters, int filterIndex) {
    PromptCall c{"open", title, startName};
    c.filters = filters;
    c.filterIndex = filterIndex;
    std::string a;
    // The files queue also serves saveFile() and folder(), so a test must queue paths in the order
    // in which these prompts open.
    take(c, files, a);
    return a;
}

std::vector<std::string> ScriptedPrompter::openFiles(const std::string& title, const std::string& startName,
                                                     const std::string& filters, int filterIndex) {
    PromptCall c{"openMany", title, startName};
    c.filters = filters;
    c.filterIndex = filterIndex;
    std::vector<std::string> a;
    take(c, fileLists, a);
    return a;
}

std::string ScriptedPrompter::saveFile(const std::string& title, const std::string& proposedName,
                                       const std::string& filters, int filterIndex) {
    PromptCall c{"save", title, proposedName};
    c.filters = filters;
    c.filterIndex = filterIndex;
    std::string a;
    take(c, files, a);
    return a;
}

std::string ScriptedPrompter::folder(const std::string& title, const std::string& start) {
    std::string a;
    take(PromptCall{"folder", title, start}, files, a);
    return a;
}

std::optional<framework::Colour> ScriptedPrompter::colour(framework::Colour initial) {
    std::optional<framework::Colour> a;
    // The colour box has no text of its own, so the initial colour is recorded there as a number.
    take(PromptCall{"colour", {}, std::to_string(initial)}, colours, a);
    return a;
}

std::optional<framework::FontChoice> ScriptedPrompter::font(const framework::FontChoice& initial) {
    std::optional<framework::FontChoice> a;
    // The initial font is packed into the text field as face|size|colour, so a test can check all
    // three with one comparison.
    take(
        PromptCall{
            "font", {}, initial.face + "|" + std::to_string(initial.size) + "|" + std::to_string(initial.colour)},
        fonts, a);
    return a;
}

}  // namespace testsupport
