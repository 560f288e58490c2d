// SPDX-License-Identifier: GPL-3.0-or-later
// Searching and replacing in a document, and Search Again.
#pragma once

#include <cstddef>
#include <string>

#include "documents/Document.h"
#include "framework/Prompter.h"

namespace search {

// The texts last searched for and replaced with, as typed (UTF-8); empty at
// start-up and kept for the whole run, whichever document is active.
struct SearchState {
    std::string searchText;
    std::string replaceText;
    // The last dialog search ran with a replacement; Replace and All then become
    // usable once a search finds a match.
    bool replaceReady = false;
};

// A typed text (UTF-8) in the document's own character set: what a search or
// replacement in it looks for or writes. A character a single-byte set lacks
// becomes a numeric character reference, as a page in that set holds one.
std::string inDocumentCharset(const documents::Document& document, const std::string& typed);

// Searches forward from the caret, without wrapping, for text (letter case ignored).
// Found: the match is selected with the caret at its end, scrolled into view, and
// true comes back. Not found: the selection is collapsed at the caret.
bool findNextMatch(documents::Document& document, const std::string& text);

// Caret and selection to the top of the text.
void restartAtTop(documents::Document& document);

// Puts text in place of the selection (whatever it holds, as the document
// replaces a selection); the caret ends after it.
void replaceMatch(documents::Document& document, const std::string& text);

// Replaces the selection, then every following match up to the end of the text, as
// one undo step; nothing before the selection changes. Of a block or several
// stretches only the main piece counts as the selection. Returns the number of
// matches replaced after the selection.
std::size_t replaceAll(documents::Document& document, const std::string& text, const std::string& replacement);

// Search Again: repeats state.searchText (in the document's character set) and asks to start
// from the top when nothing more is found. Does nothing while nothing has been
// searched for.
void searchAgain(documents::Document& document, const SearchState& state, framework::Prompter& prompter);

}  // namespace search
