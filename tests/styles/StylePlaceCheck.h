// SPDX-License-Identifier: GPL-3.0-or-later
// The rule a placed style block must keep, shared by the table tests and the fuzzer.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "styles/StylePlace.h"

namespace styles {

// Throws when placing a new block in `page` removes anything but a whole old
// head block (its start tag through its first end tag and the rest of that line
// when blank), or changes any byte outside the removed region.
inline void checkOnlyTheOldBlockGoes(const std::string& page) {
    const styles::StylePlace place = styles::locateStylePlace(page);
    if (place.error != styles::PlaceError::none) return;
    const std::string block = "<STYLE TYPE=\"TEXT/CSS\">\nNEW\n</STYLE>\n";
    const styles::PlacedPage placed = styles::putStyleBlock(page, 0, place, block);
    if (place.start > page.size() || place.removed > page.size() - place.start)
        throw std::logic_error("the region lies outside the page");
    const std::string expected = page.substr(0, place.start) + block + page.substr(place.start + place.removed);
    if (placed.text != expected) throw std::logic_error("bytes outside the region changed");
    if (place.removed == 0) return;
    // Tags are those of the page's two forms, all capitals or all small letters.
    const std::string_view whole(page);
    const std::string_view removed = whole.substr(place.start, place.removed);
    auto first = [](std::string_view text, std::string_view upper, std::string_view lower) {
        return std::min(text.find(upper), text.find(lower));
    };
    if (removed.rfind("<STYLE TYPE=", 0) != 0 && removed.rfind("<style type=", 0) != 0)
        throw std::logic_error("the region does not start at a style block");
    const std::size_t end = first(removed, "</STYLE>", "</style>");
    if (end == std::string::npos) throw std::logic_error("the region holds no end tag");
    if (first(removed, "</HEAD>", "</head>") != std::string::npos)
        throw std::logic_error("the region passes the head's end");
    for (std::size_t i = end + 8; i < removed.size(); ++i)
        if (removed[i] != ' ' && removed[i] != '\t' && removed[i] != '\r' && removed[i] != '\n')
            throw std::logic_error("the region takes text after the block's end tag");
    if (first(whole.substr(0, place.start), "</HEAD>", "</head>") != std::string::npos)
        throw std::logic_error("the block removed lies after the head's end");
}

}  // namespace styles
