// SPDX-License-Identifier: GPL-3.0-or-later
// HTML element and attribute names: which elements are void, hold raw text or may leave out their end tag.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace typing {

// Groups of elements by what their start tag closes: an element whose end tag
// may be left out is closed by the start tag of any element of its `closedBy`
// groups that follows it at the same level.
enum CloseGroup : std::uint16_t {
    BlockGroup = 1 << 0,         // blocks and lists: a P ends before them
    ListItemGroup = 1 << 1,      // LI
    DefinitionGroup = 1 << 2,    // DT, DD
    CellGroup = 1 << 3,          // TD, TH
    RowGroup = 1 << 4,           // TR
    TableSectionGroup = 1 << 5,  // THEAD, TBODY, TFOOT
    ColumnGroupGroup = 1 << 6,   // COLGROUP
    OptionGroup = 1 << 7,        // OPTION
    OptionListGroup = 1 << 8,    // OPTGROUP
    RubyTextGroup = 1 << 9,      // RT, RP
    PageBodyGroup = 1 << 10,     // BODY, FRAMESET: a HEAD ends before them
};

enum ElementFlag : std::uint8_t {
    VoidElement = 1,  // no content and no end tag (BR, IMG, ...)
    RawText = 2,      // the body is text up to the element's own end tag (SCRIPT, STYLE)
};

struct Element {
    std::string_view name;  // lower case
    std::uint8_t flags;
    std::uint16_t groups;
    std::uint16_t closedBy;       // 0 unless the end tag may be left out
    std::string_view attributes;  // its own attributes, lower case, separated by blanks
};

// Every element of HTML 4.01 (strict, transitional and frameset) and of the
// current HTML standard, sorted by name.
std::span<const Element> htmlElements();

// The attributes every element takes: those of HTML 4.01 for (nearly) all
// elements, the current standard's global attributes and its global event
// handlers; lower case, separated by blanks.
std::string_view globalAttributes();

// The element of that name in any letter case, or nullptr.
const Element* findElement(std::string_view name);

}  // namespace typing
