// SPDX-License-Identifier: GPL-3.0-or-later
// The settings every part of the editor shares: colours, the editor's look and window geometry.
#pragma once

#include <cstdint>
#include <string>

// Colours are stored as red + green * 256 + blue * 65536, the form the editing control takes.
using Colour = std::int32_t;

struct EditorSettings {
    std::int32_t viewSpace = 0;
    std::int32_t viewEol = 0;
    std::int32_t lineWrap = 0;
    Colour backColour = 15658751;
    std::string fontName = "Courier New";
    Colour textColour = 0;
    std::int32_t fontSize = 16;
    Colour caretLineColour = 15658751;
    Colour commentColour = 47872;
    Colour quoteColour = 16711680;
    Colour tagColour = 255;
};

struct WindowGeometry {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

namespace colour {
// "RRGGBB" upper-case hex from a stored colour value.
std::string toHtmlHex(Colour c);
inline int red(Colour c) { return c & 0xFF; }
inline int green(Colour c) { return (c >> 8) & 0xFF; }
inline int blue(Colour c) { return (c >> 16) & 0xFF; }
inline Colour fromRgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
}  // namespace colour
