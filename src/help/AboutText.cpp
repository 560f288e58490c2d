// SPDX-License-Identifier: GPL-3.0-or-later
// Building the About box's texts and writing the build date with English day and month names.
#include "help/AboutText.h"

#include <array>
#include <chrono>

namespace help {

namespace {

// Sunday stands first because weekday::c_encoding() numbers the days from 0 for Sunday to 6 for
// Saturday.
constexpr std::array<const char*, 7> dayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};
// The empty entry at 0 lets a month counted from 1 be the index itself, so 11 picks "November".
constexpr std::array<const char*, 13> monthNames = {"",        "January",  "February", "March",  "April",
                                                    "May",     "June",     "July",     "August", "September",
                                                    "October", "November", "December"};

}  // namespace

std::string aboutDate(int year, int month, int day) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    // ok() turns away dates such as 30 February. The month is also tested as the int it came in,
    // because chrono::month stores only a small number: 257 could be narrowed to a valid month and
    // would still index past the end of monthNames.
    if (!date.ok() || month < 1 || month > 12 || day < 1) return {};
    // sys_days turns the date into a count of days, from which the weekday follows: 2010, 11, 30
    // gives index 2, "Tuesday".
    const weekday wd{sys_days{date}};
    return std::to_string(year) + " " + dayNames[wd.c_encoding()] + "," + monthNames[static_cast<std::size_t>(month)] +
           " " + std::to_string(day);
}

AboutTexts aboutTexts(const std::string& programFile, const std::string& maker, const std::string& description,
                      const std::string& version, const std::string& buildDate, const std::string& address) {
    AboutTexts t;
    t.heading = "About ";
    t.program = "'" + programFile + "'";
    t.maker = maker;
    t.body = t.program + " " + description + "\r\n\r\nVer. " + version + ", date " + buildDate + "\r\n";
    t.link = "Visit '" + maker + "' online";
    t.address = address;
    return t;
}

}  // namespace help
