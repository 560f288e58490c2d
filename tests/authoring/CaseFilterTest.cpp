// SPDX-License-Identifier: GPL-3.0-or-later
// The case filter's tag pass and file-name pass, by example and against a plain transcription of the rules.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "authoring/CaseFilter.h"

namespace authoring {

using authoring::applyCaseSettings;
using authoring::CaseOptions;

namespace {

using namespace std::string_literals;

// Checks the filter that lowers the letter case of HTML tags and of quoted file names. Two tables
// of examples run one pass each by switching the other off in the options, and a third test covers
// how mode and options combine. A slow but simple model of both passes, in the reference
// namespace, is then compared with the real filter on random pages. The model and the tables
// describe the same rules, so a change to a rule has to be made in the filter, the model and the
// affected rows together.
struct Row {
    const char* name;
    std::string input;
    std::string expected;
};

// GoogleTest finds this function through the type's namespace and uses it when it reports a
// parameter. Printing the name keeps raw bytes such as NUL out of the output.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// The first flag turns on the tag pass and the second the file-name pass.
constexpr CaseOptions tagsOnly{true, false};
constexpr CaseOptions filesOnly{false, true};
constexpr CaseOptions both{true, true};

}  // namespace

class TagPass : public testing::TestWithParam<Row> {};

TEST_P(TagPass, LowersTagTextOnly) {
    const Row& r = GetParam();
    const std::string out = applyCaseSettings(r.input, authoring::bothPasses, tagsOnly);
    EXPECT_EQ(out, r.expected);
    // Letters are changed in place, so the length must stay the same even for NUL and non-ASCII
    // bytes.
    EXPECT_EQ(out.size(), r.input.size());
}

// A run starts at the beginning of the text, at a left angle bracket or after a quote, and is
// lowered up to the next right angle bracket or quote. So in the paragraph row the quoted "Hi
// There" is lowered, while " ok" behind it is not, as the next run begins at the closing tag. With
// no stop left, the run ends before the last character, which is why ABC becomes abC. The s suffix
// keeps the bytes behind a NUL, where a plain literal would be cut off.
INSTANTIATE_TEST_SUITE_P(
    Examples, TagPass,
    testing::Values(
        Row{"LineBreak", "<BR>", "<br>"},
        Row{"SpacesKeepTheirFinalSemicolon", "&NBSP;&NBSP;&NBSP;&NBSP;", "&nbsp;&nbsp;&nbsp;&nbsp;"},
        Row{"EntityWithoutStopKeepsLastCharacter", "&AMP;", "&amp;"}, Row{"LastCharacterKeepsItsCase", "ABC", "abC"},
        Row{"OneCharacter", "A", "A"}, Row{"Empty", "", ""},
        Row{"TextBetweenTagsKeepsItsCase", "<B>Hello World</B>", "<b>Hello World</b>"},
        Row{"CommentIsOneRun", "<!-- My Note -->", "<!-- my note -->"},
        Row{"QuoteInCommentEndsTheRun", "<!-- My \"Quoted\" Note -->", "<!-- my \"Quoted\" note -->"},
        Row{"DoctypeKeepsItsQuotedPart", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
            "<!doctype html public \"-//W3C//DTD HTML 4.01 Transitional//EN\">"},
        Row{"QuoteInRunningTextStartsARun", "<P>He said \"Hi There\" ok</P>", "<p>He said \"hi there\" ok</p>"},
        Row{"TitleKeepsItsText", "<TITLE>My Page</TITLE>", "<title>My Page</title>"},
        Row{"SignatureComment", "<!-- Page Made With Orvel v3 -->", "<!-- page made with orvel v3 -->"},
        Row{"AttributesAroundQuotedValues", "<IMG SRC=\"Pics/A.GIF\" ALT=\"Big X\">",
            "<img src=\"Pics/A.GIF\" alt=\"Big X\">"},
        Row{"UnclosedValueAtTheEnd", "<A HREF=\"Page.HTM", "<a href=\"Page.HTM"},
        Row{"QuoteAsLastCharacter", "AB\"", "ab\""},
        Row{"TextBeforeTheFirstTagIsARun", "Hello <B>X</B>", "hello <b>X</b>"},
        Row{"NonAsciiBytesUnchanged", "<\xC3\x89TAT \xC3\x84>\xC3\x96", "<\xC3\x89tat \xC3\x84>\xC3\x96"},
        Row{"NulBytesUnchanged", "<B\0R>X\0Y"s, "<b\0r>X\0Y"s}));

class FileNamePass : public testing::TestWithParam<Row> {};

TEST_P(FileNamePass, LowersQuotedFileNamesOnly) {
    const Row& r = GetParam();
    const std::string out = applyCaseSettings(r.input, authoring::bothPasses, filesOnly);
    EXPECT_EQ(out, r.expected);
    EXPECT_EQ(out.size(), r.input.size());
}

// An upper-case opening is searched for first, however far ahead it is. In the row with three
// images the search jumps to the second, so A.GIF is passed over for good; from there no
// upper-case opening is left and the lower-case third one is found. Openings in mixed case are not
// recognised. A value without a closing quote stays as it is, and of the backgrounds only the
// first is handled.
INSTANTIATE_TEST_SUITE_P(
    Examples, FileNamePass,
    testing::Values(Row{"ImageSource", "<IMG SRC = \"Pics/Logo.GIF\"", "<IMG SRC = \"pics/logo.gif\""},
                    Row{"InPageLinkUnchanged", "<A HREF=\"#Top\">", "<A HREF=\"#Top\">"},
                    Row{"PageLink", "<A HREF=\"Page2.HTM\">", "<A HREF=\"page2.htm\">"},
                    Row{"LinkAfterInPageLink", "<A HREF=\"#Top\">Up</A> <A HREF=\"Page2.HTM\">Next</A>",
                        "<A HREF=\"#Top\">Up</A> <A HREF=\"page2.htm\">Next</A>"},
                    Row{"LowerCaseOpenings", "<a href=\"Page2.HTM\"><img src=\"Pics/A.GIF\">",
                        "<a href=\"page2.htm\"><img src=\"pics/a.gif\">"},
                    Row{"UpperCaseOpeningIsSoughtFirst", "<img src=\"A.GIF\"><IMG SRC=\"B.GIF\"><img src=\"C.GIF\">",
                        "<img src=\"A.GIF\"><IMG SRC=\"b.gif\"><img src=\"c.gif\">"},
                    Row{"MixedCaseOpeningIsNotFound", "<Img Src=\"A.GIF\">", "<Img Src=\"A.GIF\">"},
                    Row{"MediaSource", "<EMBED SRC=\"Music/Song.MID\" AUTOSTART=\"TRUE\">",
                        "<EMBED SRC=\"music/song.mid\" AUTOSTART=\"TRUE\">"},
                    Row{"OnlyTheFirstBackground", "<BODY BACKGROUND=\"Img/One.GIF\"><BODY BACKGROUND=\"Img/Two.GIF\">",
                        "<BODY BACKGROUND=\"img/one.gif\"><BODY BACKGROUND=\"Img/Two.GIF\">"},
                    Row{"LowerCaseBackground", "<body background=\"Img/B.GIF\">", "<body background=\"img/b.gif\">"},
                    Row{"UnclosedValueUnchanged", "<A HREF=\"Page.HTM", "<A HREF=\"Page.HTM"},
                    Row{"QuoteAsLastCharacter", "<A HREF=\"", "<A HREF=\""},
                    Row{"NoQuoteAfterOpening", "<IMG SRC=Pic.GIF>", "<IMG SRC=Pic.GIF>"},
                    Row{"TextOutsideTheValuesUnchanged", "<P>See \"My Page\"</P><A HREF=\"My.HTM\">My Page</A>",
                        "<P>See \"My Page\"</P><A HREF=\"my.htm\">My Page</A>"},
                    Row{"NonAsciiNameBytesUnchanged", "<IMG SRC=\"\xC3\x89T\xC3\xA9.GIF\">",
                        "<IMG SRC=\"\xC3\x89t\xC3\xA9.gif\">"}));

// A pass runs only if the mode includes it and its option is on. Asking for the tag pass with only
// the file option set therefore changes nothing.
TEST(CaseSettings, ModesAndOptionsChooseThePasses) {
    const std::string page = "<IMG SRC=\"Pics/A.GIF\">";
    const struct {
        int mode;
        CaseOptions options;
        const char* expected;
    } rows[] = {
        {authoring::bothPasses, both, "<img src=\"pics/a.gif\">"},
        {authoring::tagPassOnly, both, "<img src=\"Pics/A.GIF\">"},
        {authoring::fileNamePassOnly, both, "<IMG SRC=\"pics/a.gif\">"},
        {authoring::bothPasses, CaseOptions{}, "<IMG SRC=\"Pics/A.GIF\">"},
        {authoring::tagPassOnly, filesOnly, "<IMG SRC=\"Pics/A.GIF\">"},
        {authoring::fileNamePassOnly, tagsOnly, "<IMG SRC=\"Pics/A.GIF\">"},
    };
    for (const auto& r : rows) EXPECT_EQ(applyCaseSettings(page, r.mode, r.options), r.expected) << "mode " << r.mode;
}

// The rules as written, with plain searches from each position (quadratic on
// some pages, but obviously right); the real passes must agree with it.
namespace reference {

constexpr auto npos = std::string::npos;

// Works on the half-open range from "from" up to but not including "to", stopping at the end of
// the text. Only A to Z change; adding 32 gives the small ASCII letter, and the bytes of a UTF-8
// letter are left alone.
void lower(std::string& s, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < s.size(); ++i)
        if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] + 32);
}

