// The help viewer's rules over "Pathlet.ini": what it reads at start, what a poll means, what it leaves at its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/PathletIni.h"

namespace viewer {

inline constexpr const char* noHelp = "NoHelp";
inline constexpr const char* defaultTitle = "Pathlet";

// A window's outer position (frame) and inner size (the menu bar included).
struct WindowGeometry {
    std::int32_t x = 100;
    std::int32_t y = 200;
    std::int32_t width = 500;
    std::int32_t height = 300;
    bool operator==(const WindowGeometry&) const = default;
};

// A screen's usable area.
struct ScreenArea {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// What the viewer takes from the file at its start.
struct StartSettings {
    // False when no help file is named (HelpFile absent, empty or "NoHelp"):
    // the viewer then refuses to start.
    bool hasHelpFile = false;
    std::string helpFile;
    std::string title = defaultTitle;
    std::string topic;
    WindowGeometry geometry;
};

StartSettings readStartSettings(const pathletini::PathletIni& ini);

// What one poll of the file asks for.
enum class PollAction { Nothing, Request, Quit };
PollAction pollAction(const pathletini::PathletIni& ini);

// The keys written once the window is up: LASTTIME "999" and HANDLE.
std::vector<ini::KeyValue> startedValues(std::uint64_t handle);
// The marks written when the viewer ends: LASTTIME "000", LASTHELP "", HANDLE "0".
std::vector<ini::KeyValue> closingMarks();
// The closing marks followed by the window's geometry.
std::vector<ini::KeyValue> closingValues(const WindowGeometry& g);

// Smallest window that still shows the buttons, the address box and some page.
inline constexpr std::int32_t minimumWidth = 200;
inline constexpr std::int32_t minimumHeight = 120;

// A stored geometry that would not give a visible, usable window (too small,
// absurdly large, or with its top strip off every screen, as a minimised or
// half-lost window leaves it) is replaced by the default one, moved onto the
// first screen when even that would not be visible.
WindowGeometry usableGeometry(const WindowGeometry& stored, const std::vector<ScreenArea>& screens);

}  // namespace viewer
