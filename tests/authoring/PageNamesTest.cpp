// SPDX-License-Identifier: GPL-3.0-or-later
// The per-window name lists and the scan that fills them from a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "authoring/PageNames.h"

namespace authoring {

using namespace std::string_literals;

namespace {

// Expects all entries to be placed, so it suits scanned names. Lists with names made by the dialog
// have to be read through `entriesOf` directly.
std::vector<std::string> namesOf(const PageNameList& list, int window) {
    std::vector<std::string> out;
    for (const PageNameEntry& e : list.entriesOf(window)) {
        EXPECT_EQ(e.window, window);
        EXPECT_TRUE(e.placed) << e.name;
        out.push_back(e.name);
    }
    return out;
}

using Names = std::vector<std::string>;

// The text is a std::string rather than a C string, so that a row can hold NUL bytes. `what` is
// printed when the row fails.
struct ScanRow {
    const char* what;
    std::string text;
    Names targets;
    Names links;
};

// Each text scanned alone gives its row's targets and links, placed and in page order.
void expectScans(const std::vector<ScanRow>& rows) {
    for (const ScanRow& r : rows) {
        // A fresh object for each row, since a name left over from an earlier row would make the
        // scan skip it as a repeat.
        PageNames names;
        collectLinksAndTargets(names, 13, r.text);
        EXPECT_EQ(namesOf(names.targets, 13), r.targets) << r.what;
        EXPECT_EQ(namesOf(names.links, 13), r.links) << r.what;
    }
}

}  // namespace

TEST(PageNameScan, FindsTargetsAndInPageLinksByTheTagRules) {
    const std::string longName(10000, 'n');
    // The scan begins at the first </STYLE, or failing that the first </style, or else at the
    // start of the page. Then each "<" opens a tag: the two known openings give their quoted
    // value, and other tags are skipped up to their first ">". In the hidden row, <B is skipped to
    // the ">" behind "hidden", so the inner tag is passed over. The row with a NUL needs the s
    // suffix, without which the text would end at the first NUL.
    expectScans({
        {"a target and a link to it", "<a name=\"Top\"></a>\n<A HREF=\"#Top\">up</A>", {"Top"}, {"Top"}},
        {"names keep their case, the tag test ignores it", "<a NaMe=\"MiXed\"><A hReF=\"#UP\">", {"MiXed"}, {"UP"}},
        {"exactly one blank after the A", "<A  NAME=\"two\"><ANAME=\"none\"><A\tNAME=\"tab\"><A  HREF=\"#x\">", {}, {}},
        {"links to other files are not collected", "<A HREF=\"page.htm\"><A HREF=\"page.htm#x\">", {}, {}},
        {"a second entry of a name is skipped",
         "<A NAME=\"a\"><A NAME=\"b\"><A NAME=\"a\"><A HREF=\"#b\"><A HREF=\"#b\">",
         {"a", "b"},
         {"b"}},
        {"blanks around the equals sign", "<A NAME = \"spaced\" ><A HREF =  \"#far\">", {"spaced"}, {"far"}},
        {"the scan starts at the end of a style block",
         "<A NAME=\"before\"><STYLE>A {}</STYLE><A NAME=\"after\">",
         {"after"},
         {}},
        {"a lower-case style end counts too", "<A NAME=\"x\"><style></style><A HREF=\"#y\">", {}, {"y"}},
        {"the upper-case style end is looked for first",
         "<A NAME=\"a\"></style><A NAME=\"b\"></STYLE><A NAME=\"c\">",
         {"c"},
         {}},
        {"a mixed-case style end is not seen", "<A NAME=\"a\"></Style><A NAME=\"b\">", {"a", "b"}, {}},
        {"a style block that never closes: the whole page", "<STYLE>B {}\n<A NAME=\"x\"><A HREF=\"#x\">", {"x"}, {"x"}},
        {"a tag's end hides a tag inside it", "<B <A NAME=\"hidden\">><A NAME=\"seen\">", {"seen"}, {}},
        {"so does a comment's first >", "<!-- <A NAME=\"old\"> --><A NAME=\"new\">", {"new"}, {}},
        {"empty names are names", "<A NAME=\"\"><A HREF=\"#\">", {""}, {""}},
        {"non-ASCII bytes stay as they are",
         "<A NAME=\"Caf\xe9\"><A HREF=\"#\xc3\xa9t\xc3\xa9\">",
         {"Caf\xe9"},
         {"\xc3\xa9t\xc3\xa9"}},
        {"a NUL byte inside a name", "<A NAME=\"a\0b\">x\0<A HREF=\"#c\">"s, {"a\0b"s}, {"c"}},
        {"a name of 10,000 bytes",
         "<A NAME=\"" + longName + "\"><A HREF=\"#" + longName + "\">",
         {longName},
         {longName}},
        {"a link on the last line without a line end", "text\r\nmore\r\n<A HREF=\"#end\">", {}, {"end"}},
        {"a value closed at the very end", "<A NAME=\"last\"", {"last"}, {}},
    });
}

TEST(PageNameScan, CutOffAndUnclosedTagsEndCleanly) {
    // Where a quote or ">" is missing, the scan must stop without reading past the end or storing
    // half a name. In the row with two quotes to spare, the value begins at "open" and runs to the
    // quote behind HREF=, so the name is "open <A HREF=" and the link #x is swallowed.
    expectScans({
        {"empty text", "", {}, {}},
        {"\"<A NAME\" at the very end", "<A NAME=\"a\"> <A NAME", {"a"}, {}},
        {"\"<A HREF\" at the very end", "<A HREF=\"#a\"> <A HREF", {}, {"a"}},
        {"a shorter cut", "<A NAM", {}, {}},
        {"a lone <", "<", {}, {}},
        {"an opening quote at the end", "<A NAME=\"", {}, {}},
        {"an opening quote without a closing one", "<A NAME=\"open <B>bold</B>", {}, {}},
        {"a link value without its closing quote", "<A HREF=\"#open\n<P>text", {}, {}},
        {"an unclosed value runs to the next quote", "<A NAME=\"open <A HREF=\"#x\">", {"open <A HREF="}, {}},
        {"a tag that never ends", "<P class=x <A NAME=\"x\"", {}, {}},
    });
}

// The last argument of `append` sets the placed flag. The last argument of the two lookups says
// whether entries without that flag count as known.
TEST(PageNameLists, MembershipCountsUnplacedEntriesOnlyWhenAsked) {
    PageNames names;
    EXPECT_TRUE(names.links.append(13, "Made", false));
    EXPECT_TRUE(names.targets.append(13, "Found", true));

    EXPECT_TRUE(isKnownLink(names, 13, "Made", true));
    EXPECT_FALSE(isKnownLink(names, 13, "Made", false));
    EXPECT_TRUE(isKnownTarget(names, 13, "Found", false));
    EXPECT_FALSE(isKnownTarget(names, 13, "found", true)) << "names are case-sensitive";
    EXPECT_FALSE(isKnownTarget(names, 13, "Made", true)) << "the lists are separate";
    EXPECT_FALSE(isKnownLink(names, 14, "Made", true)) << "the lists are per window";

    // Placing changes the entry in place, after which the strict lookup finds it too. It returns
    // false for an unknown name or a wrong window and adds nothing.
    EXPECT_TRUE(names.links.markPlaced(13, "Made"));
    EXPECT_TRUE(isKnownLink(names, 13, "Made", false));
    EXPECT_FALSE(names.links.markPlaced(13, "Other"));
    EXPECT_FALSE(names.links.markPlaced(14, "Made"));
}

TEST(PageNameLists, EachWindowKeepsItsOwnNamesInOrder) {
    PageNames names;
    // Appended out of alphabetical order on purpose, so that a list that sorts its names would
    // fail.
    for (const char* n : {"c", "a", "b"}) EXPECT_TRUE(names.targets.append(13, n, true));
    // The refusal goes by name and window, whatever the flag. The first entry also keeps its
    // placed flag, which `namesOf` checks below.
    EXPECT_FALSE(names.targets.append(13, "a", false)) << "a second entry of a name is refused";
    EXPECT_TRUE(names.targets.append(14, "a", false)) << "the same name in another window is accepted";
    EXPECT_EQ(namesOf(names.targets, 13), (Names{"c", "a", "b"}));
    // The size covers all windows: three names for 13 and one for 14.
    EXPECT_EQ(names.targets.size(), 4u);
    EXPECT_TRUE(names.targets.entriesOf(15).empty());
}

TEST(PageNameLists, TheScanSkipsNamesTheDialogAlreadyMade) {
    PageNames names;
    names.targets.append(13, "Intro", false);
    collectLinksAndTargets(names, 13, "<A NAME=\"Intro\"><A NAME=\"More\">");
    const auto& entries = names.targets.entriesOf(13);
    // An assertion, because the lines below index two entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Intro");
    EXPECT_FALSE(entries[0].placed) << "the existing entry is kept as it was";
    EXPECT_EQ(entries[1].name, "More");
}

// Both windows hold a target named a, so forgetting by name instead of by window would be noticed
// in window 14.
TEST(PageNameLists, ForgettingAWindowRemovesOnlyItsNames) {
    PageNames names;
    collectLinksAndTargets(names, 13, "<A NAME=\"a\"><A HREF=\"#a\"><A NAME=\"b\">");
    collectLinksAndTargets(names, 14, "<A NAME=\"a\"><A HREF=\"#z\">");
    forgetPageNames(names, 13);
    EXPECT_FALSE(isKnownTarget(names, 13, "a", true));
    EXPECT_FALSE(isKnownLink(names, 13, "a", true));
    EXPECT_TRUE(isKnownTarget(names, 14, "a", false));
    EXPECT_TRUE(isKnownLink(names, 14, "z", false));
    EXPECT_EQ(names.targets.size(), 1u);
    EXPECT_EQ(names.links.size(), 1u);
    // Forgetting a window that has no names must pass quietly.
    forgetPageNames(names, 99);  // a window without names

    // A reused window number starts empty, and names come back by a new scan.
    collectLinksAndTargets(names, 13, "<A NAME=\"b\">");
    // Only b is expected: the earlier a must not come back with the number.
    EXPECT_EQ(namesOf(names.targets, 13), (Names{"b"}));

    names.targets.clear();
    names.links.clear();
    EXPECT_EQ(names.targets.size() + names.links.size(), 0u);
    EXPECT_FALSE(isKnownTarget(names, 14, "a", true));
}

TEST(PageNameLists, AManyNamedPageKeepsFirstCopiesInPageOrder) {
    // More names than the scan's cache of recent names holds, each repeated at
    // varying distances, with names that share a length and last bytes.
    std::string page;
    Names firstCopies;
    std::vector<bool> seen(5000, false);
    for (int k = 0; k < 20000; ++k) {
        // 7919 shares no factor with 5000, so each run of 5000 steps meets each number once, in
        // scrambled order, and 20000 steps give four copies. The largest product, 19999 * 7919, is
        // about 158 million and fits an int.
        const int n = (k * 7919) % 5000;
        // The digit, up to two x and the number keep all names distinct while many end alike. For
        // k = 1, n is 2919, which gives "n9", no x and "2919", so the name is n92919.
        const std::string name = "n" + std::to_string(n % 10) + std::string(n % 3, 'x') + std::to_string(n);
        page += "<P><A NAME=\"" + name + "\">x</A> <A HREF=\"#" + name + "\">y</A>\r\n";
        if (!seen[static_cast<std::size_t>(n)]) {
            seen[static_cast<std::size_t>(n)] = true;
            firstCopies.push_back(name);
        }
    }
    PageNames names;
    collectLinksAndTargets(names, 13, page);
    EXPECT_EQ(namesOf(names.targets, 13), firstCopies);
    EXPECT_EQ(namesOf(names.links, 13), firstCopies);
    // An assertion, so that a broken lookup stops at the first name instead of printing thousands
    // of failures.
    for (const std::string& n : firstCopies) ASSERT_TRUE(isKnownTarget(names, 13, n, false)) << n;
    // "n0" is merely the start of real names such as n00, so the lookup must compare whole names.
    EXPECT_FALSE(isKnownTarget(names, 13, "n0", true));

    // A second scan of the same window adds nothing; names made afterwards follow in order.
    collectLinksAndTargets(names, 13, page + "<A NAME=\"late\">");
    EXPECT_TRUE(names.targets.append(13, "made", false));
    // Takes a name from near the front, long before the latest ones, so the refusal must cover the
    // entire list.
    EXPECT_FALSE(names.targets.append(13, firstCopies[17], false));
    Names expected = firstCopies;
    expected.push_back("late");
    expected.push_back("made");
    const auto entries = names.targets.entriesOf(13);
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].name, expected[i]);
    EXPECT_FALSE(entries.back().placed);
    EXPECT_EQ(names.targets.count(13), expected.size());
}

