// SPDX-License-Identifier: GPL-3.0-or-later
// The part of the text around the caret that the typing rules read, and the colouring's state in it.
#pragma once

#include "typing/TypingAids.h"

namespace typing {

// The same caret with `before` cut to its last `reach` bytes, `after` to its
// first `reach` and the styles to the bytes kept, so that indices into the
// three agree and no rule reads further.
inline CaretText withinReach(const CaretText& at) {
    CaretText t = at;
    if (t.before.size() > reach) t.before.remove_prefix(t.before.size() - reach);
    if (t.after.size() > reach) t.after = t.after.substr(0, reach);
    if (t.styles.size() > t.before.size()) t.styles.remove_prefix(t.styles.size() - t.before.size());
    return t;
}

// Document position of before[i].
inline Position positionBefore(const CaretText& t, std::size_t i) {
    return t.caret - static_cast<Position>(t.before.size()) + static_cast<Position>(i);
}
// Document position of after[i].
inline Position positionAfter(const CaretText& t, std::size_t i) { return t.caret + static_cast<Position>(i); }

}  // namespace typing
