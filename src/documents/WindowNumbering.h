// SPDX-License-Identifier: GPL-3.0-or-later
// The numbering of child windows and their controls: documents and previews alike, one above the last.
#pragma once

#include <cstdint>
#include <vector>

namespace documents {

struct WindowNumbers {
    std::int32_t window;
    std::int32_t control;  // a document's control; the first free control number for a preview (its base)
};

// The numbers every open child window holds, in opening order. A new window
// takes one above the last window's numbers, or the first numbers when none is
// open; the numbers of a closed last window are given out again. Documents
// and previews draw from the one numbering, so no two share a number.
class WindowNumbering {
public:
    static constexpr std::int32_t firstWindow = 13;
    static constexpr std::int32_t firstControl = 226;
    // A preview reserves eight control numbers above its base; its browser takes the last.
    static constexpr std::int32_t previewControls = 8;

    // The numbers the next window takes.
    WindowNumbers next() const;
    // Records a window opened with `numbers`, whose highest control number is
    // `lastControl` (for a document its control, for a preview base + 8).
    void take(const WindowNumbers& numbers, std::int32_t lastControl);
    // The window has closed.
    void release(std::int32_t window);

    bool empty() const { return taken_.empty(); }

private:
    struct Taken {
        std::int32_t window;
        std::int32_t lastControl;
    };
    std::vector<Taken> taken_;
};

}  // namespace documents