namespace {

// The rule as the design states it, walked tag by tag from every "<": the scan
// jumps from opening to opening instead and must find exactly the same names.
void walkTagByTag(std::string_view text, Names& targets, Names& links) {
    // Changes ASCII letters alone; bytes above 127 pass through unaltered.
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    auto opens = [&](std::size_t at, const char* opening) {
        // Both openings are 7 characters long. `at` comes from a find and lies inside the text, so
        // the subtraction can't wrap around.
        if (text.size() - at < 7) return false;
        for (std::size_t k = 0; k < 7; ++k)
            if (upper(text[at + k]) != opening[k]) return false;
        return true;
    };
    auto next = [&](char c, std::size_t from) { return from < text.size() ? text.find(c, from) : std::string::npos; };
    // The order of the two searches matters: an upper-case end wins even when a lower-case one
    // stands earlier.
    std::size_t b = text.find("</STYLE");
    if (b == std::string::npos) b = text.find("</style");
    if (b == std::string::npos) b = 0;
    for (;;) {
        b = next('<', b);
        if (b == std::string::npos) return;
        const bool target = opens(b, "<A NAME");
        if (target || opens(b, "<A HREF")) {
            // The search starts at the last letter of the opening and takes the next quote
            // wherever it is. So <A NAMEX="y"> also gives the target y.
            b = next('"', b + 6);
            if (b == std::string::npos) return;
            const std::size_t c = next('"', b + 1);
            // With no closing quote nothing is stored. No later tag can give a name either, since
            // no quote is left, and the walk runs out.
            if (c == std::string::npos) continue;
            // `c` is at least b + 1, so reading text[b + 1] stays inside the text. For "#" alone
            // the closing quote is at b + 2 and the link is an empty name.
            if (target)
                targets.emplace_back(text.substr(b + 1, c - b - 1));
            else if (text[b + 1] == '#')
                links.emplace_back(text.substr(b + 2, c - b - 2));
            // Goes on from the closing quote and not from the tag's end, so a tag opened before
            // the next ">" is still seen.
            b = c;
        } else {
            b = next('>', b);
            if (b == std::string::npos) return;
        }
    }
}

// Later copies of a name are dropped by the lists; the walk's names, so reduced.
Names firstCopies(const Names& all) {
    Names out;
    for (const std::string& n : all)
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    return out;
}

}  // namespace

