// SPDX-License-Identifier: GPL-3.0-or-later
// Close Tags: the end tag completed after a typed "</", and every place where nothing is completed.
#include <gtest/gtest.h>

#include <string>

#include "MarkedPage.h"
#include "typing/TypingAids.h"

namespace typing {

using typing::closingTag;
using typingtest::MarkedPage;

namespace {

using namespace std::string_literals;

struct Row {
    const char* name;
    std::string page;  // "|" is the caret
    std::string completion;
    bool lowerTags = false;
};

// Every row gives the same completion whatever part of the styles the caller
// has: the states worked out from the bytes are the colouring's.
void check(const Row& r) {
    const MarkedPage page(r.page);
    ASSERT_TRUE(page.valid()) << r.name;
    for (auto styles : typingtest::everyStyles)
        EXPECT_EQ(closingTag(page.at(styles), r.lowerTags), r.completion)
            << r.name << ", " << typingtest::nameOf(styles);
}

}  // namespace

TEST(CloseTags, CompletesTheInnermostOpenElementInItsLetterCase) {
    const Row rows[] = {
        {"bold", "<B>bold</|", "B>"},
        {"lower_case_start_tag", "<b>bold</|", "b>"},
        {"mixed_case_kept", "<Div>x</|", "Div>"},
        {"lcase_tags_lowers", "<DIV>x</|", "div>", true},
        {"lcase_tags_on_lower_page", "<div>x</|", "div>", true},
        {"innermost_of_nested", "<DIV><B>x</B><I>y</|", "I>"},
        {"closed_inner_passed_over", "<DIV><B>x</B> y</|", "DIV>"},
        {"end_tags_match_in_any_case", "<div><B>x</b></|", "div>"},
        {"self_closing_passed_over", "<DIV><SPAN/></|", "DIV>"},
        {"after_a_comment", "<DIV><!-- note --></|", "DIV>"},
        {"declaration_and_instruction_passed_over", "<!DOCTYPE HTML><?xml x?><HTML></|", "HTML>"},
        {"lt_and_digit_is_no_tag", "<B>3<4> x</|", "B>"},
        {"unknown_element", "<MY-PART>x</|", "MY-PART>"},
        {"after_a_script", "<DIV><SCRIPT>document.write('<B>')</SCRIPT></|", "DIV>"},
        {"after_a_script_writing_a_script", "<DIV><SCRIPT>w('<SCRIPT SRC=\"a\">')</SCRIPT></|", "DIV>"},
        {"after_a_style", "<HEAD><STYLE>P { color: red }</STYLE></|", "HEAD>"},
        {"text_follows_the_caret", "<B>x</| more", "B>"},
        {"tag_split_over_cr_lf", "<A\r\nHREF=\"x\">t\r\n</|", "A>"},
        {"nul_byte_in_text", "<B>a\0b</|"s, "B>"},
        {"nul_byte_ends_the_name", "<B\0>x</|"s, "B>"},
        {"stray_end_tag_inside", "<DIV><P>a</B></P> b</|", "DIV>"},
        {"unclosed_inner_closed_by_outer_end", "<DIV><SPAN><B>x</SPAN> y</|", "DIV>"},
        // As the colouring shows it, a "<" inside a comment starts a tag.
        {"tag_inside_a_comment_counts", "<P><!-- <B> --></|", "B>"},
    };
    for (const Row& r : rows) check(r);
}

// HTML's rules for end tags that may be left out: an element is closed by a
// start tag that cannot go inside it, at the same level.
TEST(CloseTags, ElementsWithoutEndTagsCloseAsHtmlSays) {
    const Row rows[] = {
        {"item_after_item", "<UL><LI>one<LI>two</|", "LI>"},
        {"item_closed_by_item", "<UL><LI>one<LI>two</LI></|", "UL>"},
        {"item_around_a_nested_list", "<UL><LI>a<UL><LI>b</UL> c</|", "LI>"},
        {"list_end_closes_its_items", "<DIV><UL><LI>a<LI>b</UL> </|", "DIV>"},
        {"paragraph_after_paragraph", "<BODY><P>one<P>two</|", "P>"},
        {"heading_closes_paragraph", "<BODY><P>one<P>two<H2>x</H2></|", "BODY>"},
        {"block_closes_paragraph", "<DIV><P>text<DIV>x</DIV> more</|", "DIV>"},
        {"rule_closes_paragraph", "<TD><P>text<HR>more</|", "TD>"},
        {"inline_keeps_paragraph", "<P>text <B>b</B> <IMG SRC=\"x\"> more</|", "P>"},
        // HTML 4 pages render in quirks mode, where a table stays in its paragraph.
        {"table_keeps_paragraph", "<P>a<TABLE><TR><TD>x</TABLE> b</|", "P>"},
        {"cell_after_cell", "<TR><TD>a<TD>b</|", "TD>"},
        {"cell_closed_by_cell", "<TABLE><TR><TD>a<TD>b</TD></|", "TR>"},
        {"cell_kept_by_inline", "<TR><TD>a <B>b</B></|", "TD>"},
        {"row_after_closed_row", "<TABLE><TR><TD>a</TD></TR><TR><TD>b</TD></|", "TR>"},
        {"row_closes_row_and_cells", "<TABLE><TR><TD>a<TR><TD>b</TD></TR></|", "TABLE>"},
        {"section_closes_sections_rows_cells", "<TABLE><THEAD><TR><TH>h<TBODY><TR><TD>x</TD></TR></TBODY></|",
         "TABLE>"},
        {"option_closed_by_option", "<SELECT><OPTION>a<OPTION>b</OPTION></|", "SELECT>"},
        {"option_closed_by_group", "<SELECT><OPTION>a<OPTGROUP LABEL=\"g\"></OPTGROUP></|", "SELECT>"},
        {"definition_after_term", "<DL><DT>term<DD>meaning</|", "DD>"},
        {"term_closed_by_definition", "<DL><DT>term<DD>meaning</DD></|", "DL>"},
        {"body_closes_head", "<HTML><HEAD><TITLE>t</TITLE><BODY>x</BODY></|", "HTML>"},
        {"ruby_text_closed_by_ruby_parenthesis", "<RUBY>x<RT>a<RP>(</RP></|", "RUBY>"},
    };
    for (const Row& r : rows) check(r);
}

TEST(CloseTags, CompletesNothingWhereTheColouringSaysTheCaretIsNotInText) {
    const Row rows[] = {
        {"in_a_comment", "<DIV><!-- note </|", ""},
        {"in_a_doctype", "<DIV><!DOCTYPE </|", ""},
        {"in_a_quoted_value", "<DIV><A HREF=\"x</|", ""},
        {"inside_another_tag", "<DIV><B </|", ""},
        {"after_a_value_inside_a_tag", "<DIV><A HREF=\"x\" </|", ""},
        {"in_a_script_body", "<DIV><SCRIPT>if (a</|", ""},
        {"in_a_script_body_after_a_tag", "<DIV><SCRIPT>x = '<B>'; </|", ""},
        {"in_a_style_body", "<DIV><STYLE>P { } </|", ""},
        {"in_a_lower_case_script_body_after_closed_tags", "<div><script>w('<b>x</b><i>')</|", ""},
        // The colouring takes "< b" for the start of a tag.
        {"after_a_lone_lt_in_text", "<B>a < b</|", ""},
        {"script_whose_start_is_out_of_sight", "x</SCRIPT></|", ""},
    };
    for (const Row& r : rows) check(r);
}

TEST(CloseTags, CompletesNothingWithoutAnOpenElementOrATypedSlash) {
    const Row rows[] = {
        {"empty_page_caret_at_0", "|", ""},
        {"only_the_slash", "</|", ""},
        {"everything_closed", "<B>x</B></|", ""},
        {"lt_only", "<B>x<|", ""},
        {"slash_only", "<B>x/|", ""},
        {"slash_after_lt_and_blank", "<B>x< /|", ""},
        {"caret_at_0_before_the_tags", "|<B>x</", ""},
        {"name_follows_the_caret", "<B>x</|B>", ""},
        {"gt_follows_the_caret", "<B>x</|>", ""},
        {"void_elements_only", "<BR><IMG SRC=\"a\"><HR></|", ""},
        {"void_end_tag_closes_nothing", "</BR></|", ""},
        // A stray end tag at the caret's level hides what is around it:
        // nothing is completed rather than a guess.
        {"stray_end_tag_at_the_caret_level", "<DIV>x</B> y</|", ""},
        {"unbalanced_more_ends_than_starts", "<B>x</B></B></B></|", ""},
    };
    for (const Row& r : rows) check(r);
}

TEST(CloseTags, VoidElementsAreNeverCompleted) {
    for (const char* name : {"BR", "IMG", "HR", "INPUT", "META", "LINK", "AREA", "BASE", "COL", "EMBED", "PARAM",
                             "SOURCE", "TRACK", "WBR", "BASEFONT", "FRAME", "ISINDEX", "br", "img"}) {
        check({name, "<DIV><" + std::string(name) + "></|", "DIV>"});
        check({name, "<" + std::string(name) + " X=\"1\"></|", ""});
    }
}

TEST(CloseTags, DeepNestingAndLongRunsOfClosedElements) {
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<DIV>";
    check({"ten_thousand_open", deep + "</|", "DIV>"});

    std::string closed = "<SPAN>" + deep;
    for (int i = 0; i < 10000; ++i) closed += "</DIV>";
    check({"ten_thousand_closed_inside", closed + "</|", "SPAN>"});

    // Ten thousand end tags that no start tag matches, behind ten thousand
    // start tags of another name.
    std::string stray = "<SPAN>";
    for (int i = 0; i < 10000; ++i) stray += "<I>x";
    for (int i = 0; i < 10000; ++i) stray += "</B>";
    check({"ten_thousand_stray", stray + "</|", ""});
}

TEST(CloseTags, ReadsOnlyReachBytesAndTagReachTagsBack) {
    const std::string open = "<SPAN>";
    const std::size_t room = typing::reach - open.size() - 2;
    check({"start_tag_just_within_reach", open + std::string(room, 'x') + "</|", "SPAN>"});
    check({"start_tag_just_beyond_reach", open + std::string(room + 1, 'x') + "</|", ""});

    // The start tag is the last tag in reach when it comes after 2k closed ones.
    const auto closedBefore = [](std::size_t k) {
        std::string page = "<SPAN>";
        for (std::size_t i = 0; i < k; ++i) page += "<B></B>";
        return page + "</|";
    };
    const std::size_t k = (typing::tagReach - 1) / 2;
    check({"start_tag_the_last_tag_in_reach", closedBefore(k), "SPAN>"});
    check({"start_tag_one_tag_beyond_reach", closedBefore(k + 1), ""});
}

// The state in which "<" was typed is the colouring's: where its styles say
// comment, nothing is completed, whatever the bytes would give.
TEST(CloseTags, TakesTheStateFromTheColouringsStyles) {
    MarkedPage page("<B>x</|");
    ASSERT_EQ(closingTag(page.at(), false), "B>");
    page.styles()[3] = editor::htmlstyle::Comment;  // the "x" before the "<"
    EXPECT_EQ(closingTag(page.at(typingtest::Styles::All), false), "");
    EXPECT_EQ(closingTag(page.at(typingtest::Styles::LastFew), false), "");
    EXPECT_EQ(closingTag(page.at(typingtest::Styles::None), false), "B>");
}

}  // namespace typing
