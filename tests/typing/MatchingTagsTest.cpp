// SPDX-License-Identifier: GPL-3.0-or-later
// Show Matching Tag: the tag at the caret and its partner, and where there is none.
#include <gtest/gtest.h>

#include <string>

#include "MarkedPage.h"
#include "typing/TypingAids.h"

namespace typing {

using typing::matchingTags;
using typingtest::MarkedPage;

namespace {

using namespace std::string_literals;

struct Row {
    const char* name;
    std::string page;    // "|" is the caret
    std::string marked;  // the page with "[" and "]" around the two tags; empty: none
};

// The page with the pair's two ranges bracketed.
std::string bracketed(const MarkedPage& page, const typing::TagPair& pair) {
    // Ranges are document positions while the text is indexed from 0, so the page's base is taken
    // off first.
    const auto at = [&](typing::Position p) { return static_cast<std::size_t>(p - page.base()); };
    std::string out = page.text();
    // `tag` is the one at the caret and may be the end tag, so the two are put in page order
    // before anything is inserted.
    const typing::Range first = pair.tag.start < pair.partner.start ? pair.tag : pair.partner;
    const typing::Range second = pair.tag.start < pair.partner.start ? pair.partner : pair.tag;
    // The brackets go in from the back, so that each insertion leaves the offsets still to be used
    // unchanged. In "<B>x</B>" the ranges are 0 to 3 and 4 to 8: inserting at 8, 4, 3 and 0 gives
    // "[<B>]x[</B>]". When the tags touch, the "]" of the first is inserted last at the shared
    // offset and so lands before the "[" of the second.
    out.insert(at(second.end), "]");
    out.insert(at(second.start), "[");
    out.insert(at(first.end), "]");
    out.insert(at(first.start), "[");
    return out;
}

// Every row is read with all, few and no styles, and as if the page began at
// a position far into a larger one.
void check(const Row& r) {
    // The second base does not fit in 32 bits, so a position that is narrowed on its way, or a
    // range given relative to the page instead of the document, shows up as a failure.
    for (typing::Position base : {typing::Position{0}, typing::Position{5'000'000'000}}) {
        // The page stays alive for the whole round, because at() hands out views into its strings.
        const MarkedPage page(r.page, base);
        ASSERT_TRUE(page.valid()) << r.name;
        for (auto styles : typingtest::everyStyles) {
            const auto pair = matchingTags(page.at(styles));
            const std::string where =
                std::string(r.name) + ", " + typingtest::nameOf(styles) + ", base " + std::to_string(base);
            if (r.marked.empty()) {
                // The message is built only when the expectation fails, which is when `pair` holds
                // a value, so reading it there is sound.
                EXPECT_FALSE(pair) << where << ": " << bracketed(page, *pair);
                continue;
            }
            // ASSERT, because the lines below read the pair. It leaves only this check(), so the
            // calling test goes on with its next row.
            ASSERT_TRUE(pair) << where;
            EXPECT_EQ(bracketed(page, *pair), r.marked) << where;
            const typing::Position caret = base + static_cast<typing::Position>(page.caret());
            // bracketed() gives the same text whichever of the two ranges is called `tag`, so this
            // line is what pins `tag` to the caret. Both ends count as inside: in
            // "<DIV>|<B>x</B></DIV>" the caret is 5 and the tag runs from 5 to 8.
            EXPECT_TRUE(pair->tag.start <= caret && caret <= pair->tag.end) << where << ": the tag holds the caret";
        }
    }
}

}  // namespace

TEST(MatchingTags, MarksTheTagAtTheCaretAndItsPartner) {
    const Row rows[] = {
        {"caret_in_start_tag_name", "<DIV><B|>x</B></DIV>", "<DIV>[<B>]x[</B>]</DIV>"},
        {"caret_before_the_lt", "<DIV>|<B>x</B></DIV>", "<DIV>[<B>]x[</B>]</DIV>"},
        {"caret_after_the_gt", "<DIV><B>|x</B></DIV>", "<DIV>[<B>]x[</B>]</DIV>"},
        {"where_two_tags_meet_the_later", "<DIV><B>x</B>|</DIV>", "[<DIV>]<B>x</B>[</DIV>]"},
        {"caret_in_end_tag", "<DIV><B>x</B|></DIV>", "<DIV>[<B>]x[</B>]</DIV>"},
        {"caret_after_end_tag", "<DIV><B>x</B></DIV>|", "[<DIV>]<B>x</B>[</DIV>]"},
        {"caret_in_a_quoted_value", "<A HREF=\"x|.htm\">t</A>", "[<A HREF=\"x.htm\">]t[</A>]"},
        {"caret_after_a_closing_quote", "<A HREF=\"x\"| NAME=\"y\">t</A>", "[<A HREF=\"x\" NAME=\"y\">]t[</A>]"},
        {"outer_of_same_name_nesting", "<DIV|><DIV>a</DIV></DIV>", "[<DIV>]<DIV>a</DIV>[</DIV>]"},
        {"outer_from_its_end", "<DIV><DIV>a</DIV></DI|V>", "[<DIV>]<DIV>a</DIV>[</DIV>]"},
        {"inner_of_same_name_nesting", "<DIV><DIV|>a</DIV></DIV>", "<DIV>[<DIV>]a[</DIV>]</DIV>"},
        {"names_match_in_any_case", "<div|><DIV>a</div></Div>", "[<div>]<DIV>a</div>[</Div>]"},
        {"comment_passed_over", "<DIV|><!-- note --></DIV>", "[<DIV>]<!-- note -->[</DIV>]"},
        // As the colouring shows it, a "<" inside a comment starts a tag.
        {"tag_inside_a_comment_counts", "<DIV|><!-- </DIV> --></DIV>", "[<DIV>]<!-- [</DIV>] --></DIV>"},
        {"void_and_self_closing_passed_over", "<DIV|><BR><DIV/><IMG SRC=\"a\"></DIV>",
         "[<DIV>]<BR><DIV/><IMG SRC=\"a\">[</DIV>]"},
        {"script_body_passed_over_forward", "<DIV|><SCRIPT>w('</DIV>')</SCRIPT></DIV>",
         "[<DIV>]<SCRIPT>w('</DIV>')</SCRIPT>[</DIV>]"},
        {"script_body_passed_over_back", "<DIV><SCRIPT>w('<DIV>')</SCRIPT></DIV|>",
         "[<DIV>]<SCRIPT>w('<DIV>')</SCRIPT>[</DIV>]"},
        {"script_with_its_end", "<SCRIPT|>if (a<b) w('</B>')</SCRIPT>", "[<SCRIPT>]if (a<b) w('</B>')[</SCRIPT>]"},
        {"script_from_its_end", "<SCRIPT>if (a<b) w('<SCRIPT>')</SCRIPT|>",
         "[<SCRIPT>]if (a<b) w('<SCRIPT>')[</SCRIPT>]"},
        {"script_after_another", "<SCRIPT>a</SCRIPT><SCRIPT>b</SCRIPT|>", "<SCRIPT>a</SCRIPT>[<SCRIPT>]b[</SCRIPT>]"},
        {"style_with_its_end", "<style|>p { }</style>", "[<style>]p { }[</style>]"},
        {"inner_of_unbalanced", "<B><B|>x</B>", "<B>[<B>]x[</B>]"},
        {"caret_at_0", "|<B>x</B>", "[<B>]x[</B>]"},
        {"tags_over_cr_lf", "<TD\r\nALIGN=\"left\"|>a</TD\r\n>", "[<TD\r\nALIGN=\"left\">]a[</TD\r\n>]"},
        {"nul_byte_in_text", "<B>a\0b</B|>"s, "[<B>]a\0b[</B>]"s},
        // A tag that the next "<" ends before any ">", as the colouring shows it.
        {"tag_without_gt", "<DIV| <B>x</B></DIV>", "[<DIV ]<B>x</B>[</DIV>]"},
        // A ">" in a quoted value ends the tag, as the colouring shows it.
        {"gt_in_a_value_ends_the_tag", "<A| TITLE=\"x>y\">t</A>", "[<A TITLE=\"x>]y\">t[</A>]"},
        {"unknown_element", "<MY-PART|>x</MY-PART>", "[<MY-PART>]x[</MY-PART>]"},
    };
    for (const Row& r : rows) check(r);
}

// An empty `marked` makes check() expect no pair. The rows cover a caret outside a tag as well as
// a caret in a tag that has no partner to show.
TEST(MatchingTags, MarksNothingOutsideTagsAndForTagsWithoutPartner) {
    const Row rows[] = {
        {"empty_page", "|", ""},
        {"plain_text", "<B>x|y</B>", ""},
        {"text_after_the_last_tag", "<B>x</B>x|", ""},
        {"quote_after_gt_is_text", "<B>\"|x</B>", ""},
        {"unmatched_start", "<DIV|><B>x</B>", ""},
        {"unmatched_end", "x</DIV|>", ""},
        {"outer_of_unbalanced", "<B|><B>x</B>", ""},
        {"in_a_comment", "<B><!-- x| --></B>", ""},
        {"at_a_comment", "<B>|<!-- x --></B>", ""},
        {"after_a_comment", "<B><!-- x -->|y</B>", ""},
        {"void_element", "<P><BR|></P>", ""},
        {"void_end_tag", "<P>a</BR|></P>", ""},
        {"void_in_lower_case", "<p><img| src=\"a\"></p>", ""},
        {"self_closing", "<DIV/|><DIV></DIV>", ""},
        {"lt_in_text", "<B>a <| b</B>", ""},
        {"doctype", "<!DOCTYPE| HTML><HTML></HTML>", ""},
        {"end_of_a_script_whose_start_is_missing", "w('x')</SCRIPT|>", ""},
        {"start_of_a_script_without_end", "<SCRIPT|>w('</B>')", ""},
        {"script_body_without_end_hides_the_partner", "<DIV|><SCRIPT>w()</DIV>", ""},
    };
    for (const Row& r : rows) check(r);
}

// Only a count of the nesting depth finds the right partner here, as all the tags have the same
// name and the nearest opposite tag is wrong for the outermost element.
TEST(MatchingTags, CountsTenThousandNestedElementsOfTheSameName) {
    std::string opens, closes;
    for (int i = 0; i < 10000; ++i) {
        opens += "<DIV>";
        closes += "</DIV>";
    }
    // The tag with the caret is written out, so one "<DIV>" of 5 characters is dropped from
    // `opens` to keep 10000 starts. The expected text likewise drops the last "</DIV>" of 6
    // characters and adds it again in brackets.
    check({"from_the_outermost_start", "<DIV|>" + opens.substr(5) + closes,
           "[<DIV>]" + opens.substr(5) + closes.substr(0, closes.size() - 6) + "[</DIV>]"});
    check({"from_the_outermost_end", opens + closes + "|",
           "[<DIV>]" + opens.substr(5) + closes.substr(0, closes.size() - 6) + "[</DIV>]"});
    // The caret's start tag is the last of 10000 and its partner is the first end tag, directly
    // behind it.
    check({"innermost", opens.substr(5) + "<DIV|>" + closes, opens.substr(5) + "[<DIV>][</DIV>]" + closes.substr(6)});
    // With 10000 starts and 9999 ends, the inner elements use up every end tag and the outermost
    // start is left without one.
    check({"one_end_short", "<DIV|>" + opens.substr(5) + closes.substr(6), ""});
}

TEST(MatchingTags, SearchesOnlyReachBytesAndTagReachTagsEitherWay) {
    // `near` leaves 100 bytes for the tags themselves, so the partner is clearly in reach. `far`
    // fills the whole reach with text, so the partner lies past it. The exact last byte is not
    // tested here.
    const std::string near(typing::reach - 100, 'x'), far(typing::reach, 'x');
    check({"partner_well_within_reach_forward", "<B|>" + near + "</B>", "[<B>]" + near + "[</B>]"});
    check({"partner_beyond_reach_forward", "<B|>" + far + "</B>", ""});
    check({"partner_well_within_reach_back", "<B>" + near + "</B|>", "[<B>]" + near + "[</B>]"});
    check({"partner_beyond_reach_back", "<B>" + far + "</B|>", ""});

    // The partner is the last tag in reach when 2k tags come between.
    const auto between = [](std::size_t k) {
        std::string tags;
        for (std::size_t i = 0; i < k; ++i) tags += "<I></I>";
        return tags;
    };
    // k closed pairs put 2k tags before the partner, which is then tag 2k + 1. Were tagReach 9, k
    // would be 4: eight tags come between and the partner is the ninth. One more pair puts at
    // least tagReach tags in between, so the partner is out of reach. The division rounds down, so
    // this also holds for an even tagReach.
    const std::size_t k = (typing::tagReach - 1) / 2;
    const std::string fits = between(k), overflows = between(k + 1);
    check({"partner_the_last_tag_in_reach_forward", "<B|>" + fits + "</B>", "[<B>]" + fits + "[</B>]"});
    check({"partner_one_tag_beyond_reach_forward", "<B|>" + overflows + "</B>", ""});
    check({"partner_the_last_tag_in_reach_back", "<B>" + fits + "</B|>", "[<B>]" + fits + "[</B>]"});
    check({"partner_one_tag_beyond_reach_back", "<B>" + overflows + "</B|>", ""});
}

// Whether the caret is in a tag is the colouring's word.
TEST(MatchingTags, TakesTheStateAtTheCaretFromTheColouringsStyles) {
    // The "|" is taken out of the page, so the eight bytes of "<B>x</B>" have the indexes 0 to 7,
    // and index 7 is the byte just before the caret.
    MarkedPage page("<B>x</B>|y");
    // Shows that the untouched styles do give a pair, so the missing pair below can only come from
    // the changed style.
    ASSERT_TRUE(matchingTags(page.at()));
    page.styles()[7] = editor::htmlstyle::Plain;  // the ">" before the caret
    EXPECT_FALSE(matchingTags(page.at(typingtest::Styles::All)));
    // Without styles the change is not seen: the states are worked out from the bytes, which still
    // end in a tag.
    EXPECT_TRUE(matchingTags(page.at(typingtest::Styles::None)));
}

}  // namespace typing
