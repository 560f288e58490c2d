// SPDX-License-Identifier: GPL-3.0-or-later
// Entering and leaving nested loops: idle work pauses while any runs.
#include "framework/ModalLoops.h"

#include "framework/IdleStep.h"

namespace framework {

void ModalLoops::enter() {
    ++depth_;
    if (idle_) idle_->pause();
}

void ModalLoops::leave() {
    if (idle_) idle_->resume();
    --depth_;
}

}  // namespace framework
