// SPDX-License-Identifier: GPL-3.0-or-later
// Offer Names: element names after "<", an element's attributes inside its start tag, and where nothing is offered.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MarkedPage.h"
#include "typing/TypingAids.h"

namespace typing {

using typing::offeredNames;
using typingtest::MarkedPage;

namespace {

using namespace std::string_literals;
using Names = std::vector<std::string>;

// `typed` is how many characters of the name stand before the caret, 3 for "<TAB|". Its default of
// 0 suits the rows where nothing is offered.
struct Row {
    const char* name;
    std::string page;  // "|" is the caret
    Names names;       // empty: nothing offered
    std::size_t typed = 0;
    bool lowerTags = false;
};

// Returns the whole offer for one page, for check() and for the tests that look at single names in
// a long list.
typing::NameOffer offerAt(const std::string& page, bool lowerTags,
                          typingtest::Styles styles = typingtest::Styles::All) {
    // A named local, because at() gives views into the page's strings and they must last until
    // offeredNames() has returned.
    const MarkedPage p(page);
    // EXPECT and not ASSERT, as ASSERT returns without a value and cannot be used in a function
    // that has one to return.
    EXPECT_TRUE(p.valid()) << page;
    return offeredNames(p.at(styles), lowerTags);
}

// The lists are compared as vectors, so the order of the names counts as well as which ones are
// there.
void check(const Row& r) {
    for (auto styles : typingtest::everyStyles) {
        const typing::NameOffer offer = offerAt(r.page, r.lowerTags, styles);
        EXPECT_EQ(offer.names, r.names) << r.name << ", " << typingtest::nameOf(styles);
        EXPECT_EQ(offer.typed, r.typed) << r.name << ", " << typingtest::nameOf(styles);
    }
}

// Compares letter by letter, case included, so "CLEAR" is not found in a list that offers "clear".
bool has(const Names& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// The typed letters choose the case of the offer: "<H|" gives upper case, while one lower-case
// letter, as in "<Ta|", gives lower. With `lowerTags` even "<TA|" gives "table". A name typed in
// full, such as "P", is still offered along with the longer ones.
TEST(OfferNames, ElementNamesBeginningWithWhatWasTyped) {
    const Row rows[] = {
        {"one_upper_letter", "<H|", {"H1", "H2", "H3", "H4", "H5", "H6", "HEAD", "HEADER", "HGROUP", "HR", "HTML"}, 1},
        {"one_lower_letter",
         "<t|",
         {"table", "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "time", "title", "tr", "track", "tt"},
         1},
        {"filtered_as_typing_goes_on", "<TAB|", {"TABLE"}, 3},
        {"mixed_case_typed_gives_lower", "<Ta|", {"table"}, 2},
        {"lcase_tags_gives_lower", "<TA|", {"table"}, 2, true},
        {"html_4_elements_too", "<FRA|", {"FRAME", "FRAMESET"}, 3},
        {"after_a_tag", "<B><I|", {"I", "IFRAME", "IMG", "INPUT", "INS", "ISINDEX"}, 1},
        {"after_a_comment", "<!-- x --><BA|", {"BASE", "BASEFONT"}, 2},
        {"after_cr_lf", "<P>\r\n<BL|", {"BLOCKQUOTE"}, 2},
        {"after_a_nul_byte", "x\0<WB|"s, {"WBR"}, 2},
        {"after_a_script", "<SCRIPT>a<b</SCRIPT><SC|", {"SCRIPT"}, 2},
        {"whole_name_typed", "<P|", {"P", "PARAM", "PICTURE", "PRE", "PROGRESS"}, 1},
    };
    for (const Row& r : rows) check(r);
}

// Here the case follows the element's name and not the attribute letters: "<Img AL|" offers
// "align" although "AL" is in upper case. When no name matches, `typed` is 0 too, as for "<B
// SRC|", where three letters were typed.
TEST(OfferNames, AttributesOfTheElementInsideItsStartTag) {
    const Row rows[] = {
        {"upper_element", "<IMG S|", {"SIZES", "SLOT", "SPELLCHECK", "SRC", "SRCSET", "STYLE"}, 1},
        {"lower_element", "<img al|", {"align", "alt"}, 2},
        {"lcase_tags", "<IMG AL|", {"align", "alt"}, 2, true},
        {"mixed_case_element_gives_lower", "<Img AL|", {"align", "alt"}, 2},
        {"after_a_value", "<A HREF=\"x.htm\" TA|", {"TABINDEX", "TARGET"}, 2},
        {"after_an_unquoted_value", "<TD WIDTH=10 NOW|", {"NOWRAP"}, 3},
        {"html_4_attributes", "<BODY BG|", {"BGCOLOR"}, 2},
        {"after_cr_lf", "<TABLE\r\nCELLP|", {"CELLPADDING"}, 5},
        {"after_a_tab", "<FONT\tF|", {"FACE"}, 1},
        {"with_a_hyphen", "<FORM ACCEPT|", {"ACCEPT", "ACCEPT-CHARSET"}, 6},
        {"unknown_element_gets_globals", "<MY-PART CL|", {"CLASS"}, 2},
        {"nothing_matches", "<B SRC|", {}, 0},
    };
    for (const Row& r : rows) check(r);
    // A blank alone offers everything the element takes: its own and the global ones.
    const Names br = offerAt("<BR |", false).names;
    EXPECT_TRUE(has(br, "CLEAR") && has(br, "ID") && has(br, "CLASS") && has(br, "ONCLICK")) << "BR";
    // SRC belongs to other elements, so this fails if the offer were drawn from the attributes of
    // the whole table.
    EXPECT_FALSE(has(br, "SRC")) << "BR";
    // The element's own names and the global ones must come as one sorted list, not one after the
    // other. The check for repeats below relies on this, as adjacent_find sees only equal
    // neighbours.
    EXPECT_TRUE(std::is_sorted(br.begin(), br.end()));
    EXPECT_EQ(std::adjacent_find(br.begin(), br.end()), br.end()) << "each name once";
    // A name both global and the element's own comes once.
    EXPECT_EQ(offerAt("<FORM ONRE|", false).names, (Names{"ONRESET", "ONRESIZE"}));
    // Both names begin with "ONUN", and "H" sorts before "L", which fixes their order.
    const Names body = offerAt("<BODY ONU|", false).names;
    EXPECT_EQ(body, (Names{"ONUNHANDLEDREJECTION", "ONUNLOAD"}));
}

// The rows leave `typed` at 0, so check() also expects that no characters are reported as typed,
// even where letters stand before the caret, as in "<XYZ|". In "<TA|BLE" the part before the caret
// would match TABLE, but the name goes on after the caret, so nothing is offered.
TEST(OfferNames, NothingWhereNoNameIsBeingTyped) {
    const Row rows[] = {
        {"empty_page_caret_at_0", "|", {}},
        {"caret_at_0_before_a_tag", "|<B>", {}},
        {"lt_alone", "<|", {}},
        {"digit_after_lt", "<1|", {}},
        {"plain_text", "<B>word|", {}},
        {"end_tag", "</B|", {}},
        {"in_a_comment", "<!-- <B|", {}},
        {"in_a_doctype", "<!DOCTYPE H|", {}},
        {"in_a_quoted_value", "<A TITLE=\"x <B|", {}},
        {"blank_in_a_quoted_value", "<A TITLE=\"a b|", {}},
        {"inside_another_tag", "<A <B|", {}},
        {"where_a_value_goes", "<A HREF= |", {}},
        {"where_a_value_goes_after_blanks", "<A HREF =  H|", {}},
        {"blank_in_an_end_tag", "</B |", {}},
        {"blank_in_text", "<B> x|", {}},
        {"blank_after_a_lone_lt", "< |", {}},
        {"caret_inside_a_name", "<TA|BLE", {}},
        {"caret_inside_an_attribute", "<IMG S|RC", {}},
        {"attribute_starting_with_a_digit", "<B 1|", {}},
        {"unknown_element_name", "<XYZ|", {}},
    };
    for (const Row& r : rows) check(r);
}

}  // namespace typing
