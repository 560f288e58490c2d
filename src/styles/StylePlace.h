// SPDX-License-Identifier: GPL-3.0-or-later
// Where a style block goes in a page head, and the page with the block put there.
#pragma once

#include <string>
#include <string_view>

namespace styles {

enum class PlaceError {
    none,
    noHeader,   // no style block, no title end tag and no head start tag
    noHeadEnd,  // no style end tag and no head end tag
};

struct StylePlace {
    PlaceError error = PlaceError::none;
    std::size_t start = 0;    // where the block goes, counted from 0
    std::size_t removed = 0;  // length of the old block replaced there; 0 inserts
    std::string titlePrefix;  // "" or the dummy title, for a head without a title
    std::string reserved;     // the old block's part from "<!R" through its end tag line
};

// The old block is replaced only when it is whole and closed inside the head:
// from its "<STYLE TYPE=" through its own first "</STYLE>" and the rest of that
// line when the rest is blank. Anything else (a head without a block, a block
// closed only in the body, other head elements) gets the new block inserted in
// front of the start tag or on the line after the title, so no other text of
// the page is lost. So does a block after a stray "</STYLE>" unless it holds
// only the program's own rules and reserved part: such a block is the user's.
StylePlace locateStylePlace(std::string_view text);

struct PlacedPage {
    std::string text;
    std::size_t caret = 0;
};

// The page with `block` put at `place`. The caret keeps its place in the text
// around the block; a caret inside the replaced block goes to the end of the new one.
PlacedPage putStyleBlock(std::string_view text, std::size_t caret, const StylePlace& place, std::string_view block);

inline constexpr const char* styleErrorTitle = "Orvel v3 Error";
// The message text of a failed location; empty for PlaceError::none.
std::string placeErrorText(PlaceError error);

}  // namespace styles
