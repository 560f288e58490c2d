// SPDX-License-Identifier: GPL-3.0-or-later
// The colouring's state at a byte before the caret: its style where it is up to date, else the colouring's machine.
#include <algorithm>

#include "editor/HtmlStyler.h"
#include "typing/CaretWindow.h"

namespace typing {

int stateAfter(const CaretText& at, std::size_t n) {
    const std::string_view b = at.before;
    n = std::min(n, b.size());
    if (n == 0) return editor::htmlstyle::Plain;
    const std::size_t styled = std::min(at.styles.size(), b.size());
    if (n - 1 >= b.size() - styled) {
        const auto s = static_cast<unsigned char>(at.styles[at.styles.size() - (b.size() - (n - 1))]);
        return s < editor::htmlstyle::styleCount ? static_cast<int>(s) : static_cast<int>(editor::htmlstyle::Plain);
    }
    // "<" and ">" set the state whatever came before them, so the colouring's
    // state here follows from the bytes since the last of them.
    const std::size_t from = n > reach ? n - reach : 0;
    const std::size_t r = from + editor::htmlstyle::lastReset(b.data() + from, n - from);
    if (r == n) return editor::htmlstyle::Plain;  // text without tags stays plain
    const int s = b[r] == '<' ? editor::htmlstyle::Tag : editor::htmlstyle::TagEnd;
    return editor::htmlstyle::runState(b.data() + r + 1, n - r - 1, s);
}

}  // namespace typing