std::size_t find(const std::string& s, const std::string& what, std::size_t from) {
    return from > s.size() ? npos : s.find(what, from);
}

// The lower-case form counts only when no upper-case one is left anywhere after the start, even if
// it stands nearer. This is not the same as taking whichever comes first.
std::size_t either(const std::string& s, const std::string& upper, const std::string& low, std::size_t from) {
    const std::size_t u = find(s, upper, from);
    return u != npos ? u : find(s, low, from);
}

void tagPass(std::string& s) {
    // With an empty text, size() - 1 below would wrap round to a huge position.
    if (s.empty()) return;
    std::size_t p = 0;
    for (;;) {
        // npos is the largest value of its type, so the minimum is the nearer of the two stops, or
        // npos when neither is found.
        std::size_t e = std::min(find(s, ">", p), find(s, "\"", p));
        // Without a stop the run ends on the last character, and since the end is excluded that
        // character keeps its case.
        if (e == npos) e = s.size() - 1;
        // A quote as the very last character puts p one past the text while e is the last
        // position, so the run may be empty or even reversed.
        if (p < e) lower(s, p, e);
        const std::size_t next = std::min(find(s, "<", e + 1), find(s, "\"", e + 1));
        if (next == npos) return;
        // A run begins behind a quote but on an angle bracket. Starting on the quote itself would
        // find it again as the stop and end the run at once.
        p = s[next] == '"' ? next + 1 : next;
    }
}

