// SPDX-License-Identifier: GPL-3.0-or-later
// Search and replace on a document: selection, caret and one-step undo.
#include "search/SearchActions.h"

#include "common/QtText.h"
#include "documents/Document.h"
#include "editor/Editor.h"
#include "framework/Prompter.h"
#include "search/SearchText.h"

namespace search {

std::string inDocumentCharset(const documents::Document& d, const std::string& typed) {
    if (!common::isSingleByte(d.charset())) return typed;
    return common::qttext::TextCharset::of(d.charset()).toBytes(common::qttext::toQString(typed));
}

bool findNextMatch(documents::Document& d, const std::string& text) {
    d.control().setFocus();
    const documents::Document::Position caret = d.caret();
    d.setAnchor(caret);
    const documents::Document::Position length = d.length();
    if (caret >= length) return false;
    // Only the part after the caret is read, in place: no copy.
    const std::string_view after = d.range(caret, length - caret);
    if (after.empty()) return false;
    const std::size_t at = findCaseless(after, text, 0);
    if (at == npos) return false;
    const documents::Document::Position start = caret + static_cast<documents::Document::Position>(at);
    const documents::Document::Position end = start + static_cast<documents::Document::Position>(text.size());
    d.control().setFocus();
    // The start is brought into view first, then the caret at the end.
    d.goTo(start);
    d.select(start, end);
    return true;
}

void restartAtTop(documents::Document& d) {
    d.control().setFocus();
    d.select(0, 0);
}

void replaceMatch(documents::Document& d, const std::string& text) { d.replaceSelection(text); }

std::size_t replaceAll(documents::Document& d, const std::string& text, const std::string& replacement) {
    d.control().setFocus();
    const documents::Document::Piece selection = d.mainSelection();
    // One pass over the text works out the whole change; the document then takes it
    // as a single replacement, so the time grows with the text, not with the number
    // of matches, and one Undo takes it all back.
    const TailReplacement r = replaceAllAfter(d.textView(), static_cast<std::size_t>(selection.start),
                                              static_cast<std::size_t>(selection.end), text, replacement);
    d.replaceKeepingCaret(static_cast<documents::Document::Position>(r.start),
                          static_cast<documents::Document::Position>(r.end), r.text);
    d.goTo(static_cast<documents::Document::Position>(r.caret()));
    return r.matches;
}

void searchAgain(documents::Document& d, const SearchState& state, framework::Prompter& prompter) {
    if (state.searchText.empty()) return;
    const std::string text = inDocumentCharset(d, state.searchText);
    if (findNextMatch(d, text)) return;
    const framework::Answer a = prompter.message("Search Replace", notFoundQuestion(state.searchText),
                                                 framework::MessageIcon::Question, framework::MessageButtons::YesNo);
    if (a != framework::Answer::Yes) return;
    restartAtTop(d);
    if (!findNextMatch(d, text))
        prompter.message("Search Replace", notFoundNotice(state.searchText), framework::MessageIcon::Information,
                         framework::MessageButtons::Ok);
}

}  // namespace search
