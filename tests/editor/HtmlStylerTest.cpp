// The HTML colouring state machine, byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "editor/HtmlStyler.h"

namespace {

// Styles as a string of digits, one per byte.
std::string styled(const std::string& text, int state = htmlstyle::Plain) {
    std::string out(text.size(), '\0');
    htmlstyle::styleRange(text.data(), text.size(), state, reinterpret_cast<unsigned char*>(out.data()));
    for (char& c : out) c = static_cast<char>('0' + c);
    return out;
}

}  // namespace

TEST(HtmlStyler, StylesByTheStateMachine) {
    const struct {
        const char* name;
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

// The page avoids the sequences whose colour depends on the character before
// (a quote or "!" right after ">" or after a closing quote), so a restart at any
// byte must agree with styling from the top.
TEST(HtmlStyler, ResumingMidDocumentMatchesStylingFromTheTop) {
    const std::string page =
        "<HTML>\r\n<BODY BGCOLOR=\"#FFFFFF\">\r\n<!-- note \"x\" -->\r\n<A HREF=\"a\r\nb\">t</A> \"q\" !\r\n</BODY>";
    const std::string whole = styled(page);
    for (std::size_t cut = 1; cut < page.size(); ++cut) {
        const int resume = htmlstyle::resumeState(whole[cut - 1] - '0');
        ASSERT_EQ(styled(page.substr(cut), resume), whole.substr(cut)) << "restart at " << cut;
    }
}

TEST(HtmlStyler, ResumeStateMapsClosingCharacters) {
    EXPECT_EQ(htmlstyle::resumeState(htmlstyle::QuoteEnd), htmlstyle::Tag);
    EXPECT_EQ(htmlstyle::resumeState(htmlstyle::TagEnd), htmlstyle::Plain);
    EXPECT_EQ(htmlstyle::resumeState(htmlstyle::Quote), htmlstyle::Quote);
    EXPECT_EQ(htmlstyle::resumeState(htmlstyle::Comment), htmlstyle::Comment);
}
