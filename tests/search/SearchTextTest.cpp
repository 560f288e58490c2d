// SPDX-License-Identifier: GPL-3.0-or-later
// Caseless plain-text search and the replace-all rule over byte strings.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "search/SearchText.h"

namespace search {

using search::npos;

// The result is the index of the first match that begins at or after from, or npos. What lies
// before from is not seen: "Hello hello" from 1 gives 6, not 0. An empty needle matches nowhere,
// and a from beyond the text is allowed and gives npos.
TEST(FindCaseless, Cases) {
    // In the last row "tXt" at 1000 is a false start, which puts the match at 1003. In "aaaaaaaab"
    // the "b" is at 8, so "aab" begins at 6. Texts with NUL bytes need an explicit length.
    const struct {
        const char* name;
        std::string text;
        std::string needle;
        std::size_t from;
        std::size_t expected;
    } rows[] = {
        {"lower_needle_finds_capitals_first", "Hello hello", "hello", 0, 0},
        {"upper_needle_finds_lower", "xx hello", "HELLO", 0, 3},
        {"mixed_case_in_text", "a HeLlO", "hello", 0, 2},
        {"starts_at_from", "Hello hello", "hello", 1, 6},
        {"match_at_from_itself", "abcabc", "abc", 3, 3},
        {"match_at_the_very_end", "abcxyz", "XYZ", 0, 3},
        {"no_wrap_before_from", "hello world", "hello", 1, npos},
        {"not_there", "hello", "help", 0, npos},
        {"needle_longer_than_text", "ab", "abc", 0, npos},
        {"from_beyond_the_end", "abc", "a", 4, npos},
        {"from_at_the_end", "abc", "c", 3, npos},
        {"empty_needle_finds_nothing", "abc", "", 0, npos},
        {"empty_text", "", "a", 0, npos},
        // Case folding touches ASCII letters only: these bytes differ by 0x20 too.
        {"at_sign_is_not_backquote", "`x @x", "@x", 0, 3},
        {"bracket_is_not_brace", "{a [a", "[a", 0, 3},
        {"digits_exact", "1 ! 1", "!", 0, 2},
        {"non_ascii_letters_exact", "\xC3\x89t\xC3\xA9 \xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", 0, 6},
        {"high_bytes_exact", "\xE0\xC0\xE0", "\xC0", 0, 1},
        {"nul_bytes", std::string("a\0b\0B", 5), std::string("\0b", 2), 2, 3},
        {"first_byte_often_but_no_match", "aaaaaaaab", "AAB", 0, 6},
        {"overlapping_start", "aaab", "aab", 0, 1},
        {"rare_upper_case_far_after_lower", std::string(1000, 'x') + "tXtTarget", "target", 0, 1003},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(search::findCaseless(r.text, r.needle, r.from), r.expected);
    }
}

TEST(FindCaseless, RepeatedSearchesFromAnyStartAgreeWithABytewiseScan) {
    // The finder remembers places between calls; every start, forwards and backwards,
    // must answer as a plain scan would.
    const std::string text = "xTaTAtaXtaTta tA TAta";
    // Has to be lower case, because scan lowers the text but compares the needle as it stands.
    const std::string needle = "ta";
    auto scan = [&](std::size_t from) -> std::size_t {
        // Adding on the left instead of subtracting on the right avoids unsigned wrap-around; a
        // from past the end skips the loop and gives npos.
        for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
            bool same = true;
            for (std::size_t k = 0; k < needle.size(); ++k)
                same = same && std::tolower(static_cast<unsigned char>(text[i + k])) == needle[k];
            if (same) return i;
        }
        return npos;
    };
    // One finder serves the three loops below. A fresh one for each call would have nothing
    // remembered, and the test would prove nothing about it.
    search::CaselessFinder finder(text, needle);
    for (std::size_t from = 0; from <= text.size() + 1; ++from) EXPECT_EQ(finder.find(from), scan(from)) << from;
    // The decrement happens in the condition, so the body sees 21 down to 0 and the unsigned
    // counter does not wrap inside it.
    for (std::size_t from = text.size() + 1; from-- > 0;) EXPECT_EQ(finder.find(from), scan(from)) << from;
    // Jumps both ways, so a place remembered for one start must not be reused for another it does
    // not fit.
    for (std::size_t from : {5u, 1u, 12u, 0u, 20u, 3u}) EXPECT_EQ(finder.find(from), scan(from)) << from;
}

