// SPDX-License-Identifier: GPL-3.0-or-later
// A page's twelve style rules, their text form in the page head, and the reader of that text.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "framework/Settings.h"

namespace styles {

// The rules in their fixed order: the order of the written block, of the Styles
// dialog's rows and of the values in a body settings file.
enum class StyleElement : int { ALink, AVisited, AHover, AActive, Body, Hr, H1, H2, H3, H4, H5, H6 };
inline constexpr int styleElementCount = 12;
inline StyleElement elementAt(int index) { return static_cast<StyleElement>(index); }
inline int indexOf(StyleElement e) { return static_cast<int>(e); }

// A choice that was never made is written as nothing after its property name.
inline constexpr int unsetChoice = -1;

enum Decoration : int { decorationNone = 0, underline = 1, lineThrough = 2, overline = 3, blink = 4 };
enum Weight : int { bold = 0, italic = 1, normal = 2, bolder = 3, lighter = 4 };
enum Alignment : int { center = 0, left = 1, right = 2 };

struct StyleRule {
    std::string size;                  // pixels as entered; for HR the line height
    framework::Colour foreColour = 0;  // for HR the line colour
    framework::Colour backColour = 0;  // for HR the border colour; 0 writes no background for links and headings
    int decoration = unsetChoice;
    int weight = unsetChoice;
    int alignment = unsetChoice;  // headings only
    std::string borderWidth;      // HR only

    bool operator==(const StyleRule&) const = default;
};

struct StyleSet {
    std::array<StyleRule, styleElementCount> rules;
    std::string backgroundImage;
    bool useBackgroundImage = false;

    StyleRule& rule(StyleElement e) { return rules[static_cast<std::size_t>(indexOf(e))]; }
    const StyleRule& rule(StyleElement e) const { return rules[static_cast<std::size_t>(indexOf(e))]; }
    bool operator==(const StyleSet&) const = default;
};

// "A:LINK", ..., "H6".
std::string_view selectorOf(StyleElement e);

// One rule's text, without a line feed.
std::string formatStyleRule(StyleElement e, const StyleSet& set);

// The title prefix written in front of a block when the head has no title.
inline constexpr std::string_view dummyTitlePrefix = "<TITLE>Dummy Title</TITLE>\n";
// The tail of a block that carries over no reserved part of an older one.
inline constexpr std::string_view defaultBlockTail = "<!RESERVED -- place custom body settings here -->\n</STYLE>\n";

// The Styles dialog's block: prefix, start tag, the twelve rules, then `tail`
// (the old block's reserved part, or defaultBlockTail).
std::string buildStyleBlock(const StyleSet& set, std::string_view titlePrefix, std::string_view tail);

// The fixed block of "Blank Page".
std::string fixedDefaultBlock(std::string_view titlePrefix);

// Reads one rule line positionally into the element's fields; fields whose
// punctuation the line lacks keep their values.
void parseStyleRule(StyleElement e, std::string_view line, StyleSet& set);

// Whether the page has a complete style block; when it has, the rules found
// (and the body tag's background image) are read into `set`.
bool readStyleBlock(std::string_view pageText, StyleSet& set);

// The default values; the background image name and the body's weight keep theirs.
void defaultStyleSet(StyleSet& set);

}  // namespace styles
