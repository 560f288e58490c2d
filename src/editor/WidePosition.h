// Positions that the control's notifications carry in 32 bits, made whole again.
#pragma once

#include <cstdint>

namespace editor {

// The control's Qt signals pass positions as int, which past 2 GiB keeps only
// their low 32 bits. The whole position is the one with those low bits that
// lies at or after `from` (a styling request always reaches past the end of
// styled text) ...
inline long positionAtOrAfter(int low32, long from) {
    const std::uint32_t ahead = static_cast<std::uint32_t>(low32) - static_cast<std::uint32_t>(from);
    return from + static_cast<long>(ahead);
}

// ... or the one nearest to `near` (a change happens where the caret is, or
// close to it).
inline long positionNear(int low32, long near) {
    const auto step = static_cast<std::int32_t>(static_cast<std::uint32_t>(low32) - static_cast<std::uint32_t>(near));
    return near + step;
}

}  // namespace editor
