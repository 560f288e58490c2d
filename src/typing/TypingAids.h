// SPDX-License-Identifier: GPL-3.0-or-later
// Help while typing HTML, as rules over the bytes around the caret: closing tags, matching tags, names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the editor does with them, for an HTML page only:
//   - a character added: when it is "/", closingTag() gives the text to put
//     after the caret (its own Undo step, so Undo leaves the typed "</");
//     when it is a letter or a blank, offeredNames() gives the list to show
//     in place of the `typed` bytes before the caret.
//   - the caret moved or the text changed: matchingTags() gives the two tags
//     to mark, or nothing, and the marks go.
// Tags are read as the colouring shows them: every "<" starts one, also in a
// comment or a quoted value, and the first ">" after it ends it; a comment is
// a tag begun "<!". So what the rules see is what the page's colours show.
namespace typing {

using Position = std::int64_t;

// How far the rules read from the caret, either way: at most `reach` bytes,
// and at most `tagReach` tags (a page of nothing but tags holds a third of a
// million in a mebibyte; hand-written pages some twenty thousand). The work of
// each rule is bounded by the two, whatever the size of the page.
inline constexpr std::size_t reach = 1024 * 1024;
inline constexpr std::size_t tagReach = 32 * 1024;

// The text around the caret as the document holds it: two ranges without a
// copy, one ending at the caret and one starting there, so that neither moves
// the text in the editing control when its gap is at the caret. Only the last
// `reach` bytes of `before` and the first `reach` of `after` are read.
struct CaretText {
    Position caret = 0;
    std::string_view before;  // the bytes up to the caret: before.back() is at caret - 1
    std::string_view after;   // the bytes from the caret on
    // The colouring's styles of the last bytes of `before` (styles.back() is
    // the style of before.back()), as many of them as are up to date: none of
    // the bytes still waiting for their styles. Where a rule needs the state at
    // a byte they do not cover, it runs the colouring's own state machine from
    // the nearest "<" or ">", which gives what the colouring will write there.
    std::string_view styles;
};

// The colouring's state after the first n bytes of `before` (its style of
// byte n - 1; plain text for n = 0).
int stateAfter(const CaretText& at, std::size_t n);

// Close Tags: after a typed "</", the rest of the end tag of the innermost
// element still open before it: its name, in the letter case of its start tag
// (lower case with `lowerTags`), and ">". Empty when there is none: the "<"
// was typed in a comment, a quoted value or inside another tag; the caret is
// in the body of a SCRIPT or STYLE element; every element before the caret,
// within reach, is closed, void or written "<.../>"; or the bytes after the
// caret already go on with a name or ">". An element whose end tag may be
// left out counts as closed once a start tag that ends it follows it at the
// same level (a P by a block, an LI by an LI, a TD by a TD, TH or TR, ...).
std::string closingTag(const CaretText& at, bool lowerTags);

// From `start` up to (not including) `end`, in document positions.
struct Range {
    Position start = 0;
    Position end = 0;
    bool operator==(const Range&) const = default;
};

struct TagPair {
    Range tag;      // the start or end tag at the caret, "<" to ">" included
    Range partner;  // its end or start tag
    bool operator==(const TagPair&) const = default;
};

// Show Matching Tag: with the caret in a start or end tag (from just before
// its "<" to just after its ">"; where two tags meet, the one after the caret),
// that tag and its partner: the end tag that closes it, or the start tag that
// it closes, counting elements of the same name nested in between. Comments,
// void elements, "<.../>" tags and the bodies of SCRIPT and STYLE elements are
// passed over. Nothing for a tag without a partner within reach of the
// caret, a void element's tag, a comment, or a caret outside tags.
std::optional<TagPair> matchingTags(const CaretText& at);

// Offer Names: the names that complete the one being typed before the caret.
struct NameOffer {
    std::size_t typed = 0;           // bytes of the name typed so far, just before the caret
    std::vector<std::string> names;  // sorted; empty: nothing to offer
};

// After "<" and at least one letter, the element names that begin with what
// was typed; inside a start tag after a blank, the attributes of its element
// (the global ones and its own; only the global ones for an element HTML does
// not know) that begin with what was typed after the blank. Names in upper
// case when what they follow is written in upper case (the letters typed after
// "<", the element's name in its start tag), otherwise, and with `lowerTags`,
// in lower case; letter case is ignored when filtering. Nothing in comments
// and quoted values, where a value goes (after "="), or when the caret is
// inside a name. Only the bytes of the name and of its tag are read: whether
// the caret is in a SCRIPT body is not looked for, so "a<b" typed in a script
// may show element names.
NameOffer offeredNames(const CaretText& at, bool lowerTags);

}  // namespace typing
