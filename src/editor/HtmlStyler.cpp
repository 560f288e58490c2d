// SPDX-License-Identifier: GPL-3.0-or-later
// Table-driven HTML colouring: five byte classes by six states.
#include "editor/HtmlStyler.h"

#include <array>
#include <cstring>

namespace editor {

namespace {

// Colours HTML with one table lookup per byte: the current state and the byte's class pick the
// next state, which is also the byte's style number. The styling run and the bare run read the
// same table, so both end in the same state for the same input. No state is kept here; the caller
// passes it in and gets it back, so a run can be split at any byte. The two reset searches look
// for the bytes whose table columns hold the same state in every row.
enum ByteClass : unsigned char { Other = 0, Open, Close, DoubleQuote, Bang, classCount };

constexpr std::array<unsigned char, 256> makeClasses() {
    // Zero filling makes every byte not listed below Other.
    std::array<unsigned char, 256> t{};
    t['<'] = Open;
    t['>'] = Close;
    t['"'] = DoubleQuote;
    t['!'] = Bang;
    return t;
}
constexpr auto byteClass = makeClasses();

using namespace htmlstyle;

// transitions[state][class]
constexpr unsigned char transitions[styleCount][classCount] = {
    //            other     <    >       "         !
    /* Plain */ {Plain, Tag, TagEnd, Plain, Plain},
    /* Comment*/ {Comment, Tag, TagEnd, Comment, Comment},
    /* Tag */ {Tag, Tag, TagEnd, Quote, Comment},
    /* TagEnd */ {Plain, Tag, TagEnd, TagEnd, TagEnd},
    /* Quote */ {Quote, Tag, TagEnd, QuoteEnd, Quote},
    /* QuoteEnd*/ {Tag, Tag, TagEnd, QuoteEnd, QuoteEnd},
};

}  // namespace

int htmlstyle::nextState(int s, unsigned char c) { return transitions[s][byteClass[c]]; }

int htmlstyle::styleRange(const char* text, std::size_t len, int state, unsigned char* out) {
    unsigned s = static_cast<unsigned>(state);
    for (std::size_t i = 0; i < len; ++i) {
        // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
        // From Plain, the text <a "b"> yields 2 2 2 4 4 5 3.
        s = transitions[s][byteClass[static_cast<unsigned char>(text[i])]];
        out[i] = static_cast<unsigned char>(s);
    }
    return static_cast<int>(s);
}

int htmlstyle::runState(const char* text, std::size_t len, int state) {
    unsigned s = static_cast<unsigned>(state);
    for (std::size_t i = 0; i < len; ++i) s = transitions[s][byteClass[static_cast<unsigned char>(text[i])]];
    return static_cast<int>(s);
}

std::size_t htmlstyle::firstReset(const char* text, std::size_t len) {
    // Two library searches, the second bounded by the first hit, beat a byte loop
    // on long stretches of text between tags. An empty text may have no bytes at
    // all (a null pointer), which the library searches must not be given.
    if (len == 0) return 0;
    const void* open = std::memchr(text, '<', len);
    const std::size_t bound = open ? static_cast<std::size_t>(static_cast<const char*>(open) - text) : len;
    const void* close = std::memchr(text, '>', bound);
    return close ? static_cast<std::size_t>(static_cast<const char*>(close) - text) : bound;
}

std::size_t htmlstyle::lastReset(const char* text, std::size_t len) {
    if (len == 0) return 0;
    const void* close = memrchr(text, '>', len);
    const std::size_t from = close ? static_cast<std::size_t>(static_cast<const char*>(close) - text) + 1 : 0;
    if (const void* open = memrchr(text + from, '<', len - from))
        return static_cast<std::size_t>(static_cast<const char*>(open) - text);
    return close ? from - 1 : len;
}

}  // namespace editor
