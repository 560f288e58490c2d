// SPDX-License-Identifier: GPL-3.0-or-later
// The settings every part of the editor shares: folders, colours, the editor's look and window geometry.
#pragma once

#include <cstdint>
#include <string>

#include "common/ProgramFolders.h"

namespace framework {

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

// Help while typing HTML (Edit > Typing Aids): 1 on, 0 off.
struct TypingAidSettings {
    std::int32_t closeTags = 0;
    std::int32_t showMatchingTag = 1;
    std::int32_t offerNames = 0;
};

struct WindowGeometry {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The program's folders and the settings read at start, shared by every part
// of the editor. Commands that change a setting keep it here and write it back
// at once.
struct Settings {
    // Folders end with "/". The program folder holds both programs; the
    // settings folder "Orvel.ini", "user.dic" and "Pathlet.ini" (the program
    // folder itself in a copy of its own, a per-user folder in an installed
    // copy); the data folder the help file.
    std::string programFolder;
    std::string settingsFolder;
    std::string dataFolder;
    std::string settingsFile;
    // Where file boxes start; the folder of a file named on the command line.
    std::string documentFolder;
    // Where documentFolder starts: the program folder, or the home folder when
    // the settings are kept per user.
    std::string firstDocumentFolder;
    // Why the settings folder cannot be used, told at start; empty when it can.
    std::string settingsFolderProblem;
    // Where records of unsaved text are kept for after a crash (no "/" at the
    // end); empty keeps none.
    std::string recoveryFolder;

    EditorSettings editor;
    std::int32_t tagCase = 0;   // "LCase Tags"
    std::int32_t fileCase = 0;  // "LCase Files"
    TypingAidSettings typing;
    std::string dictionary = "None";
    std::int32_t livePreview = 0;  // "Live Preview"
    WindowGeometry storedGeometry;

    // A copy of its own: every file in the one folder.
    void setProgramFolder(const std::string& folder);
    // The folders found by the folder rule; documents start in the home folder
    // when the settings are kept per user.
    void setFolders(const common::programfolders::Folders& folders, const std::string& homeFolder);

    // One-key writers of the settings file; each write reaches the disk at once.
    // A failed write leaves the value changed in memory only.
    void writeSettingNumber(const std::string& group, const std::string& key, std::int32_t value) const;
    void writeSettingText(const std::string& group, const std::string& key, const std::string& text) const;
};

namespace colour {
// "RRGGBB" upper-case hex from a stored colour value.
std::string toHtmlHex(Colour c);
inline int red(Colour c) { return c & 0xFF; }
inline int green(Colour c) { return (c >> 8) & 0xFF; }
inline int blue(Colour c) { return (c >> 16) & 0xFF; }
inline Colour fromRgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
}  // namespace colour

}  // namespace framework
