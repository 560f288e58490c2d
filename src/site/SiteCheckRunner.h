// SPDX-License-Identifier: GPL-3.0-or-later
// Runs Check Site or Check Page in the background, so that a window can show progress and offer Cancel.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "site/SiteCheck.h"

namespace site {

// One check at a time, on a thread of its own that shares the pages out among
// all cores. Nothing here touches widgets: a window polls `progress()` and
// `finished()` from a timer, or passes listeners that queue a call to its
// own thread (QMetaObject::invokeMethod with Qt::QueuedConnection).
class SiteCheckRunner {
public:
    struct Listeners {
        // Called on the checking threads, `progress` on several at once:
        // they must be safe to call from any thread and must not block long.
        std::function<void(const Progress&)> progress;
        std::function<void()> finished;  // once, after the report is ready (also when cancelled)
    };

    explicit SiteCheckRunner(CheckOptions options = {}, Listeners listeners = {});
    // Cancels a check still running and waits for its threads.
    ~SiteCheckRunner();
    SiteCheckRunner(const SiteCheckRunner&) = delete;
    SiteCheckRunner& operator=(const SiteCheckRunner&) = delete;

    // Starts a check; false, and nothing started, while one is running.
    bool startSite(const std::string& folder);
    bool startPage(const std::string& folder, const std::string& page, std::string bytes);

    // Asks the running check to stop and returns at once; its threads end
    // within a moment and `finished()` turns true with a cancelled report.
    void cancel();
    Progress progress() const;
    bool running() const;
    bool finished() const;
    // The report once finished (then the runner is free for the next check); nothing before.
    std::optional<SiteReport> takeReport();
    // Blocks until the running check has ended.
    void wait();

private:
    bool start(std::function<SiteReport(CheckControl&)> check);

    CheckOptions options_;
    Listeners listeners_;
    mutable std::mutex mutex_;
    std::shared_ptr<CheckControl> control_;
    std::optional<SiteReport> report_;
    bool running_ = false;
    std::thread thread_;
};

}  // namespace site
