// SPDX-License-Identifier: GPL-3.0-or-later
// Window and control numbers in opening order, one above the last.
#include "documents/WindowNumbering.h"

#include <algorithm>

namespace documents {

WindowNumbers WindowNumbering::next() const {
    if (taken_.empty()) return {firstWindow, firstControl};
    const Taken& last = taken_.back();
    return {last.window + 1, last.lastControl + 1};
}

void WindowNumbering::take(const WindowNumbers& numbers, std::int32_t lastControl) {
    taken_.push_back({numbers.window, lastControl});
}

void WindowNumbering::release(std::int32_t window) {
    const auto it = std::find_if(taken_.begin(), taken_.end(), [&](const Taken& t) { return t.window == window; });
    if (it != taken_.end()) taken_.erase(it);
}

}  // namespace documents