// Glues random pieces into pages and requires the real scan and the plain walk to agree on each.
// Whole tags are mixed with loose brackets, quotes and style ends, so that cut-off, nested and
// unclosed forms turn up in many combinations.
TEST(PageNameScan, JumpingFromOpeningToOpeningFindsWhatTheTagByTagWalkFinds) {
    const std::vector<std::string> pieces = {"<A NAME=\"t\">",
                                             "<a name=\"u\">",
                                             "<A HREF=\"#t\">",
                                             "<a href=\"#v\">",
                                             "<A HREF=\"x.htm\">",
                                             "</A>",
                                             "<P>",
                                             "<B",
                                             ">",
                                             "<",
                                             "\"",
                                             "x",
                                             " ",
                                             "\n",
                                             "<A ",
                                             "<a  NAME=\"w\">",
                                             "<A NAMEX=\"y\">",
                                             "</STYLE>",
                                             "</style>",
                                             "<!-- <A NAME=\"c\"> -->",
                                             "<IMG ALT=\"<A NAME=\"i\">\">",
                                             "NAME",
                                             "#"};
    // A fixed seed gives the same 30000 pages on each run, so a failure can be repeated.
    std::uint32_t seed = 4321;
    // Unsigned arithmetic wraps around by definition. The upper 16 bits are used because the low
    // bits of such a generator repeat after short periods.
    auto rnd = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 30000; ++round) {
        std::string page;
        // Gives 0 to 23 pieces, so empty pages are covered as well.
        const int n = static_cast<int>(rnd() % 24);
        for (int i = 0; i < n; ++i) page += pieces[rnd() % pieces.size()];
        Names wantTargets, wantLinks;
        walkTagByTag(page, wantTargets, wantLinks);
        PageNames names;
        collectLinksAndTargets(names, 13, page);
        // The walk's names are reduced first because the lists refuse repeats. The assertion stops
        // at the first mismatch and prints the page that caused it.
        ASSERT_EQ(namesOf(names.targets, 13), firstCopies(wantTargets)) << page;
        ASSERT_EQ(namesOf(names.links, 13), firstCopies(wantLinks)) << page;
    }
}

}  // namespace authoring
