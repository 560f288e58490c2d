// SPDX-License-Identifier: GPL-3.0-or-later
// What start-up reads from "Orvel.ini", and where the main window opens.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/IniFile.h"
#include "framework/Settings.h"
#include "framework/SettingsKeys.h"

namespace app {

// Everything read once at start-up.
struct StartupSettings {
    std::array<std::string, framework::settingskeys::recentCount> recentFiles;  // entry 1 at index 0
    std::int32_t tagCase = 0;
    std::int32_t fileCase = 0;
    framework::TypingAidSettings typing;
    framework::EditorSettings editor;
    std::string dictionary = "None";
    std::int32_t livePreview = 0;
    framework::WindowGeometry window;
};

namespace settings {

StartupSettings readStartupSettings(const common::ini::IniDocument& doc);

// Where and how large the main window opens, given the stored inner geometry,
// the primary display's size and the room its desktop leaves for windows: a
// stored size too small is replaced, one larger than that room is cut to it.
struct Placement {
    int width = 600;
    int height = 300;
    bool centred = true;  // false: place at (x, y)
    int x = 0;
    int y = 0;
};
Placement placeMainWindow(const framework::WindowGeometry& stored, int displayWidth, int displayHeight,
                          int availableWidth, int availableHeight);

}  // namespace settings

}  // namespace app
