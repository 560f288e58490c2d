// SPDX-License-Identifier: GPL-3.0-or-later
// What the Styles dialog's OK writes into a page: the block and the body start tag's background.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "styles/StylePlace.h"
#include "styles/StyleSet.h"

namespace styles {

// The dialog's block: the rules of `set`, then the old block's reserved part,
// or the default tail when the page had none.
std::string stylesDialogBlock(const StyleSet& set, std::string_view titlePrefix, std::string_view reserved);

// "<BODY BACKGROUND=\"" + name + "\">\n"; a name holding a double quote and no
// single one is put in single quotes instead.
std::string backgroundTagLine(std::string_view imageName);

// One attribute of a start tag, as positions in the page text.
struct TagAttribute {
    std::size_t nameStart = 0;
    std::size_t nameEnd = 0;
    bool hasValue = false;       // "NAME" alone has none
    char quote = 0;              // '"', '\'' or 0 for an unquoted value
    std::size_t valueStart = 0;  // the value without its quotes
    std::size_t valueEnd = 0;
    std::size_t end = 0;  // one past the attribute, its closing quote included
};

struct StartTag {
    std::vector<TagAttribute> attributes;
    // Where an attribute is added: after the last one, or after the tag's name.
    std::size_t attributesEnd = 0;
    // One past its ">"; for a tag never closed, where it stops: at the next
    // "<" or, after a quote that never closes, at the end of that line.
    std::size_t end = 0;
    bool closed = false;
};

// The start tag whose "<" + name (`nameLength` bytes) begins at `start`.
// Quoted values may hold ">" and line ends; a quote must close before the
// next "<", and one that does not ends its value before the next ">" on its line.
StartTag readStartTag(std::string_view text, std::size_t start, std::size_t nameLength);

// Where the body start tag's "<" is, at or after `from`: the first "<BODY",
// else the first "<body", else the first in any other letter case ("<Body").
std::size_t findBodyTag(std::string_view text, std::size_t from);
// The last of those: the first "<body" in any letter case.
std::size_t findBodyTagInAnyCase(std::string_view text, std::size_t from);

// The tag's attribute of that name in any letter case; the first one when it
// has several, none when it has none.
const TagAttribute* findAttribute(const StartTag& tag, std::string_view text, std::string_view name);

// The body start tag's BACKGROUND attribute set to `imageName`, every other
// byte of the page kept: an attribute that already names the image stays as it
// is, one that names another gets the new value in its place, a tag without
// one gets it added after its last attribute (and a tag never closed gets its
// ">"). The caret keeps its place in the text around the change. A page
// without a body start tag gets the tag line at the start of the line after
// the head end tag (in a page without one, after the style end tag).
void putBackgroundTag(PlacedPage& page, std::string_view imageName);

}  // namespace styles
