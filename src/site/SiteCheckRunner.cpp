// SPDX-License-Identifier: GPL-3.0-or-later
// Runs Check Site or Check Page in the background, so that a window can show progress and offer Cancel.
#include "site/SiteCheckRunner.h"

#include <cerrno>
#include <new>
#include <utility>

#include "site/SiteFolder.h"
#include "site/SiteTexts.h"

namespace site {

SiteCheckRunner::SiteCheckRunner(CheckOptions options, Listeners listeners)
    : options_(std::move(options)), listeners_(std::move(listeners)) {}

SiteCheckRunner::~SiteCheckRunner() {
    cancel();
    wait();
}

bool SiteCheckRunner::startSite(const std::string& folder) {
    return start([folder, options = options_](CheckControl& control) { return checkSite(folder, options, control); });
}

bool SiteCheckRunner::startPage(const std::string& folder, const std::string& page, std::string bytes) {
    return start([folder, page, bytes = std::move(bytes), options = options_](CheckControl& control) {
        return checkPage(folder, page, bytes, options, control);
    });
}

bool SiteCheckRunner::start(std::function<SiteReport(CheckControl&)> check) {
    std::unique_lock lock(mutex_);
    if (running_) return false;
    // The thread of the check before has ended (running_ is false) but may not be joined yet.
    if (thread_.joinable()) thread_.join();
    auto control = std::make_shared<CheckControl>();
    control->onProgress = listeners_.progress;
    control_ = control;
    report_.reset();
    running_ = true;
    thread_ = std::thread([this, control, check = std::move(check)] {
        SiteReport report;
        try {
            report = check(*control);
        } catch (const std::bad_alloc&) {
            // Only the lists of a vast site can get here: each page's own shortage is a line of its own.
            report = SiteReport{};
            report.problems.push_back(
                SiteProblem{".", 0, 0, texts::checkFailed(reasonOf(ENOMEM)), ProblemKind::NotChecked});
        }
        {
            std::lock_guard done(mutex_);
            report_ = std::move(report);
            running_ = false;
        }
        if (listeners_.finished) listeners_.finished();
    });
    return true;
}

void SiteCheckRunner::cancel() {
    std::lock_guard lock(mutex_);
    if (control_) control_->cancel();
}

Progress SiteCheckRunner::progress() const {
    std::lock_guard lock(mutex_);
    return control_ ? control_->progress() : Progress{};
}

bool SiteCheckRunner::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

bool SiteCheckRunner::finished() const {
    std::lock_guard lock(mutex_);
    return !running_ && report_.has_value();
}

std::optional<SiteReport> SiteCheckRunner::takeReport() {
    std::lock_guard lock(mutex_);
    if (running_ || !report_) return std::nullopt;
    std::optional<SiteReport> out = std::move(report_);
    report_.reset();
    return out;
}

void SiteCheckRunner::wait() {
    std::thread ending;
    {
        std::lock_guard lock(mutex_);
        ending = std::move(thread_);
    }
    if (ending.joinable()) ending.join();
}

}  // namespace site
