// SPDX-License-Identifier: GPL-3.0-or-later
// A coverage-guided fuzzer of where a style block goes: any page, only the old block may go.
// Built by scripts/fuzz.sh with clang's libFuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "styles/StylePlaceCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        styles::checkOnlyTheOldBlockGoes(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::abort();
    }
    return 0;
}