// Lowers the value after each opening from the start of the text to its end. The value's opening
// quote is simply the next quote after the opening, wherever it stands, and a missing quote ends
// the whole search.
void sources(std::string& s, const std::string& upper, const std::string& low) {
    std::size_t p = 0;
    for (;;) {
        const std::size_t m = either(s, upper, low, p);
        if (m == npos) return;
        const std::size_t a = find(s, "\"", m);
        if (a == npos) return;
        const std::size_t b = find(s, "\"", a + 1);
        if (b == npos) return;
        lower(s, a + 1, b);
        // Continues at the closing quote. An opening starts with an angle bracket, so that quote
        // cannot be taken for part of one.
        p = b;
    }
}

// Order matters here: background, embedded media, links, then images. With stray quotes, a value
// may contain the text of another opening, and lowering it changes which form the later searches
// find.
void fileNamePass(std::string& s) {
    const std::size_t bg = either(s, "<BODY BACKGROUND", "<body background", 0);
    if (bg != npos) {
        const std::size_t a = find(s, "\"", bg);
        const std::size_t b = a == npos ? npos : find(s, "\"", a + 1);
        // An unclosed background value is left alone, but the other searches still run.
        if (b != npos) lower(s, a + 1, b);
    }
    sources(s, "<EMBED SRC", "<embed src");
    std::size_t p = 0;
    for (;;) {
        const std::size_t m = either(s, "<A HREF", "<a href", p);
        if (m == npos) break;
        const std::size_t a = find(s, "\"", m);
        if (a == npos) break;
        // Moves to the first character of the value. If that is a #, the link points into the same
        // page and keeps its case, and the search goes on from inside the value.
        p = a + 1;
        if (p < s.size() && s[p] == '#') continue;
        const std::size_t b = find(s, "\"", p);
        // Leaves only the link loop, unlike the return statements in sources, because the images
        // still have to be handled below.
        if (b == npos) break;
        lower(s, p, b);
        p = b;
    }
    sources(s, "<IMG SRC", "<img src");
}

}  // namespace reference

TEST(CaseSettings, AgreesWithThePlainRulesOnRandomPages) {
    // Pieces that meet each other in every order: openings in both cases,
    // in-page links, stray quotes and stops, letters, a NUL and a UTF-8 letter.
    const std::string pieces[] = {
        "<A HREF",
        "<a href",
        "<IMG SRC",
        "<img src",
        "<EMBED SRC",
        "<embed src",
        "<BODY BACKGROUND",
        "<body background",
        "=\"",
        "\"#",
        "\"",
        "<",
        ">",
        "#",
        " ",
        "Ab",
        "CD.GIF",
        "x",
        "\n",
        std::string(1, '\0'),
        "\xC3\x89",
    };
    // The fixed seed repeats the same pages on every run with the same standard library, so a
    // failing page can be reproduced.
    std::mt19937 random(20101105);
    // Both ends of the distribution are included, hence the - 1 to stay inside the array.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 4000; ++round) {
        std::string page;
        // The length is drawn once at the start of the loop. A draw of 0 gives an empty page,
        // which checks the empty case as well.
        for (int k = length(random); k > 0; --k) page += pieces[pick(random)];
        std::string tags = page, files = page;
        reference::tagPass(tags);
        reference::fileNamePass(files);
        // With both passes on, file names are handled in the result of the tag pass. The order
        // shows: once the tag pass has lowered every image opening in the three-image example, the
        // first image is no longer passed over and all three names are lowered.
        std::string bothWays = tags;
        reference::fileNamePass(bothWays);
        // Both options are on throughout, so the mode alone picks the passes. PrintToString
        // escapes unprintable bytes, which keeps a failing page readable.
        ASSERT_EQ(applyCaseSettings(page, authoring::tagPassOnly, both), tags) << testing::PrintToString(page);
        ASSERT_EQ(applyCaseSettings(page, authoring::fileNamePassOnly, both), files) << testing::PrintToString(page);
        ASSERT_EQ(applyCaseSettings(page, authoring::bothPasses, both), bothWays) << testing::PrintToString(page);
    }
}

}  // namespace authoring
