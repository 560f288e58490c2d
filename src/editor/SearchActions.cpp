// SPDX-License-Identifier: GPL-3.0-or-later
// Search and replace on the editing control: selection, caret and one-step undo.
#include "editor/SearchActions.h"

#include "editor/Editor.h"
#include "editor/EditorText.h"
#include "editor/SearchText.h"
#include "framework/Prompter.h"

namespace search {

namespace {

using Sci = QsciScintillaBase;

}  // namespace

bool findNextMatch(EditorControl& c, const std::string& text) {
    c.setFocus();
    const long caret = c.send(Sci::SCI_GETCURRENTPOS);
    c.send(Sci::SCI_SETANCHOR, static_cast<unsigned long>(caret));
    const long length = c.send(Sci::SCI_GETLENGTH);
    if (caret >= length) return false;
    // Only the part after the caret is read, through one pointer: no copy.
    const char* p = reinterpret_cast<const char*>(
        c.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(caret), length - caret));
    if (!p) return false;
    const std::size_t at = findCaseless(std::string_view(p, static_cast<std::size_t>(length - caret)), text, 0);
    if (at == npos) return false;
    const long start = caret + static_cast<long>(at);
    const long end = start + static_cast<long>(text.size());
    c.setFocus();
    // The start is brought into view first, then the caret at the end.
    c.send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(start));
    c.send(Sci::SCI_SETSEL, static_cast<unsigned long>(start), end);
    return true;
}

void restartAtTop(EditorControl& c) {
    c.setFocus();
    c.send(Sci::SCI_SETSEL, 0, 0);
}

void replaceMatch(EditorControl& c, const std::string& text) {
    const long start = c.send(Sci::SCI_GETSELECTIONSTART);
    const long end = c.send(Sci::SCI_GETSELECTIONEND);
    editor::replaceRangeKeepingCaret(c, start, end, text);
    c.send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(start + static_cast<long>(text.size())));
}

std::size_t replaceAll(EditorControl& c, const std::string& text, const std::string& replacement) {
    c.setFocus();
    const long selStart = c.send(Sci::SCI_GETSELECTIONSTART);
    const long selEnd = c.send(Sci::SCI_GETSELECTIONEND);
    // One pass over the text works out the whole change; the control then takes it
    // as a single replacement, so the time grows with the text, not with the number
    // of matches, and one Undo takes it all back.
    const TailReplacement r = replaceAllAfter(c.textView(), static_cast<std::size_t>(selStart),
                                              static_cast<std::size_t>(selEnd), text, replacement);
    editor::replaceRangeKeepingCaret(c, static_cast<long>(r.start), static_cast<long>(r.end), r.text);
    c.send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(r.caret()));
    return r.matches;
}

void searchAgain(EditorControl& c, const SearchState& state, Prompter& prompter) {
    if (state.searchText.empty()) return;
    if (findNextMatch(c, state.searchText)) return;
    const Answer a = prompter.message("Search Replace", notFoundQuestion(state.searchText), MessageIcon::Question,
                                      MessageButtons::YesNo);
    if (a != Answer::Yes) return;
    restartAtTop(c);
    if (!findNextMatch(c, state.searchText))
        prompter.message("Search Replace", notFoundNotice(state.searchText), MessageIcon::Information,
                         MessageButtons::Ok);
}

}  // namespace search
