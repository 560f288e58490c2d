// SPDX-License-Identifier: GPL-3.0-or-later
// The preview window's layout rule at wide, borderline and narrow sizes.
#include <gtest/gtest.h>

#include "preview/PreviewLayout.h"

namespace preview {

using preview::Box;

// Each row pairs a client size with the boxes expected from it. The strip is max(w, 500) wide and
// the link field max(w - 252, 200), with Go starting 5 past the field's end. At 800 the field is
// 548 wide and Go sits at 207 + 548 + 5 = 760; at 300 both minimums hold and the strip reaches
// past the window.
TEST(LayoutPreview, Sizes) {
    const struct {
        const char* name;
        int w, h;
        // The browser gets the full width and the height left under the 40 high strip, not below
        // 0: a height of 30 gives 0, not -10.
        Box browser, strip, link, go;
    } rows[] = {
        {"wide", 800, 600, {0, 40, 800, 560}, {0, 0, 800, 40}, {207, 9, 548, 20}, {760, 2, 30, 30}},
        {"link_field_at_its_minimum",
         452,
         300,
         {0, 40, 452, 260},
         {0, 0, 500, 40},
         {207, 9, 200, 20},
         {412, 2, 30, 30}},
        {"strip_at_its_minimum", 500, 100, {0, 40, 500, 60}, {0, 0, 500, 40}, {207, 9, 248, 20}, {460, 2, 30, 30}},
        {"narrow_keeps_both_minimums",
         300,
         200,
         {0, 40, 300, 160},
         {0, 0, 500, 40},
         {207, 9, 200, 20},
         {412, 2, 30, 30}},
        {"lower_than_the_strip", 600, 30, {0, 40, 600, 0}, {0, 0, 600, 40}, {207, 9, 348, 20}, {560, 2, 30, 30}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const preview::PreviewLayout l = preview::layoutPreview(r.w, r.h);
        EXPECT_EQ(l.browser, r.browser);
        EXPECT_EQ(l.strip, r.strip);
        EXPECT_EQ(l.link, r.link);
        EXPECT_EQ(l.go, r.go);
        // The four buttons never move.
        EXPECT_EQ(l.back, (Box{2, 2, 50, 30}));
        EXPECT_EQ(l.next, (Box{52, 2, 50, 30}));
        EXPECT_EQ(l.stop, (Box{102, 2, 50, 30}));
        EXPECT_EQ(l.refresh, (Box{152, 2, 50, 30}));
    }
}

}  // namespace preview
