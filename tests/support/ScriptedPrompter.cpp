// Scripted answers for boxes and choosers.
#include "support/ScriptedPrompter.h"

namespace {

template <typename T>
bool take(std::deque<T>& queue, T& out) {
    if (queue.empty()) return false;
    out = std::move(queue.front());
    queue.pop_front();
    return true;
}

}  // namespace

std::vector<PromptCall> ScriptedPrompter::unscripted() const {
    std::vector<PromptCall> out;
    for (const auto& c : calls)
        if (!c.scripted) out.push_back(c);
    return out;
}

Answer ScriptedPrompter::message(const std::string& title, const std::string& text, MessageIcon icon,
                                 MessageButtons buttons, const std::function<void()>& onHelp) {
    PromptCall c{"message", title, text, icon, buttons, static_cast<bool>(onHelp), {}, -1, true};
    MessageAnswer a{buttons == MessageButtons::Ok ? Answer::Ok : Answer::Cancel, 0};
    c.scripted = take(answers, a);
    calls.push_back(c);
    for (int i = 0; i < a.helpPresses && onHelp; ++i) onHelp();
    return a.answer;
}

std::optional<std::string> ScriptedPrompter::textInput(const std::string& title, const std::string& prompt,
                                                       const std::string& preset, bool masked) {
    PromptCall c{"text", title, prompt, MessageIcon::None, MessageButtons::Ok, false, preset, masked ? 1 : 0, true};
    std::optional<std::string> a;
    c.scripted = take(texts, a);
    calls.push_back(c);
    return a;
}

std::string ScriptedPrompter::openFile(const std::string& title, const std::string& startName,
                                       const std::string& filters, int filterIndex) {
    PromptCall c{"open", title, startName, MessageIcon::None, MessageButtons::Ok, false, filters, filterIndex, true};
    std::string a;
    c.scripted = take(files, a);
    calls.push_back(c);
    return a;
}

std::vector<std::string> ScriptedPrompter::openFiles(const std::string& title, const std::string& startName,
                                                     const std::string& filters, int filterIndex) {
    PromptCall c{"openMany", title, startName, MessageIcon::None, MessageButtons::Ok, false, filters, filterIndex, true};
    std::vector<std::string> a;
    c.scripted = take(fileLists, a);
    calls.push_back(c);
    return a;
}

std::string ScriptedPrompter::saveFile(const std::string& title, const std::string& proposedName,
                                       const std::string& filters, int filterIndex) {
    PromptCall c{"save", title, proposedName, MessageIcon::None, MessageButtons::Ok, false, filters, filterIndex, true};
    std::string a;
    c.scripted = take(files, a);
    calls.push_back(c);
    return a;
}

std::string ScriptedPrompter::folder(const std::string& title, const std::string& start) {
    PromptCall c{"folder", title, start, MessageIcon::None, MessageButtons::Ok, false, {}, -1, true};
    std::string a;
    c.scripted = take(files, a);
    calls.push_back(c);
    return a;
}

std::optional<Colour> ScriptedPrompter::colour(Colour initial) {
    PromptCall c{"colour", {}, std::to_string(initial), MessageIcon::None, MessageButtons::Ok, false, {}, -1, true};
    std::optional<Colour> a;
    c.scripted = take(colours, a);
    calls.push_back(c);
    return a;
}

std::optional<FontChoice> ScriptedPrompter::font(const FontChoice& initial) {
    PromptCall c{"font",  {},    initial.face + "|" + std::to_string(initial.size) + "|" + std::to_string(initial.colour),
                 MessageIcon::None, MessageButtons::Ok, false, {}, -1, true};
    std::optional<FontChoice> a;
    c.scripted = take(fonts, a);
    calls.push_back(c);
    return a;
}
