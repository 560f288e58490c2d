// The HTML colouring state machine: one style number per byte, no editing control involved.
#pragma once

#include <cstddef>

namespace htmlstyle {

enum Style : unsigned char {
    Plain = 0,     // text outside tags
    Comment = 1,   // from a "!" inside a tag up to the next ">"
    Tag = 2,       // "<" and the tag's names and unquoted attribute text
    TagEnd = 3,    // the ">" that ends a tag
    Quote = 4,     // an opening quote and the quoted text
    QuoteEnd = 5,  // the closing quote
};
inline constexpr int styleCount = 6;

// The state to resume in after a character styled `previous`: a tag goes on after
// its closing quote, plain text follows a ">".
constexpr int resumeState(int previous) {
    return previous == QuoteEnd ? Tag : previous == TagEnd ? Plain : previous;
}

// The state after reading byte c in state s.
int nextState(int s, unsigned char c);

// Styles len bytes starting in state `state`: out[i] receives the state reached
// on reading text[i]. Returns the state after the last byte.
int styleRange(const char* text, std::size_t len, int state, unsigned char* out);

}  // namespace htmlstyle
