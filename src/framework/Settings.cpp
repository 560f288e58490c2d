// SPDX-License-Identifier: GPL-3.0-or-later
// Colour values in their HTML form.
#include "framework/Settings.h"

#include <cstdio>

std::string colour::toHtmlHex(Colour c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", red(c), green(c), blue(c));
    return buf;
}
