// SPDX-License-Identifier: GPL-3.0-or-later
// The element and attribute table: its form, the void and raw-text elements, and looking names up.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "typing/HtmlNames.h"
#include "typing/TagScan.h"

namespace typing {

namespace {

// Lower-case letters, digits and "-", one blank between names: what offering
// and looking up by name rely on.
bool wellFormedList(std::string_view list) {
    // An empty list passes, as an element may have no attributes of its own. The check has to come
    // first, because front() and back() may not be called on an empty view.
    if (list.empty()) return true;
    // A blank at either end or two in a row would make namesOf() yield an empty name and put the
    // count of blanks out of step with the count of names.
    if (list.front() == ' ' || list.back() == ' ' || list.find("  ") != std::string_view::npos) return false;
    for (char c : list)
        if (!(c == ' ' || c == '-' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Splits at single blanks into a set, so a name listed twice is kept once: "id class id" gives two
// names.
std::set<std::string> namesOf(std::string_view list) {
    std::set<std::string> out;
    while (!list.empty()) {
        const std::size_t blank = list.find(' ');
        // For the last name `blank` is npos and substr takes the rest. The loop must then stop,
        // since npos + 1 wraps to 0 and nothing more would be removed.
        out.emplace(list.substr(0, blank));
        if (blank == std::string_view::npos) break;
        list.remove_prefix(blank + 1);
    }
    return out;
}

}  // namespace

TEST(HtmlNames, TableIsLowerCaseWithoutRepeats) {
    EXPECT_TRUE(wellFormedList(typing::globalAttributes()));
    // In a well-formed list the names number one more than the blanks. A repeat makes the set
    // smaller: "id class id" has two blanks, so three names are expected, but the set holds two.
    EXPECT_EQ(namesOf(typing::globalAttributes()).size(),
              static_cast<std::size_t>(
                  std::count(typing::globalAttributes().begin(), typing::globalAttributes().end(), ' ') + 1))
        << "a global attribute listed twice";
    for (const typing::Element& e : typing::htmlElements()) {
        // wellFormedList() allows blanks between names, so a single name needs the extra test for
        // none.
        EXPECT_TRUE(wellFormedList(e.name) && e.name.find(' ') == std::string_view::npos) << e.name;
        EXPECT_TRUE(wellFormedList(e.attributes)) << e.name;
        EXPECT_FALSE(e.closedBy && (e.flags & typing::VoidElement)) << e.name << ": a void element has no end tag";
    }
}

// Both sides are sets, so the order of the table does not matter, but a flag missing from one
// element or set on one too many fails the test.
TEST(HtmlNames, VoidAndRawTextElements) {
    std::set<std::string> voids, raw;
    for (const typing::Element& e : typing::htmlElements()) {
        if (e.flags & typing::VoidElement) voids.emplace(e.name);
        if (e.flags & typing::RawText) raw.emplace(e.name);
    }
    EXPECT_EQ(voids, (std::set<std::string>{"area", "base", "basefont", "br", "col", "embed", "frame", "hr", "img",
                                            "input", "isindex", "link", "meta", "param", "source", "track", "wbr"}));
    // The scans know them by name without the table.
    EXPECT_EQ(raw,
              (std::set<std::string>(std::begin(typing::scan::rawTextNames), std::end(typing::scan::rawTextNames))));
}

TEST(HtmlNames, FindsElementsInAnyLetterCase) {
    const struct {
        // A std::string, so that a row can hold a NUL byte: "B\0" with its length of 2 must not be
        // found as "b".
        std::string name;
        const char* found;  // nullptr: none
    } rows[] = {
        {"TABLE", "table"},
        {"table", "table"},
        {"TaBlE", "table"},
        {"H1", "h1"},
        {"BLOCKQUOTE", "blockquote"},
        {"FIGCAPTION", "figcaption"},
        {"a", "a"},
        {"wbr", "wbr"},
        {"", nullptr},
        {"TABLES", nullptr},
        {"TABL", nullptr},
        {"BLOCKQUOTES", nullptr},
        {std::string("B\0", 2), nullptr},
        {"\xC3\xA9", nullptr},
        {std::string(100000, 'A'), nullptr},
    };
    for (const auto& r : rows) {
        const typing::Element* e = typing::findElement(r.name);
        // "(none)" stands for a null result on both sides, so one comparison covers found and not
        // found without reading through a null pointer. The name is cut to 20 characters because
        // one row is 100000 long.
        EXPECT_EQ(e ? e->name : std::string_view("(none)"), r.found ? r.found : "(none)") << r.name.substr(0, 20);
    }
}

}  // namespace typing
