// SPDX-License-Identifier: GPL-3.0-or-later
// The HTML texts of the page frame and of the Tags menu commands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "authoring/CaseFilter.h"
#include "framework/Settings.h"

namespace authoring {

// The skeleton's head up to and including "<BODY>\n", with the page title.
std::string pageHead(std::string_view title);
// The skeleton's tail after the old text.
std::string_view pageTail();

struct FramedPage {
    std::string text;        // head + old text + tail, through the case filter
    std::size_t headLength;  // the old text starts here
};
FramedPage framePage(std::string_view title, std::string_view oldText, CaseOptions options);

// The new name of a plain-text document that became a page: a ".txt"
// extension in any case becomes ".htm"; other names stay as they are.
std::string htmlNameFor(std::string_view fileName);

// A Tags command whose texts never change.
struct TagCommand {
    int id;
    bool wrap;  // wrap the selection; otherwise replace it
    const char* before;
    const char* after;
};
const std::vector<TagCommand>& fixedTagCommands();

std::string headingStart(int level);
std::string headingEnd(int level);

// "<FONT COLOR = #RRGGBB>"
std::string colourStartTag(framework::Colour colour);

struct FontTagChoice {
    std::string face;
    int size = 0;
    framework::Colour colour = 0;
    bool italic = false;
    bool bold = false;
};
// "<FONT STYLE=\"FONT-FAMILY:...; FONT-SIZE:...; COLOR:...; \">"
std::string fontStartTag(const FontTagChoice& choice);
inline constexpr const char* fontEndTag = "</FONT>";

}  // namespace authoring
