// SPDX-License-Identifier: GPL-3.0-or-later
// Reads and writes of "Pathlet.ini" done by the editor, each in one open-change-close pass.
#include "help/HelpExchange.h"

#include "common/PathParts.h"
#include "common/PathletIni.h"

namespace help {

using namespace common::pathletini;

// Each call is one locked read-modify-write of the file (see pathletini::update),
// so a request the viewer writes back meanwhile is never lost.

bool recordHelpFile(const std::string& folder, const std::string& helpFile, const std::string& title,
                    const std::string& programName) {
    bool valid = true;
    const bool written = update(folder + fileName, [&](PathletIni& ini) {
        valid = ini.set(
            {{helpFileKey, common::paths::filePart(helpFile)}, {titleKey, title.empty() ? programName : title}});
    });
    return valid && written;
}

RequestFound recordRequest(const std::string& folder, const std::string& topic, const std::string& programName) {
    RequestFound found;
    update(folder + fileName, [&](PathletIni& ini) {
        ini.set({{lastHelpKey, topic}, {lastTimeKey, requestMark}});
        found.title = ini.text(titleKey, programName);
        found.handle = parseHandle(ini.text(handleKey, "0"));
    });
    return found;
}

std::uint32_t recordQuit(const std::string& folder) {
    std::uint32_t handle = 0;
    update(folder + fileName, [&](PathletIni& ini) {
        handle = parseHandle(ini.text(handleKey, "0"));
        ini.set({{lastTimeKey, quitMark}});
    });
    return handle;
}

}  // namespace help
