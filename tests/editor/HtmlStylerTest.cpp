// SPDX-License-Identifier: GPL-3.0-or-later
// The HTML colouring state machine, byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "editor/HtmlStyler.h"

namespace editor {

namespace {

// Styles as a string of digits, one per byte.
std::string styled(const std::string& text, int state = htmlstyle::Plain) {
    // The string is given its full size first because styleRange writes one raw style value per
    // byte straight into it; the loop then turns those values into digits.
    std::string out(text.size(), '\0');
    htmlstyle::styleRange(text.data(), text.size(), state, reinterpret_cast<unsigned char*>(out.data()));
    for (char& c : out) c = static_cast<char>('0' + c);
    return out;
}

}  // namespace

TEST(HtmlStyler, StylesByTheStateMachine) {
    // One row traced: in "<a "x""y" the first three bytes are tag (2), the quote and x are value
    // (4), the next quote closes it (5), the quote right after that stays 5 instead of opening a
    // new value, and y is tag again (2).
    const struct {
        const char* name;
        // A std::string rather than a C string, so that the row with NUL bytes can state its
        // length.
        std::string text;
        std::string styles;
    } rows[] = {
        {"anchor_with_value", "<A HREF=\"x.htm\">go", "222222224444445300"},
        {"comment", "<!-- c -->t", "21111111130"},
        {"quotes_outside_tags_are_plain", "say \"hi\"", "00000000"},
        {"bang_outside_tags_is_plain", "hey!", "0000"},
        {"bang_anywhere_in_a_tag_starts_comment", "<P a!b>", "2222113"},
        {"lt_inside_value_starts_a_tag", "<A \"x<y\">", "222442243"},
        {"gt_inside_comment_ends_it", "<!a>b>", "211303"},
        {"quote_after_gt_keeps_tag_end", ">\"x", "330"},
        {"bang_after_gt_keeps_tag_end", ">!x", "330"},
        {"quote_after_closing_quote_keeps_it", "<a \"x\"\"y", "22244552"},
        {"quote_in_comment_changes_nothing", "<!\"x>", "21113"},
        {"line_ends_take_the_state", "<A\r\nB>\n", "2222230"},
        {"nul_byte_is_ordinary", std::string("<\0>\0", 4), "2230"},
        {"high_bytes_are_ordinary", "<\xC3\xA9>\xFF", "22230"},
        {"empty", "", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(styled(r.text), r.styles) << r.name;
}

// Styling may stop and resume at any byte, also where the colour depends on the
// byte before: a quote or "!" right after ">" or after a closing quote.
const std::string trickyPage = "<HTML>\"x <P>!y\r\n<A HREF=\"a\"\"b\"!c>\r\n<!-- note \"x\" -->\r\n"
                               "<A HREF=\"a\r\nb\">t</A> \"q\" !\r\n</BODY>";

TEST(HtmlStyler, ResumingAnywhereInTheStyleOfTheByteBeforeMatchesStylingFromTheTop) {
    const std::string whole = styled(trickyPage);
    // Checks the start of the reference by hand, since the loop below compares the styler only
    // with itself and would accept a mistake made the same way both times.
    ASSERT_EQ(whole.substr(0, 16), "2222233002233000") << "a quote or \"!\" after \">\" keeps the tag end";
    // Starts at 1 because each restart needs a byte before it to take the state from.
    for (std::size_t cut = 1; cut < trickyPage.size(); ++cut) {
        // The style of a byte is also the state of the machine after it, so a stored style is all
        // that is needed to resume.
        const int before = whole[cut - 1] - '0';
        // runState must reach the same state as the styler without writing any styles.
        ASSERT_EQ(htmlstyle::runState(trickyPage.data(), cut, htmlstyle::Plain), before) << "bare machine to " << cut;
        ASSERT_EQ(styled(trickyPage.substr(cut), before), whole.substr(cut)) << "restart at " << cut;
    }
}

TEST(HtmlStyler, AfterAnAngleBracketTheStylesNoLongerDependOnTheStateBefore) {
    const std::string whole = styled(trickyPage);
    for (std::size_t cut = 0; cut < trickyPage.size(); ++cut) {
        // Only cuts that begin at an angle bracket are tried; at other bytes the styles may well
        // depend on the state before.
        if (!htmlstyle::resetsState(static_cast<unsigned char>(trickyPage[cut]))) continue;
        // Every possible state is used as the start, including ones that cannot occur at this
        // place in the page. All must give the same tail, which is what allows styling to begin at
        // a bracket with nothing known of the text before it.
        for (int state = 0; state < htmlstyle::styleCount; ++state)
            ASSERT_EQ(styled(trickyPage.substr(cut), state), whole.substr(cut)) << "from " << cut << " in " << state;
    }
    // Without angle brackets plain text stays plain, whatever else it holds.
    const std::string noBrackets = "a \"b\" !c\r\n";
    // Covers text with no bracket to restart from: quotes and "!" do not leave the plain state, so
    // such a stretch can be passed over without running the machine.
    EXPECT_EQ(htmlstyle::runState(noBrackets.data(), noBrackets.size(), htmlstyle::Plain), htmlstyle::Plain);
}

TEST(HtmlStyler, FindsTheFirstAndLastAngleBracket) {
    const struct {
        const char* name;
        std::string text;
        std::size_t first, last;  // text.size() for none
    } rows[] = {
        {"empty", "", 0, 0},
        {"none", "ab \"c\" !", 8, 8},
        {"one_open", "ab<c", 2, 2},
        {"close_before_open", "a>b<c", 1, 3},
        {"open_before_close", "a<b>c", 1, 3},
        {"at_both_ends", ">abc<", 0, 4},
        {"past_a_nul", std::string("a\0b>\0", 5), 3, 3},
    };
    // With a single bracket both searches must meet at the same index, and with none both give the
    // size, which for empty text is 0.
    for (const auto& r : rows) {
        EXPECT_EQ(htmlstyle::firstReset(r.text.data(), r.text.size()), r.first) << r.name;
        EXPECT_EQ(htmlstyle::lastReset(r.text.data(), r.text.size()), r.last) << r.name;
    }
    // An empty view (a default std::string_view) has no bytes behind it at all.
    const std::string_view none;
    // data() is null here, so both functions have to look at the size before they touch a byte.
    EXPECT_EQ(htmlstyle::firstReset(none.data(), none.size()), 0u);
    EXPECT_EQ(htmlstyle::lastReset(none.data(), none.size()), 0u);
}

}  // namespace editor
