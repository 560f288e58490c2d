// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the About box, built from its parameters and the build date; no widgets.
#pragma once

#include <string>

namespace help {

struct AboutTexts {
    std::string heading;  // "About "
    std::string program;  // the program file's name between single quotes
    std::string maker;
    std::string body;
    std::string link;     // "Visit '" + maker + "' online"
    std::string address;  // the maker's web site
};

// A date as the About box writes it: year, blank, weekday name, comma, month
// name, blank, day ("2010 Tuesday,November 30"). month counts from 1; the
// weekday is worked out from the date. Empty for a date that does not exist.
std::string aboutDate(int year, int month, int day);

AboutTexts aboutTexts(const std::string& programFile, const std::string& maker, const std::string& description,
                      const std::string& version, const std::string& buildDate, const std::string& address);

}  // namespace help