// The selection is replaced whether it matches or not, and matches counts what is replaced after
// it. The search reads the original text, not the result: turning "a_" into "b" makes "bc" out of
// "a_c", yet that is no match for "bc".
TEST(ReplaceAllAfter, Cases) {
    const struct {
        const char* name;
        std::string text;
        std::size_t selStart, selEnd;
        std::string needle, replacement;
        std::string expected;  // the whole text afterwards
        std::size_t matches;
        // The end of the last inserted text, counted in the new text: 11 when all three words
        // become "dog", 3 when nothing follows the selection.
        std::size_t caret;
    } rows[] = {
        {"selection_then_every_later_match", "cat Cat CAT", 0, 3, "cat", "dog", "dog dog dog", 2, 11},
        {"text_before_the_selection_untouched", "cat cat cat", 4, 7, "cat", "dog", "cat dog dog", 1, 11},
        {"replacement_holding_the_needle_ends", "aa x aa", 0, 2, "aa", "aaa", "aaa x aaa", 1, 9},
        {"selection_replaced_even_when_no_match", "hello cat", 0, 5, "cat", "dog", "dog dog", 1, 7},
        {"empty_selection_inserts_at_caret", "cat", 0, 0, "cat", "dog", "dogdog", 1, 6},
        {"no_match_after_the_selection", "cat and more", 0, 3, "cat", "dog", "dog and more", 0, 3},
        {"match_overlapping_the_selection_end_is_skipped", "abab", 0, 3, "ba", "X", "Xb", 0, 1},
        {"overlapping_occurrences_take_turns", "xaaaa", 0, 1, "aa", "b", "bbb", 2, 3},
        {"no_new_match_across_the_inserted_text", "a_c", 0, 2, "bc", "b", "bc", 0, 1},
        {"shorter_replacement", "<B>x</B> <b>y</b>", 0, 3, "<b>", "", "x</B> y</b>", 1, 6},
        {"bytes_kept", std::string("\0cat\xff", 5), 0, 1, "CAT", "d", std::string("dd\xff", 3), 1, 2},
        {"selection_clamped_to_the_text", "cat", 2, 99, "cat", "!", "ca!", 0, 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const search::TailReplacement t =
            search::replaceAllAfter(r.text, r.selStart, r.selEnd, r.needle, r.replacement);
        std::string after = r.text;
        // The result describes an edit: bytes start up to end of the original give way to t.text.
        // Applying it here checks range and text together.
        after.replace(t.start, t.end - t.start, t.text);
        EXPECT_EQ(after, r.expected);
        EXPECT_EQ(t.matches, r.matches);
        EXPECT_EQ(t.caret(), r.caret);
        // A selection start inside the text is kept exactly. In the clamped row 2 stays as it is,
        // while the end 99 is cut to 3.
        EXPECT_EQ(t.start, std::min(r.selStart, r.text.size()));
    }
}

TEST(ReplaceAllAfter, ManyMatchesInALongTextAreAllReplaced) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += (i % 2 ? "Needle " : "needle hay ");
    const search::TailReplacement t = search::replaceAllAfter(text, 0, 0, "NEEDLE", "pin");
    // The edit starts at 0 here, so there is no text before it to add.
    const std::string after = t.text + text.substr(t.end);
    EXPECT_EQ(t.matches, 20000u);
    EXPECT_EQ(search::findCaseless(after, "needle", 0), npos);
    // "pin" went in at the empty selection, and each match lost three bytes.
    EXPECT_EQ(after.size(), text.size() + 3 - 20000u * 3);
    // The first "pin" is the inserted one, the second replaces "needle" before " hay ", and the
    // third comes from the next round's "Needle ".
    EXPECT_EQ(after.substr(0, 17), "pinpin hay pin pi");
}

TEST(NotFoundTexts, BeginWithTheSearchText) {
    // The search text goes in as it is, markup included, followed by two blanks. These are the
    // texts searchAgain shows in its boxes.
    EXPECT_EQ(search::notFoundQuestion("<td>"), "<td>  Not found\nStart from the beginning?");
    EXPECT_EQ(search::notFoundNotice("<td>"), "<td>  Not found");
}

}  // namespace search
