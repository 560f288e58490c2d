// SPDX-License-Identifier: GPL-3.0-or-later
// The preview window's fixed layout rule.
#include "preview/PreviewLayout.h"

#include <algorithm>

namespace preview {

PreviewLayout layoutPreview(int w, int h) {
    PreviewLayout l;
    // A window lower than the strip leaves the browser no room rather than a negative height.
    l.browser = {0, 40, std::max(w, 0), std::max(h - 40, 0)};
    l.strip = {0, 0, std::max(w, 500), 40};
    l.back = {2, 2, 50, 30};
    l.next = {52, 2, 50, 30};
    l.stop = {102, 2, 50, 30};
    l.refresh = {152, 2, 50, 30};
    const int f = std::max(w - 252, 200);
    l.link = {207, 9, f, 20};
    l.go = {f + 212, 2, 30, 30};
    return l;
}

}  // namespace preview
