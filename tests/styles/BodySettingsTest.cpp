// SPDX-License-Identifier: GPL-3.0-or-later
// Body settings files: the 66-line form, reading it back, hostile files and the files on disk.
#include "styles/BodySettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ChildProcesses.h"
#include "support/PermissionCases.h"
#include "support/TestSupport.h"

namespace styles {

namespace fs = std::filesystem;

namespace {

StyleSet defaults() {
    StyleSet set;
    defaultStyleSet(set);
    return set;
}

// Every value differs from its neighbours and from the defaults, and some
// choices are unset, so a value read into the wrong place shows.
StyleSet distinctValues() {
    StyleSet set;
    // The values follow the element index i: A:LINK 0 to A:ACTIVE 3, BODY 4, HR 5, H1 6 to H6 11.
    // EveryValueHasItsLine expects numbers worked out from these formulas, so a change here has to
    // be carried over there.
    for (int i = 0; i < styleElementCount; ++i) {
        StyleRule& r = set.rules[static_cast<std::size_t>(i)];
        r.size = std::to_string(20 + i);
        // Gives the three colour bytes one value: BODY, i = 4, gets 0x050505. The backs start at
        // 0x100000, above the highest fore 0x0C0C0C, so no fore equals a back.
        r.foreColour = 0x010101 * (i + 1);
        r.backColour = 0x100000 + i;
        // Unset falls on i = 5 and 11; i = 6 gives 1. The weight uses the same pattern shifted by
        // three, so decoration and weight differ in each element but HR.
        r.decoration = i % 6 == 5 ? unsetChoice : i % 5;
        r.weight = (i + 3) % 6 == 5 ? unsetChoice : (i + 3) % 5;
        if (i >= indexOf(StyleElement::H1)) r.alignment = i % 4 == 3 ? unsetChoice : i % 4;
    }
    StyleRule& hr = set.rule(StyleElement::Hr);
    hr.decoration = hr.weight = unsetChoice;  // the file has no place for them
    hr.borderWidth = "7";
    // The round trip loads into a new StyleSet and compares these fields too, though the file has
    // no line for them, so they must equal what a new set starts with.
    for (StyleElement e :
         {StyleElement::ALink, StyleElement::AVisited, StyleElement::AHover, StyleElement::AActive, StyleElement::Body})
        set.rule(e).alignment = unsetChoice;
    set.backgroundImage = "img/Back Ground.gif";
    set.useBackgroundImage = true;
    return set;
}

// CR LF counts as a line end, not a separator: a text of "a" and one CR LF gives one line, with no
// empty one behind it. A lone CR or LF stays inside its line, where a comparison shows it.
std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            // Marks a last line without its end, so it fails a comparison instead of passing as a
            // complete line.
            lines.push_back(text.substr(pos) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty: it would match at every
    // position and the loop would not end.
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}

// A set whose body weight is a value the file never holds, to see it kept.
StyleSet withBodyWeight(StyleSet set, int weight) {
    set.rule(StyleElement::Body).weight = weight;
    return set;
}

// What a file of only its first `n` lines loads (the others read as empty).
StyleSet shortFile(const StyleSet& full, int n) {
    // Cuts by whole lines and puts the CR LF back on each one kept; n = 0 gives an empty text.
    // Parsing then starts from a new set, so a field without a line, such as the body weight,
    // keeps a new set's value.
    std::vector<std::string> lines = crlfLines(formatBodySettings(full));
    lines.resize(static_cast<std::size_t>(n));
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    StyleSet set;
    parseBodySettings(text, set);
    return set;
}

std::string shown(const std::string& value) {
    return value.size() > 40 ? value.substr(0, 40) + "... (" + std::to_string(value.size()) + " bytes)" : value;
}

// The first field in which two sets differ, named; empty when they are equal.
std::string firstDifference(const StyleSet& a, const StyleSet& b) {
    // Goes field by field instead of using ==, so a check against the empty string names the
    // element and both values when it fails. A field added to the settings has to be added here,
    // or these checks miss it.
    for (int i = 0; i < styleElementCount; ++i) {
        const StyleRule& x = a.rules[static_cast<std::size_t>(i)];
        const StyleRule& y = b.rules[static_cast<std::size_t>(i)];
        const std::string where = std::string(selectorOf(elementAt(i))) + " ";
        if (x.size != y.size) return where + "size " + shown(x.size) + " / " + shown(y.size);
        if (x.borderWidth != y.borderWidth) return where + "border width " + x.borderWidth + " / " + y.borderWidth;
        if (x.foreColour != y.foreColour)
            return where + "fore " + std::to_string(x.foreColour) + " / " + std::to_string(y.foreColour);
        if (x.backColour != y.backColour)
            return where + "back " + std::to_string(x.backColour) + " / " + std::to_string(y.backColour);
        if (x.decoration != y.decoration)
            return where + "decoration " + std::to_string(x.decoration) + " / " + std::to_string(y.decoration);
        if (x.weight != y.weight)
            return where + "weight " + std::to_string(x.weight) + " / " + std::to_string(y.weight);
        if (x.alignment != y.alignment)
            return where + "alignment " + std::to_string(x.alignment) + " / " + std::to_string(y.alignment);
    }
    if (a.backgroundImage != b.backgroundImage)
        return "image " + shown(a.backgroundImage) + " / " + shown(b.backgroundImage);
    if (a.useBackgroundImage != b.useBackgroundImage) return "use image flag";
    return "";
}

}  // namespace

TEST(BodySettingsForm, DefaultsFileLineByLine) {
    const std::vector<std::string> lines = crlfLines(formatBodySettings(defaults()));
    ASSERT_EQ(lines.size(), 66u);
    // The file groups values by kind, not by element: 13 sizes with the HR border width seventh,
    // 27 choices (5 + 4 + 6 + 6 + 6), 24 colours, the image name and the flag, 66 in all. Colours
    // are decimal, so 13434879 is 0xCCFFFF.
    const std::vector<std::string> expected = {
        "14",       "14",       "14",       "14",       "14",       "3",        "0",
        "28",       "20",       "18",       "14",       "10",       "8",         // sizes
        "0",        "0",        "0",        "0",        "0",                     // link and body decoration
        "0",        "0",        "0",        "0",                                 // link weight
        "0",        "0",        "0",        "0",        "0",        "4",         // heading decoration
        "0",        "0",        "0",        "0",        "0",        "0",         // heading weight
        "0",        "0",        "1",        "1",        "1",        "2",         // heading alignment
        "8790570",  "8790570",  "1934859",  "0",        "0",        "0",         // link, body, line colour
        "13434879", "13434879", "13434879", "13434879", "13434879", "13434879",  // their backs, the border
        "0",        "27392",    "0",        "0",        "0",        "0",         // heading colours
        "13434879", "13434879", "13434879", "13434879", "13434879", "13434879",  // heading backs
        "",                                                                      // no image
        "0",
    };
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

TEST(BodySettingsForm, EveryValueHasItsLine) {
    const std::vector<std::string> lines = crlfLines(formatBodySettings(distinctValues()));
    ASSERT_EQ(lines.size(), 66u);
    const struct {
        int line;
        const char* value;
    } rows[] = {
        {1, "20"},        // A:LINK size
        {5, "24"},        // BODY size
        {6, "25"},        // HR height
        {7, "7"},         // HR border width
        {13, "31"},       // H6 size
        {14, "0"},        // A:LINK decoration
        {18, "4"},        // BODY decoration
        {19, "3"},        // A:LINK weight
        {22, "1"},        // A:ACTIVE weight
        {23, "1"},        // H1 decoration (element 6)
        {24, "2"},        // H2 decoration
        {28, "-1"},       // H6 decoration, unset
        {29, "4"},        // H1 weight
        {35, "2"},        // H1 alignment
        {36, "-1"},       // H2 alignment, unset
        {41, "65793"},    // A:LINK fore 0x010101
        {45, "328965"},   // BODY fore 0x050505
        {46, "394758"},   // HR line colour 0x060606
        {52, "1048581"},  // HR border colour 0x100005
        {53, "460551"},   // H1 fore 0x070707
        {64, "1048587"},  // H6 back 0x10000B
        {65, "img/Back Ground.gif"},
        {66, "1"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(lines[static_cast<std::size_t>(row.line - 1)], row.value) << "line " << row.line;
}

TEST(BodySettingsForm, UnsetChoicesAreMinusOneAndReadBackUnset) {
    StyleSet set = defaults();
    set.rule(StyleElement::AHover).decoration = unsetChoice;
    set.rule(StyleElement::H3).weight = unsetChoice;
    set.rule(StyleElement::H5).alignment = unsetChoice;
    const std::vector<std::string> lines = crlfLines(formatBodySettings(set));
    EXPECT_EQ(lines[15], "-1");  // line 16: A:HOVER decoration
    EXPECT_EQ(lines[30], "-1");  // line 31: H3 weight
    EXPECT_EQ(lines[38], "-1");  // line 39: H5 alignment

    // Reading back starts from a set where the A:HOVER decoration and the H5 alignment are both 2,
    // so an unset result there has to come from the file's -1.
    StyleSet back = distinctValues();
    parseBodySettings(formatBodySettings(set), back);
    EXPECT_EQ(back.rule(StyleElement::AHover).decoration, unsetChoice);
    EXPECT_EQ(back.rule(StyleElement::H3).weight, unsetChoice);
    EXPECT_EQ(back.rule(StyleElement::H5).alignment, unsetChoice);
}

TEST(BodySettingsForm, LineBreaksInsideAValueKeepTheLineCount) {
    StyleSet set = defaults();
    // A line break inside a value would shift the lines behind it into the wrong fields. Writing
    // turns each CR and each LF into one space, so the CR LF pair after "a" becomes two spaces.
    set.backgroundImage = "a\r\nb\nc";
    set.rule(StyleElement::H1).size = "1\r2";
    const std::vector<std::string> lines = crlfLines(formatBodySettings(set));
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(lines[64], "a  b c");
    EXPECT_EQ(lines[7], "1 2");
}

TEST(BodySettingsForm, SaveThenLoadRestoresAllButTheBodyWeight) {
    // The body weight has no line in the file, so whatever the saved set holds there must not
    // reach the loaded one. The middle set gives it a choice of its own to show this.
    for (const StyleSet& saved : {defaults(), withBodyWeight(defaults(), italic), distinctValues()}) {
        // The weight already showing has to outlast the load, whether unset or a real choice. The
        // braces turn the enumerator into an int, since the loop's list needs entries of one type.
        for (int showing : {unsetChoice, int{bolder}}) {
            StyleSet loaded = withBodyWeight(StyleSet{}, showing);
            parseBodySettings(formatBodySettings(saved), loaded);
            EXPECT_EQ(firstDifference(loaded, withBodyWeight(saved, showing)), "");
        }
    }
}

namespace {

class BodySettingsFiles : public ::testing::Test {
protected:
    void SetUp() override { ::chmod(folder_.path().c_str(), 0755); }  // reachable by the unprivileged child
    // The name is appended directly, so folder_.path() has to end in a slash.
    std::string path(const std::string& name) const { return folder_.path() + name; }
    // Binary mode brings CR, LF and NUL back as stored. A file that cannot be opened reads as an
    // empty string, so its existence needs a check of its own.
    static std::string contents(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before the next call reads it. An existing file is cut to nothing first.
    static void write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

    testsupport::TempFolder folder_;
};

}  // namespace

// Hostile and odd file contents, read as text and from a file. Each row says
// what the set must hold afterwards; every set starts from distinct values with
// the body weight "lighter".
TEST_F(BodySettingsFiles, BadFileContents) {
    const StyleSet start = withBodyWeight(distinctValues(), lighter);
    const std::string good = formatBodySettings(distinctValues());
    const std::string megabyte(1 << 20, 'x');

    // Empty sizes and name, the first entry of every list, black, unticked;
    // what the file has no line for stays.
    StyleSet emptyFile = start;
    for (int i = 0; i < styleElementCount; ++i) {
        const StyleElement e = elementAt(i);
        StyleRule& r = emptyFile.rule(e);
        r.size.clear();
        r.borderWidth.clear();
        r.foreColour = r.backColour = 0;
        // HR has no decoration or weight line and BODY no weight line, so these keep their start
        // values: unset for HR, lighter for BODY. Elsewhere an empty choice line reads as 0, the
        // first entry, not as unset.
        if (e != StyleElement::Hr) r.decoration = 0;
        if (e != StyleElement::Hr && e != StyleElement::Body) r.weight = 0;
        if (i >= indexOf(StyleElement::H1)) r.alignment = 0;
    }
    emptyFile.backgroundImage.clear();
    emptyFile.useBackgroundImage = false;

    std::string junkTail;
    for (int i = 0; i < 934; ++i) junkTail += "junk " + std::to_string(i) + "\r\n";

    std::vector<std::string> goodLines = crlfLines(good);
    // Takes line numbers counted from 1 and changes a copy of the good lines, so one row does not
    // affect the next. Values go in as they are, NULs included.
    auto fileWith = [&](std::initializer_list<std::pair<int, std::string>> changes) {
        std::vector<std::string> lines = goodLines;
        for (const auto& [line, value] : changes) lines[static_cast<std::size_t>(line - 1)] = value;
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        return text;
    };
    // A row names just the fields it changes; the rest must read as in the good file, which shows
    // that a bad line does not disturb its neighbours.
    auto setWith = [&](const std::function<void(StyleSet&)>& change) {
        StyleSet set = withBodyWeight(distinctValues(), lighter);
        change(set);
        return set;
    };

    const struct {
        const char* name;
        std::string text;
        StyleSet expected;
    } rows[] = {
        {"empty", "", emptyFile},
        {"three lines", "12\r\n13\r\n14\r\n",
         [&] {
             StyleSet s = emptyFile;
             s.rule(StyleElement::ALink).size = "12";
             s.rule(StyleElement::AVisited).size = "13";
             s.rule(StyleElement::AHover).size = "14";
             return s;
         }()},
        {"short without a last line end", good.substr(0, good.size() - 2), withBodyWeight(distinctValues(), lighter)},
        {"1,000 lines", good + junkTail, withBodyWeight(distinctValues(), lighter)},
        {"LF only", replaceAll(good, "\r\n", "\n"), withBodyWeight(distinctValues(), lighter)},
        {"CR only", replaceAll(good, "\r\n", "\r"), withBodyWeight(distinctValues(), lighter)},
        {"NUL bytes",
         fileWith({{1, std::string("1\0 2", 4)},
                   {14, std::string("3\0", 2)},
                   {41, std::string("255\0 9", 6)},
                   {65, std::string("a\0b", 3)}}),
         setWith([](StyleSet& s) {
             // A size keeps its NUL and what follows, while a number ends there: 255, NUL, space,
             // 9 reads as 255. The strings are built with a length because a plain literal would
             // be cut at the NUL.
             s.rule(StyleElement::ALink).size = std::string("1\0 2", 4);
             s.rule(StyleElement::ALink).decoration = 3;
             s.rule(StyleElement::ALink).foreColour = 255;
             s.backgroundImage = std::string("a\0b", 3);
         })},
        {"1 MB lines", fileWith({{2, megabyte}, {15, megabyte}, {42, std::string(1 << 20, '7')}, {65, megabyte}}),
         setWith([&](StyleSet& s) {
             s.rule(StyleElement::AVisited).size = megabyte;
             s.rule(StyleElement::AVisited).decoration = 0;  // not a number
             s.rule(StyleElement::AVisited).foreColour = 0;  // far beyond 24 bits
             s.backgroundImage = megabyte;
         })},
        // The first line's end falls on the last byte of the first 64 KB read.
        {"a CR LF split across reads", fileWith({{1, std::string(65535, '9')}}),
         setWith([](StyleSet& s) { s.rule(StyleElement::ALink).size = std::string(65535, '9'); })},
        {"a lone CR at the end of a read", replaceAll(fileWith({{1, std::string(65535, '9')}}), "\r\n", "\r"),
         setWith([](StyleSet& s) { s.rule(StyleElement::ALink).size = std::string(65535, '9'); })},
        {"negative numbers", fileWith({{14, "-1"}, {15, "-3"}, {35, "-0"}, {41, "-5"}, {66, "-1"}}),
         setWith([](StyleSet& s) {
             // For a choice, -1 is the written form of unset, and -3, outside the list, ends up
             // unset as well. The -0 counts as 0, the negative colour becomes 0, and the flag's -1
             // counts as ticked because it is not 0.
             s.rule(StyleElement::ALink).decoration = unsetChoice;
             s.rule(StyleElement::AVisited).decoration = unsetChoice;
             s.rule(StyleElement::H1).alignment = 0;
             s.rule(StyleElement::ALink).foreColour = 0;
             s.useBackgroundImage = true;
         })},
        {"20-digit numbers",
         fileWith({{14, "12345678901234567890"},
                   {41, "99999999999999999999"},
                   {42, "-99999999999999999999"},
                   {66, "00000000000000000000"}}),
         setWith([](StyleSet& s) {
             // The first three numbers do not fit a signed 64-bit integer and must not wrap into a
             // valid value: the choice becomes unset, both colours 0. Twenty zeros still read as
             // 0, so the flag is off.
             s.rule(StyleElement::ALink).decoration = unsetChoice;
             s.rule(StyleElement::ALink).foreColour = 0;
             s.rule(StyleElement::AVisited).foreColour = 0;
             s.useBackgroundImage = false;
         })},
        {"choices beyond their lists", fileWith({{14, "5"}, {35, "3"}, {29, "0"}}), setWith([](StyleSet& s) {
             // Decoration runs 0 to 4 and alignment 0 to 2, so 5 and 3 are the first values past
             // the end and give unset. The weight 0 is valid and replaces H1's 4.
             s.rule(StyleElement::ALink).decoration = unsetChoice;
             s.rule(StyleElement::H1).alignment = unsetChoice;
             s.rule(StyleElement::H1).weight = 0;
         })},
        {"words and signs where numbers go",
         fileWith(
             {{14, "bold"}, {15, "2px"}, {16, " 3"}, {41, "#FF0000"}, {42, "16777215"}, {43, "16777216"}, {66, "yes"}}),
         setWith([](StyleSet& s) {
             // Digits count from the start of the line up to the first other character: 2px gives
             // 2, while bold and a space before the 3 give 0. The largest 24-bit colour, 16777215,
             // is kept; one more gives 0, not a clipped value.
             s.rule(StyleElement::ALink).decoration = 0;
             s.rule(StyleElement::AVisited).decoration = 2;
             s.rule(StyleElement::AHover).decoration = 0;
             s.rule(StyleElement::ALink).foreColour = 0;
             s.rule(StyleElement::AVisited).foreColour = 0xFFFFFF;
             s.rule(StyleElement::AHover).foreColour = 0;
             s.useBackgroundImage = false;
         })},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StyleSet set = start;
        parseBodySettings(row.text, set);
        EXPECT_EQ(firstDifference(set, row.expected), "");

        const std::string file = path("bad.bdy");
        write(file, row.text);
        StyleSet fromFile = start;
        ASSERT_TRUE(loadBodySettings(file, fromFile));
        EXPECT_EQ(firstDifference(fromFile, row.expected), "");
        EXPECT_EQ(contents(file), row.text);
    }
}

TEST(BodySettingsLoad, MissingLinesReadLikeEmptyOnes) {
    // A file cut after line 40 keeps the sizes and choices and loses colours, name and flag.
    const StyleSet cut = shortFile(distinctValues(), 40);
    StyleSet expected = distinctValues();
    for (StyleRule& r : expected.rules) r.foreColour = r.backColour = 0;
    expected.rule(StyleElement::Body).weight = unsetChoice;
    expected.backgroundImage.clear();
    expected.useBackgroundImage = false;
    EXPECT_EQ(firstDifference(cut, expected), "");
}

TEST(BodySettingsLoad, ThePreviewIsLookedUpInTheProgramFolder) {
    // The two parts are joined as they are: the folder has to bring its slash, and a ".." in the
    // name stays in place, not resolved.
    EXPECT_EQ(loadedPreviewPath("/opt/orvel/", "img/back.gif"), "/opt/orvel/img/back.gif");
    EXPECT_EQ(loadedPreviewPath("/opt/orvel/", "../pics/a.bmp"), "/opt/orvel/../pics/a.bmp");
}

TEST(BodySettingsLoad, ErrorTexts) {
    EXPECT_EQ(saveErrorText("/tmp/a.bdy"), "Unable to save file\n/tmp/a.bdy");
    EXPECT_EQ(openErrorText("/tmp/a.bdy"), "Unable to Open file\n/tmp/a.bdy");
}

TEST_F(BodySettingsFiles, SaveReplacesAnExistingFileAndLoadReadsItBack) {
    const std::string file = path("look.bdy");
    // The old file is far longer than the 66 short lines written over it, so a save that did not
    // cut it would leave a tail of "o" for the comparison to find.
    write(file, std::string(5000, 'o'));
    ASSERT_TRUE(saveBodySettings(file, distinctValues()));
    EXPECT_EQ(contents(file), formatBodySettings(distinctValues()));

    StyleSet loaded = withBodyWeight(defaults(), normal);
    ASSERT_TRUE(loadBodySettings(file, loaded));
    EXPECT_EQ(firstDifference(loaded, withBodyWeight(distinctValues(), normal)), "");
}

TEST_F(BodySettingsFiles, NamesThatAreNoFile) {
    fs::create_directory(path("folder.bdy"));
    ASSERT_EQ(::mkfifo(path("pipe.bdy").c_str(), 0644), 0);
    for (const char* name : {"folder.bdy", "pipe.bdy", "missing/x.bdy"}) {
        SCOPED_TRACE(name);
        // Opening a FIFO for writing normally waits until a reader comes, so a blocking open would
        // already hang here, before the load below is tried.
        EXPECT_FALSE(saveBodySettings(path(name), defaults()));
        StyleSet set = distinctValues();
        EXPECT_FALSE(loadBodySettings(path(name), set));  // a FIFO without a writer must not wait
        EXPECT_EQ(firstDifference(set, distinctValues()), "");
    }
    EXPECT_TRUE(fs::is_directory(path("folder.bdy")));
    EXPECT_TRUE(fs::is_empty(path("folder.bdy")));
    EXPECT_TRUE(fs::is_fifo(path("pipe.bdy")));
    EXPECT_FALSE(fs::exists(path("missing")));
}

TEST_F(BodySettingsFiles, LoadingANameThatDoesNotExistLeavesAnEmptyFile) {
    StyleSet set = withBodyWeight(distinctValues(), bold);
    // The load succeeds, creates the file and fills the set as from an empty text, rather than
    // leaving it as it was. The body weight, which has no line, stays bold.
    ASSERT_TRUE(loadBodySettings(path("new.bdy"), set));
    EXPECT_TRUE(fs::is_regular_file(path("new.bdy")));
    EXPECT_EQ(fs::file_size(path("new.bdy")), 0u);
    EXPECT_EQ(firstDifference(set, withBodyWeight(shortFile(distinctValues(), 0), bold)), "");
}

TEST_F(BodySettingsFiles, PermissionsAsAnOrdinaryUser) {
    // A read-only settings file loads; a read-only folder refuses a save and keeps the old file.
    const std::string readOnly = path("shared.bdy");
    write(readOnly, formatBodySettings(distinctValues()));
    ::chmod(readOnly.c_str(), 0444);
    fs::create_directory(path("locked"));
    const std::string kept = path("locked/old.bdy");
    write(kept, "old contents");
    ::chmod(kept.c_str(), 0444);
    ::chmod(path("locked").c_str(), 0555);
    // Root is not held back by the mode bits set above, so these calls have to run as another user
    // for the refusals to show.
    testsupport::runUnprivileged([&] {
        StyleSet set;
        EXPECT_TRUE(loadBodySettings(readOnly, set));
        EXPECT_EQ(set, withBodyWeight(distinctValues(), unsetChoice));
        EXPECT_FALSE(saveBodySettings(kept, defaults()));
        StyleSet other;
        // Loading a missing name creates the file, which a folder of mode 0555 forbids, so the
        // load has to fail here although the same call succeeds in a writable folder.
        EXPECT_FALSE(loadBodySettings(path("locked/new.bdy"), other));
    });
    EXPECT_EQ(contents(kept), "old contents");
    EXPECT_FALSE(fs::exists(path("locked/new.bdy")));
}

// Saving is refused where opening the file for writing is, and another user's
// file that this one may write keeps its owner (it is written in place).
TEST_F(BodySettingsFiles, SavingFollowsTheFilesPermissionsAndKeepsItsOwner) {
    // The save call and the contents check are passed in as functions. The check demands the
    // complete form of the defaults, so a partly written file does not count as saved.
    testsupport::expectWritesFollowPermissions(
        folder_.path(), "page.bdy", "old contents",
        [](const std::string& p) { return saveBodySettings(p, defaults()); },
        [](const std::string& now) { return now == formatBodySettings(defaults()); });
}

}  // namespace styles
