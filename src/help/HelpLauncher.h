// SPDX-License-Identifier: GPL-3.0-or-later
// Showing a help topic: the request in "Pathlet.ini", then a running viewer brought forward or a new one started.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "framework/HelpService.h"
#include "framework/Prompter.h"

namespace help {

class HelpLauncher : public framework::HelpService {
public:
    // folder: the editor's program folder (ending with "/"), where the viewer
    // lies; settingsFolder: where "Pathlet.ini" lies (the same folder in a copy
    // of its own); programName: the editor's own program file name.
    HelpLauncher(std::string folder, std::string settingsFolder, std::string programName,
                 framework::Prompter* prompter);
    HelpLauncher(const std::string& folder, std::string programName, framework::Prompter* prompter)
        : HelpLauncher(folder, folder, std::move(programName), prompter) {}

    // Writes the request; brings a running viewer forward and pauses, or starts
    // the viewer, or tells that it cannot be started.
    void showTopic(const std::string& topic) override;
    // Writes the quit mark and minimises a running viewer.
    void release();

    // The editor waits this long after bringing a running viewer forward, so
    // that the viewer (which polls once a second) has taken the request before
    // the editor goes on. Tests shorten it.
    std::chrono::milliseconds foregroundPause{2000};

    // The process id of the viewer this launcher last started, 0 when none.
    std::int64_t startedViewer() const { return startedViewer_; }
    std::string viewerPath() const { return folder_ + viewerProgram_; }

private:
    std::string folder_;
    std::string settingsFolder_;
    std::string programName_;
    std::string viewerProgram_;
    framework::Prompter* prompter_;
    std::int64_t startedViewer_ = 0;
};

}  // namespace help
