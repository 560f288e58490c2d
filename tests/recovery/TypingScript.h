// SPDX-License-Identifier: GPL-3.0-or-later
// The edits of the kill tests' typist: the same for a seed in the typist and in the test that checks it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

namespace recovery::recoverytest {

struct Edit {
    enum Kind { Insert, Delete, Save } kind = Insert;
    std::uint64_t at = 0;
    std::uint64_t length = 0;  // of a deletion
    std::string bytes;         // of an insertion
};

// Mostly a few bytes typed at a caret (every byte value, NUL included), some
// deletions, now and then a paste of tens of KiB, and a save about every
// saveOneIn edits (at most every 1000; never with 0).
class TypingScript {
public:
    explicit TypingScript(std::uint64_t seed, std::uint64_t saveOneIn = 1000)
        : random_(seed), savesIn1000_(saveOneIn == 0 ? 0 : 1000 / std::min<std::uint64_t>(saveOneIn, 1000)) {}

    Edit next(std::uint64_t textLength) {
        Edit e;
        caret_ = std::min(caret_, textLength);
        const std::uint64_t roll = random_() % 1000;
        if (roll < savesIn1000_) {
            e.kind = Edit::Save;
        } else if (roll < 300 && textLength > 0) {
            e.kind = Edit::Delete;
            e.at = random_() % textLength;
            e.length = std::min<std::uint64_t>(1 + random_() % 20, textLength - e.at);
            caret_ = e.at;
        } else {
            if (roll < 325 || random_() % 50 == 0) caret_ = random_() % (textLength + 1);
            e.at = caret_;
            e.bytes.resize(roll < 325 ? 20000 + random_() % 40000 : 1 + random_() % 3);
            for (char& c : e.bytes) c = static_cast<char>(random_());
            caret_ += e.bytes.size();
        }
        return e;
    }

    static void apply(const Edit& e, std::string& text) {
        if (e.kind == Edit::Insert)
            text.insert(e.at, e.bytes);
        else if (e.kind == Edit::Delete)
            text.erase(e.at, e.length);
    }

    // The page the typist starts from.
    static std::string startText(std::uint64_t seed, std::size_t size) {
        std::mt19937_64 random(seed ^ 0x9E3779B97F4A7C15u);
        std::string s(size, '\0');
        for (char& c : s) c = static_cast<char>(random());
        return s;
    }

private:
    std::mt19937_64 random_;
    std::uint64_t savesIn1000_;
    std::uint64_t caret_ = 0;
};

}  // namespace recovery::recoverytest
