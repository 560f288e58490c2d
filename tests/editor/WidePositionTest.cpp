// Positions that arrive in 32 bits made whole again.
#include <gtest/gtest.h>

#include "editor/WidePosition.h"

TEST(WidePosition, TheLow32BitsAreCompletedNearWhereTheChangeIs) {
    const long two31 = 1L << 31, two32 = 1L << 32;
    const struct {
        const char* name;
        long whole;      // the real position
        long reference;  // end of styled text, or the caret
    } rows[] = {
        {"small", 100, 50},
        {"just below 2 GiB", two31 - 1, two31 - 100},
        {"at 2 GiB", two31, two31 - 100},
        {"past 2 GiB", two31 + 1, 10},
        {"past 4 GiB", two32 + 1, two32 - 5},
        {"far past 4 GiB", 3 * two32 + 77, 3 * two32},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const int low = static_cast<int>(static_cast<unsigned int>(r.whole & 0xFFFFFFFFL));
        EXPECT_EQ(editor::positionAtOrAfter(low, r.reference), r.whole);
        EXPECT_EQ(editor::positionNear(low, r.reference), r.whole);
        EXPECT_EQ(editor::positionNear(low, r.whole + 1000), r.whole) << "a change just before the caret";
    }
}
