// SPDX-License-Identifier: GPL-3.0-or-later
// Long work on a worker thread under the loop guard, with a progress window after half a second.
#pragma once

#include <chrono>

#include "framework/LongWork.h"
#include "framework/ModalLoops.h"

namespace framework {

// The program's way to run long work: the work runs on a thread of its own
// while a nested event loop runs under the loop guard, so the windows repaint
// and answer the window manager, commands wait and input is dropped. Work
// still running after `showAfter` shows a window with the file's name, a bar
// and Cancel (Escape and the window's close box cancel too); work that ends
// sooner shows nothing.
class ProgressWork final : public LongWork {
public:
    static constexpr std::chrono::milliseconds showAfter{500};

    explicit ProgressWork(ModalLoops& loops) : loops_(loops) {}
    void run(Kind kind, const std::string& fileName, Progress& progress, const std::function<void()>& work) override;

    // The window's title for each kind of work.
    static const char* title(Kind kind);

private:
    ModalLoops& loops_;
};

}  // namespace framework
