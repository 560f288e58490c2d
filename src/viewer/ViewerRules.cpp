// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer's start values, poll decision, closing values and geometry check.
#include "viewer/ViewerRules.h"

#include <algorithm>

#include "common/PathParts.h"

namespace viewer {

using namespace common::pathletini;

StartSettings readStartSettings(const PathletIni& ini) {
    StartSettings s;
    // The editor writes the file part only; a folder in front (a hand-edited
    // "../../etc/passwd") is dropped, so the viewer shows only files of its folder.
    s.helpFile = common::paths::filePart(ini.text(helpFileKey, noHelp));
    // Names that leave no file name name no help file either: the address
    // would be the folder itself or the one above it.
    s.hasHelpFile = !s.helpFile.empty() && s.helpFile != noHelp && s.helpFile != "." && s.helpFile != "..";
    s.title = ini.text(titleKey, defaultTitle);
    s.topic = ini.text(lastHelpKey, "");
    const WindowGeometry d;
    s.geometry.x = ini.number(winXKey, d.x);
    s.geometry.y = ini.number(winYKey, d.y);
    s.geometry.width = ini.number(winWKey, d.width);
    s.geometry.height = ini.number(winHKey, d.height);
    return s;
}

PollAction pollAction(const PathletIni& ini) {
    const std::int32_t mark = ini.number(lastTimeKey, 0);
    if (mark < requestsBelow) return PollAction::Request;
    if (mark == quitValue) return PollAction::Quit;
    return PollAction::Nothing;
}

std::vector<common::ini::KeyValue> startedValues(std::uint64_t handle) {
    return {{lastTimeKey, takenMark}, {handleKey, std::to_string(handle)}};
}

namespace {

bool sameVersion(const std::optional<FileStamp>& a, const std::optional<FileStamp>& b) { return a && b && *a == *b; }

}  // namespace

PollPlan planPoll(const PathletIni& ini, const std::optional<FileStamp>& seen,
                  const std::optional<UnstoredWrite>& unstored) {
    if (unstored && sameVersion(seen, unstored->file)) return {PollAction::Nothing, unstored->values};
    PollPlan plan{pollAction(ini), {}};
    if (plan.action == PollAction::Quit) return plan;
    if (unstored)
        for (const common::ini::KeyValue& kv : unstored->values)
            if (kv.first != lastTimeKey) plan.writes.push_back(kv);
    if (plan.action == PollAction::Request) plan.writes.push_back({lastTimeKey, takenMark});
    return plan;
}

std::vector<common::ini::KeyValue> startWrites(std::uint64_t handle, const PathletIni& now,
                                               const std::optional<FileStamp>& nowStamp,
                                               const std::optional<FileStamp>& startStamp) {
    if (!sameVersion(nowStamp, startStamp) && pollAction(now) != PollAction::Nothing)
        return {{handleKey, std::to_string(handle)}};
    return startedValues(handle);
}

std::vector<common::ini::KeyValue> closingMarks() {
    return {{lastTimeKey, endedMark}, {lastHelpKey, ""}, {handleKey, "0"}};
}

std::vector<common::ini::KeyValue> closingValues(const WindowGeometry& g) {
    std::vector<common::ini::KeyValue> values = closingMarks();
    values.insert(values.end(), {{winXKey, std::to_string(g.x)},
                                 {winYKey, std::to_string(g.y)},
                                 {winWKey, std::to_string(g.width)},
                                 {winHKey, std::to_string(g.height)}});
    return values;
}

namespace {

// How much of the window's top strip (where its title bar and buttons are)
// must lie on one screen for the window to be reachable.
constexpr std::int64_t reachableWidth = 100;
constexpr std::int64_t reachableHeight = 30;
constexpr std::int32_t largestSide = 16384;

bool sizeUsable(const WindowGeometry& g) {
    return g.width >= minimumWidth && g.height >= minimumHeight && g.width <= largestSide && g.height <= largestSide;
}

bool reachable(const WindowGeometry& g, const std::vector<ScreenArea>& screens) {
    for (const ScreenArea& s : screens) {
        const std::int64_t left = std::max<std::int64_t>(g.x, s.x);
        const std::int64_t right = std::min<std::int64_t>(std::int64_t{g.x} + g.width, std::int64_t{s.x} + s.width);
        const std::int64_t top = g.y;
        const bool topOnScreen = top >= s.y && top + reachableHeight <= std::int64_t{s.y} + s.height;
        if (topOnScreen && right - left >= reachableWidth) return true;
    }
    return false;
}

}  // namespace

WindowGeometry usableGeometry(const WindowGeometry& stored, const std::vector<ScreenArea>& screens) {
    if (screens.empty()) return sizeUsable(stored) ? stored : WindowGeometry{};
    if (sizeUsable(stored) && reachable(stored, screens)) return stored;
    WindowGeometry g;
    if (reachable(g, screens)) return g;
    const ScreenArea& s = screens.front();
    g.width = std::min(g.width, std::max(minimumWidth, s.width));
    g.height = std::min(g.height, std::max(minimumHeight, s.height));
    g.x = s.x + std::max(0, (s.width - g.width) / 2);
    g.y = s.y + std::max(0, (s.height - g.height) / 2);
    return g;
}

}  // namespace viewer
