// Positions that arrive in 32 bits made whole again.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/WidePosition.h"

TEST(WidePosition, TheLow32BitsAreCompletedNearWhereTheChangeIs) {
    // These shifts need a long of 64 bits.
    const long two31 = 1L << 31, two32 = 1L << 32;
    const struct {
        const char* name;
        long whole;      // the real position
        long reference;  // the caret, or the end of styled text
        long length;     // of the text
    } rows[] = {
        {"small", 100, 50, 1000},
        {"just below 2 GiB", two31 - 1, two31 - 100, two31},
        {"at 2 GiB", two31, two31 - 100, two31 + 1},
        {"past 2 GiB, far from the caret", two31 + 1, 10, two31 + 2},
        {"near the end of a 4 GiB text, the caret at its start", two32 - 2, 0, two32 - 1},
        {"past 4 GiB", two32 + 1, two32 - 5, two32 + 2},
        {"far past 4 GiB", 3 * two32 + 77, 3 * two32, 4 * two32},
        {"below 4 GiB in a longer text, the caret near", 5, 100, two32 + 10},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Keeps the low half as a signed int, so 2 GiB arrives as -2147483648.
        const int low = static_cast<int>(static_cast<unsigned int>(r.whole & 0xFFFFFFFFL));
        // The reference chooses among positions sharing these low bits, and the length rules some
        // out. With -2 and the caret at 0, the nearest candidate is negative, so 4 GiB - 2 is the
        // answer. With 5 and the caret at 100, 4 GiB + 5 also fits the text, but 5 is nearer.
        EXPECT_EQ(editor::wholePosition(low, r.reference, r.length), r.whole);
        EXPECT_EQ(editor::wholePosition(low, std::min(r.whole + 1000, r.length), r.length), r.whole)
            << "a change just before the caret";
    }
}
