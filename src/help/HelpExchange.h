// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's side of "Pathlet.ini": the help file at start, each help request, the quit mark at the end.
#pragma once

#include <cstdint>
#include <string>

#include "common/ProgramFolders.h"

namespace help {

inline constexpr const char* helpFileName = common::programfolders::helpFileName;
inline constexpr const char* viewerTitle = "Orvel V3.0";
// The viewer's program file, beside the editor's.
inline constexpr const char* viewerProgram = "pathlet";

// Writes HelpFile (its file part only) and Title (the editor's program file
// name when the title is empty) to "Pathlet.ini" in folder. False when the file
// could not be written.
bool recordHelpFile(const std::string& folder, const std::string& helpFile, const std::string& title,
                    const std::string& programName);

// What a request finds in the file besides writing itself into it.
struct RequestFound {
    std::string title;         // Title, or the editor's program file name when absent
    std::uint32_t handle = 0;  // HANDLE, 0 when absent or not a window id
};

// Writes LASTHELP = topic and LASTTIME "50", reading Title and HANDLE in the same pass.
RequestFound recordRequest(const std::string& folder, const std::string& topic, const std::string& programName);

// Writes LASTTIME "666"; returns HANDLE as it was.
std::uint32_t recordQuit(const std::string& folder);

}  // namespace help
