// SPDX-License-Identifier: GPL-3.0-or-later
// Reading or writing a large file on a thread beside the event loop, with progress the user sees and may cancel.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace framework {

// Work that may take a while (opening or saving a file of hundreds of
// megabytes and more). The work runs on a thread of its own and tells how far
// it got; whoever runs it keeps the program's windows live meanwhile and may
// ask it to stop.
class LongWork {
public:
    enum class Kind { Opening, Saving };

    // Shared by the work and whoever waits for it; every member may be used
    // from either thread.
    class Progress {
    public:
        explicit Progress(std::uint64_t total) : total_(total) {}
        Progress(const Progress&) = delete;
        Progress& operator=(const Progress&) = delete;

        std::uint64_t total() const { return total_; }
        std::uint64_t done() const { return done_.load(std::memory_order_relaxed); }
        void advance(std::uint64_t bytes) { done_.fetch_add(bytes, std::memory_order_relaxed); }
        // Asks the work to stop; it looks between its blocks.
        void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
        bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    private:
        const std::uint64_t total_;
        std::atomic<std::uint64_t> done_{0};
        std::atomic<bool> cancelled_{false};
    };

    virtual ~LongWork() = default;

    // Runs `work` and returns once it has returned. `work` reads nothing of the
    // windows and touches no widget; it looks at progress.cancelled() between
    // its blocks.
    virtual void run(Kind kind, const std::string& fileName, Progress& progress, const std::function<void()>& work) = 0;
};

// Runs the work on the calling thread, with no window: for callers without an
// event loop (tools, tests of the files themselves).
class WorkInPlace final : public LongWork {
public:
    void run(Kind, const std::string&, Progress&, const std::function<void()>& work) override { work(); }
};

}  // namespace framework
