// SPDX-License-Identifier: GPL-3.0-or-later
// The HTML colouring state machine: one style number per byte, no editing control involved.
#pragma once

#include <cstddef>

namespace editor::htmlstyle {

enum Style : unsigned char {
    Plain = 0,     // text outside tags
    Comment = 1,   // from a "!" inside a tag up to the next ">"
    Tag = 2,       // "<" and the tag's names and unquoted attribute text
    TagEnd = 3,    // the ">" that ends a tag
    Quote = 4,     // an opening quote and the quoted text
    QuoteEnd = 5,  // the closing quote
};
inline constexpr int styleCount = 6;

// The style of a byte is the state reached on reading it, so the state to go on
// in after a styled byte is that byte's style: styling may stop and resume
// anywhere and the result is that of one pass from the top.

// The state after reading byte c in state s.
int nextState(int s, unsigned char c);

// Styles len bytes starting in state `state`: out[i] receives the state reached
// on reading text[i]. Returns the state after the last byte.
int styleRange(const char* text, std::size_t len, int state, unsigned char* out);

// The bare machine: the state after len bytes read in state `state`, nothing written.
int runState(const char* text, std::size_t len, int state);

// "<" and ">" set the state whatever it was before them: from such a byte on the
// styles depend on nothing that comes earlier, and text without them leaves
// plain text plain.
constexpr bool resetsState(unsigned char c) { return c == '<' || c == '>'; }

// The index of the first byte that resets the state, or len when there is none.
std::size_t firstReset(const char* text, std::size_t len);
// The index of the last byte that resets the state, or len when there is none.
std::size_t lastReset(const char* text, std::size_t len);

}  // namespace editor::htmlstyle
