// SPDX-License-Identifier: GPL-3.0-or-later
// Searching and replacing in an editing control, and Search Again.
#pragma once

#include <cstddef>
#include <string>

class EditorControl;
class Prompter;

namespace search {

// The texts last searched for and replaced with; empty at start-up and kept for the
// whole run, whichever document is active.
struct SearchState {
    std::string searchText;
    std::string replaceText;
    // The last dialog search ran with a replacement; Replace and All then become
    // usable once a search finds a match.
    bool replaceReady = false;
};

// Searches forward from the caret, without wrapping, for text (letter case ignored).
// Found: the match is selected with the caret at its end, scrolled into view, and
// true comes back. Not found: the selection is collapsed at the caret.
bool findNextMatch(EditorControl& control, const std::string& text);

// Caret and selection to the top of the text.
void restartAtTop(EditorControl& control);

// Puts text in place of the selection (whatever it holds); the caret ends after it.
void replaceMatch(EditorControl& control, const std::string& text);

// Replaces the selection, then every following match up to the end of the text, as
// one undo step; nothing before the selection changes. Returns the number of
// matches replaced after the selection.
std::size_t replaceAll(EditorControl& control, const std::string& text, const std::string& replacement);

// Search Again: repeats state.searchText in control and asks to start from the top
// when nothing more is found. Does nothing while nothing has been searched for.
void searchAgain(EditorControl& control, const SearchState& state, Prompter& prompter);

}  // namespace search
