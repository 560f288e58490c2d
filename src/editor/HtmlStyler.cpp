// Table-driven HTML colouring: five byte classes by six states.
#include "editor/HtmlStyler.h"

#include <array>

namespace {

enum ByteClass : unsigned char { Other = 0, Open, Close, DoubleQuote, Bang, classCount };

constexpr std::array<unsigned char, 256> makeClasses() {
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
    /* Plain */  {Plain,    Tag, TagEnd, Plain,    Plain},
    /* Comment*/ {Comment,  Tag, TagEnd, Comment,  Comment},
    /* Tag */    {Tag,      Tag, TagEnd, Quote,    Comment},
    /* TagEnd */ {Plain,    Tag, TagEnd, TagEnd,   TagEnd},
    /* Quote */  {Quote,    Tag, TagEnd, QuoteEnd, Quote},
    /* QuoteEnd*/{Tag,      Tag, TagEnd, QuoteEnd, QuoteEnd},
};

}  // namespace

int htmlstyle::nextState(int s, unsigned char c) {
    return transitions[s][byteClass[c]];
}

int htmlstyle::styleRange(const char* text, std::size_t len, int state, unsigned char* out) {
    unsigned s = static_cast<unsigned>(state);
    for (std::size_t i = 0; i < len; ++i) {
        s = transitions[s][byteClass[static_cast<unsigned char>(text[i])]];
        out[i] = static_cast<unsigned char>(s);
    }
    return static_cast<int>(s);
}
