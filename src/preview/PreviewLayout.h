// SPDX-License-Identifier: GPL-3.0-or-later
// Where the browser, the button strip and its controls go in a preview window of a given size.
#pragma once

namespace preview {

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};

struct PreviewLayout {
    Box browser;  // in the window
    Box strip;    // in the window
    // In the strip:
    Box back, next, stop, refresh, link, go;
};

// w and h: the window's inner size. The strip is never narrower than 500 and the
// link field never narrower than 200; a narrower window cuts them off at its edge.
PreviewLayout layoutPreview(int w, int h);

}  // namespace preview
