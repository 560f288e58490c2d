// SPDX-License-Identifier: GPL-3.0-or-later
// Check Site and Check Page: every page's links, targets and markup, on all cores, with progress and cancel.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "site/PageMarkup.h"
#include "site/SiteReport.h"

namespace site {

struct CheckOptions {
    unsigned threads = 0;                          // 0: one for each core
    std::uint64_t largestPage = 16 * 1024 * 1024;  // larger pages get a line and are not read
    MarkupLimits markup;
};

struct Progress {
    enum class Stage {
        Searching,  // listing the folders; `done` counts the pages found so far
        Checking,   // reading pages; `done` of `total`
        Linking,    // targets in other pages, pages nobody links to
        Done,
    };
    Stage stage = Stage::Searching;
    std::size_t done = 0;
    std::size_t total = 0;
};

// Shared between a check and whoever watches it, from any thread.
class CheckControl {
public:
    // Ends the check as soon as possible: between two pages, or inside one
    // within a few KiB of its bytes. The report then says `cancelled`.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    Progress progress() const;

    // Called on the checking threads, several at once, whenever the progress
    // moves (once for each page): it must not touch widgets, only queue a
    // call to the window's thread or note a value. Set it before the check starts.
    std::function<void(const Progress&)> onProgress;

    // For the check itself.
    const std::atomic<bool>& flag() const { return cancelled_; }
    void enter(Progress::Stage stage, std::size_t total);
    void step();
    std::atomic<std::size_t>& counter() { return done_; }

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<int> stage_{static_cast<int>(Progress::Stage::Searching)};
    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> total_{0};
};

// Every .htm and .html file below `folder`, each against the folder on disk.
// Blocks until done or cancelled; the pages are shared out among the threads,
// and the report is the same whatever their timing.
SiteReport checkSite(const std::string& folder, const CheckOptions& options, CheckControl& control);

// The same checks for one page whose current bytes are given (they need not
// be saved): `page` is where it is, or will be, on disk. Its links are looked
// up on disk and their targets read from the pages there, except links back
// to the page itself, which use `bytes`. Links from "/" and the limit of
// "outside the site" count from `folder`; a page that is not below `folder`
// counts from its own folder. Nothing is listed as unlinked.
SiteReport checkPage(const std::string& folder, const std::string& page, std::string_view bytes,
                     const CheckOptions& options, CheckControl& control);

}  // namespace site
