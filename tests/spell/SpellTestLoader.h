// SPDX-License-Identifier: GPL-3.0-or-later
// Running the background load of the spell checker's tests to its end, without an event loop.
#pragma once

#include <cstddef>

#include "spell/DictionaryLoader.h"

namespace spell::spelltest {

// Steps until the load is over; the count of steps taken.
inline std::size_t runToEnd(spell::DictionaryLoader& loader, std::size_t limit = 50'000'000) {
    std::size_t steps = 0;
    while (loader.loading() && steps < limit) {
        loader.step();
        ++steps;
    }
    return steps;
}

}  // namespace spell::spelltest
