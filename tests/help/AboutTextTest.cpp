// SPDX-License-Identifier: GPL-3.0-or-later
// The About box's texts and its form of the build date.
#include <gtest/gtest.h>

#include "help/AboutText.h"

namespace help {

// Each expected string has the year first, then the weekday, a comma with no space after it, the
// month name and an unpadded day, so 2000-1-1 gives "2000 Saturday,January 1". A date not on the
// calendar gives an empty string: 29 February passes for 2024, a leap year, and fails for 2023.
TEST(AboutText, DateWithWeekdayAndMonthNames) {
    const struct {
        int y, m, d;
        const char* text;
    } rows[] = {
        {2010, 11, 30, "2010 Tuesday,November 30"},
        {2024, 2, 29, "2024 Thursday,February 29"},
        {2000, 1, 1, "2000 Saturday,January 1"},
        {2023, 12, 31, "2023 Sunday,December 31"},
        {2026, 6, 15, "2026 Monday,June 15"},
        {2023, 2, 29, ""},  // no such day
        {2023, 13, 1, ""},
        {2023, 0, 1, ""},
        {2023, 4, 0, ""},
    };
    for (const auto& r : rows) EXPECT_EQ(help::aboutDate(r.y, r.m, r.d), r.text) << r.y << "-" << r.m << "-" << r.d;
}

TEST(AboutText, TheSixTexts) {
    const help::AboutTexts t = help::aboutTexts("orvel", "Drumlo", "HTML Editor and FTP", "V3.0",
                                                "2010 Tuesday,November 30", "https://x.example/");
    EXPECT_EQ(t.heading, "About ");
    EXPECT_EQ(t.program, "'orvel'");
    EXPECT_EQ(t.maker, "Drumlo");
    // The body joins name, description, version and date. Its lines end in CR LF, with an empty
    // line between the two text lines.
    EXPECT_EQ(t.body, "'orvel' HTML Editor and FTP\r\n\r\nVer. V3.0, date 2010 Tuesday,November 30\r\n");
    EXPECT_EQ(t.link, "Visit 'Drumlo' online");
    EXPECT_EQ(t.address, "https://x.example/");
}

}  // namespace help
