// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer's rules over "Pathlet.ini": what it reads at start, what a poll means, what it leaves at its end.
#pragma once

#include <cstdint>
#include <optional>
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
    // False when no help file is named (HelpFile absent, empty or "NoHelp",
    // or a name whose file part names no file: "", "." or ".."): the viewer
    // then refuses to start.
    bool hasHelpFile = false;
    // The file part of HelpFile: the help file always lies in the program
    // folder, whatever folder the value names.
    std::string helpFile;
    std::string title = defaultTitle;
    std::string topic;
    WindowGeometry geometry;
};

StartSettings readStartSettings(const common::pathletini::PathletIni& ini);

// What one poll of the file asks for.
enum class PollAction { Nothing, Request, Quit };
PollAction pollAction(const common::pathletini::PathletIni& ini);

// The keys written once the window is up: LASTTIME "999" and HANDLE.
std::vector<common::ini::KeyValue> startedValues(std::uint64_t handle);

// Keys the viewer set but could not store (a folder it may not write, a full
// disk), with the version of the file they were meant for.
struct UnstoredWrite {
    std::optional<common::pathletini::FileStamp> file;
    std::vector<common::ini::KeyValue> values;
};

// What one poll does: the action, and the keys it writes (none: no rewrite).
struct PollPlan {
    PollAction action = PollAction::Nothing;
    std::vector<common::ini::KeyValue> writes;
};

// A poll of the file as read (seen: its stamp). While the file is the very
// version on which a write could not be stored, it holds nothing new: the
// request or mark in it was taken already, and the poll only tries that write
// again. Any other version is read afresh (pollAction): a request is taken
// with LASTTIME "999", and of the keys still unstored all but LASTTIME (which
// answered the older version) go along with it.
PollPlan planPoll(const common::pathletini::PathletIni& ini, const std::optional<common::pathletini::FileStamp>& seen,
                  const std::optional<UnstoredWrite>& unstored);

// What the viewer writes when its window is up, given the file now and the
// stamps of now and of the read at its start. Unchanged since then, or
// changed but without a new request or quit mark: the started values. A
// request or quit mark written meanwhile is left for the first poll, and only
// HANDLE is written.
std::vector<common::ini::KeyValue> startWrites(std::uint64_t handle, const common::pathletini::PathletIni& now,
                                               const std::optional<common::pathletini::FileStamp>& nowStamp,
                                               const std::optional<common::pathletini::FileStamp>& startStamp);
// The marks written when the viewer ends: LASTTIME "000", LASTHELP "", HANDLE "0".
std::vector<common::ini::KeyValue> closingMarks();
// The closing marks followed by the window's geometry.
std::vector<common::ini::KeyValue> closingValues(const WindowGeometry& g);

// Smallest window that still shows the buttons, the address box and some page.
inline constexpr std::int32_t minimumWidth = 200;
inline constexpr std::int32_t minimumHeight = 120;

// A stored geometry that would not give a visible, usable window (too small,
// absurdly large, or with its top strip off every screen, as a minimised or
// half-lost window leaves it) is replaced by the default one, moved onto the
// first screen when even that would not be visible.
WindowGeometry usableGeometry(const WindowGeometry& stored, const std::vector<ScreenArea>& screens);

}  // namespace viewer
