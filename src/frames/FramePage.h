// SPDX-License-Identifier: GPL-3.0-or-later
// The frameset page of the frame page builder: panel sizes, frame lines and the whole page text.
#pragma once

#include <array>
#include <string>

namespace frames {

inline constexpr int panelCount = 5;

// Panels by number: 1 top, 2 centre, 3 bottom, 4 left, 5 right.
enum class Layout {
    rows,     // 1 and 3 span the width; 4, 2 and 5 side by side between them
    columns,  // 4 and 5 span the height; 1, 2 and 3 above one another between them
};

struct FramePanel {
    bool enabled = true;
    bool scroll = false;
    bool fixed = false;   // "NORESIZE"
    bool pixels = false;  // the size counts pixels instead of percent
    int size = 0;         // 0 takes the rest of the space
};

struct FrameOptions {
    Layout layout = Layout::columns;
    std::array<FramePanel, panelCount> panels;
    std::array<std::string, panelCount> pages;  // the page of each panel, relative, with "/"
    std::string title = "Page Title";

    FramePanel& panel(int k) { return panels[static_cast<std::size_t>(k - 1)]; }
    const FramePanel& panel(int k) const { return panels[static_cast<std::size_t>(k - 1)]; }
    const std::string& page(int k) const { return pages[static_cast<std::size_t>(k - 1)]; }
};

// Panel k's size when it is enabled and in percent; -1 otherwise.
int panelPercent(const FrameOptions& options, int k);

// Keeps the percentages of the line of three panels that k belongs to at 100
// after k's size changed, adjusting the two others of the line. Returns the
// panels whose sizes were written (bit k - 1 for panel k), k itself included
// when its size was limited to 100.
unsigned rebalancePercentages(FrameOptions& options, int k);

// The size of panel k in a ROWS or COLS list: empty when disabled, "*" for 0,
// otherwise the number, with "%" unless it counts pixels.
std::string panelSizeText(const FrameOptions& options, int k);

// The FRAME line of panel k, ended by a line feed; empty when disabled.
std::string frameLine(const FrameOptions& options, int k);

// The whole frameset page, lines ended by a line feed.
std::string buildFramePage(const FrameOptions& options);

}  // namespace frames
