// SPDX-License-Identifier: GPL-3.0-or-later
// One page read by libtidy: its markup problems and every link and SRC it holds, with their lines.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace site {

// A link or SRC of the page, as libtidy's tree has it.
struct PageLink {
    std::string attribute;  // upper-cased: "HREF", "SRC", "BACKGROUND" ...
    std::string value;      // the page's bytes, character references resolved
    int line = 0;           // of the tag, from 1
    int column = 0;
};

struct MarkupNote {
    int line = 0;
    int column = 0;
    std::string text;
};

struct MarkupLimits {
    // A page that keeps libtidy busy longer is given up there, with a note
    // (libtidy reads a deeply nested page in time that grows with the square
    // of the depth). One nested too deeply for the thread's stack is given up too.
    std::chrono::milliseconds timeLimit{10000};
    // Notes past this many are counted in one last note.
    std::size_t mostNotes = 500;
};

struct PageMarkup {
    std::vector<MarkupNote> notes;  // in the order of the page (line, then column)
    std::vector<PageLink> links;    // in the order of the page's tree
    bool cancelled = false;         // the check was cancelled while libtidy read the page
};

// Parses the page with libtidy (nothing is ever written anywhere) and keeps
// its reports of unclosed, mismatched and misplaced elements, unknown elements
// and attributes and repeated ids or names, with libtidy's lines and texts;
// then collects the links and SRC values of its tree. A page given up gives
// the notes found until then and a last one that says why, and no links.
// `cancel` stops the reading at once. Safe to call from several threads at a time.
PageMarkup readMarkup(std::string_view page, const MarkupLimits& limits, const std::atomic<bool>& cancel);

// The line (from 1) of a byte position: "\r\n", "\r" and "\n" each end a line,
// as they do for libtidy and the editor.
int lineAt(std::string_view text, std::size_t position);

}  // namespace site
