// SPDX-License-Identifier: GPL-3.0-or-later
// What the Styles dialog's OK writes into a page: the block and the body start tag with a background.
#pragma once

#include <string>
#include <string_view>

#include "styles/StylePlace.h"
#include "styles/StyleSet.h"

namespace styles {

// The dialog's block: the rules of `set`, then the old block's reserved part,
// or the default tail when the page had none.
std::string stylesDialogBlock(const StyleSet& set, std::string_view titlePrefix, std::string_view reserved);

// "<BODY BACKGROUND=\"" + name + "\">\n".
std::string backgroundTagLine(std::string_view imageName);

// Puts the background tag line into the page, keeping the caret at its place in
// the text around it. An existing body start tag is replaced together with the
// rest of its line when that rest is blank; other text on that line is kept, on
// the line after the new tag. A page without a body start tag gets the tag line
// at the start of the line after the head end tag (in a page without one, after
// the style end tag).
void putBackgroundTag(PlacedPage& page, std::string_view imageName);

}  // namespace styles
