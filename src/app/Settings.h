// The program's settings as read from "Orvel.ini", and the rules applied to them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "IniFile.h"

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

// Everything read once at start-up.
struct StartupSettings {
    std::array<std::string, 10> recentFiles;  // entry 1 at index 0
    std::int32_t tagCase = 0;
    std::int32_t fileCase = 0;
    EditorSettings editor;
    std::string dictionary = "None";
    WindowGeometry window;
};

namespace settings {

inline constexpr const char* fileName = "Orvel.ini";

StartupSettings readStartupSettings(const ini::IniDocument& doc);

// Key names in group "Colors".
inline constexpr const char* colorsGroup = "Colors";

// Where and how large the main window opens, given the stored inner geometry and
// the primary display's size.
struct Placement {
    int width = 600;
    int height = 300;
    bool centred = true;  // false: place at (x, y)
    int x = 0;
    int y = 0;
};
Placement placeMainWindow(const WindowGeometry& stored, int displayWidth, int displayHeight);

}  // namespace settings

namespace colour {
// "RRGGBB" upper-case hex from a stored colour value.
std::string toHtmlHex(Colour c);
inline int red(Colour c) { return c & 0xFF; }
inline int green(Colour c) { return (c >> 8) & 0xFF; }
inline int blue(Colour c) { return (c >> 16) & 0xFF; }
inline Colour fromRgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
}  // namespace colour
