// Positions that the control's notifications carry in 32 bits, made whole again.
#pragma once

#include <cstdint>

namespace editor {

// The control's Qt signals pass positions as int, which past 2 GiB keeps only
// their low 32 bits. The whole position is the one with those low bits that
// lies within the text of `length` bytes nearest to `near` (for a change the
// caret, which is where it happens or close to it; for a styling request the
// end of styled text). Below 4 GiB there is only one, so the position is exact
// whatever `near` is.
inline long wholePosition(int low32, long near, long length) {
    constexpr long span = 1L << 32;
    const long low = static_cast<long>(static_cast<std::uint32_t>(low32));
    if (length < span || near <= low) return low;
    const long k = (near - low + span / 2) / span;  // the candidate low + k * span nearest to near
    const long best = low + k * span;
    return best <= length ? best : best - span;
}

}  // namespace editor
