// SPDX-License-Identifier: GPL-3.0-or-later
// Affix rules on their own: flag forms, dictionary lines, and the words and their order one entry gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "spell/HostileDictionaries.h"
#include "spell/SpellTestFiles.h"

#include "spell/AffixRules.h"
#include "spell/Utf8Converter.h"

namespace spell {

namespace {

// Checks how affix rules turn one dictionary line into words, and how text in other character sets
// becomes UTF-8. The tests parse small rule texts held in strings, then compare complete word
// lists, so a changed order fails as well as a wrong word. Later tests drive the same expansion in
// limited steps and read a large rule file slice by slice, where stopping and resuming must not
// change the result. Both need the caller to repeat a call until it returns true before taking the
// outcome.
std::vector<std::string> expand(const AffixRules& rules, std::string_view line) {
    const DictionaryEntryText e = splitDictionaryLine(line);
    std::vector<std::string> out;
    // The same rules decode the flags and expand the stem, because the rule text decides whether a
    // flag is a byte, a pair, a number or a character.
    rules.expand(e.stem, rules.decodeFlags(e.flags), out);
    return out;
}

}  // namespace

// With "walk/DSUR" the suffixes give walked and walks, then R crosses both into rewalked and
// rewalks, then unwalk and rewalk follow. U is declared N, so it makes no unwalked. "cook/zD"
// loses its bare stem because z is the NEEDAFFIX flag, and an empty stem gives nothing.
TEST(AffixRules, DerivedWordsComeAfterTheStemInTheOrderOfFlagsAndRules) {
    const AffixRules rules = AffixRules::parse("SET UTF-8\n"
                                               "NEEDAFFIX z\n"
                                               "PFX R Y 1\nPFX R 0 re .\n"
                                               "PFX U N 1\nPFX U 0 un .\n"
                                               "SFX S Y 2\nSFX S 0 s [^s]\nSFX S 0 es s\n"
                                               "SFX D Y 1\nSFX D 0 ed .\n"
                                               "SFX N N 1\nSFX N 0 ness .\n");
    const struct {
        const char* line;
        std::vector<std::string> words;
    } rows[] = {
        // Suffixes (in flag order), then cross products, then prefixes.
        {"walk/DSUR", {"walk", "walked", "walks", "rewalked", "rewalks", "unwalk", "rewalk"}},
        {"walk/RUSD", {"walk", "walks", "walked", "rewalks", "rewalked", "rewalk", "unwalk"}},
        // A suffix class without cross products takes no prefix.
        {"dark/NR", {"dark", "darkness", "redark"}},
        {"bus/S", {"bus", "buses"}},
        {"cook/zD", {"cooked"}},
        {"plain", {"plain"}},
        {"/SD", {}},
    };
    for (const auto& r : rows) EXPECT_EQ(expand(rules, r.line), r.words) << r.line;
}

// Malformed flags are dropped one by one without losing their neighbours: the odd "C" in "AaBbC"
// goes, as do the empty, non-numeric and oversized entries of the number list. A stray UTF-8 byte
// 0xC3 becomes 0xDCC3. With aliases the field is an index counted from 1, so "2" selects "C", and
// 7 of 1 gives no flags.
TEST(AffixRules, FlagForms) {
    const struct {
        const char* name;
        const char* header;
        const char* field;
        std::vector<AffixFlag> flags;
    } rows[] = {
        {"char", "", "AB\xC3\xA9", {'A', 'B', 0xC3, 0xA9}},
        {"long", "FLAG long\n", "AaBbC", {('A' << 8) | 'a', ('B' << 8) | 'b'}},
        {"num", "FLAG num\n", "1,22,,x,300,12345678901", {1, 22, 300}},
        {"utf8", "FLAG UTF-8\n", "A\xC3\xA9\xE2\x9C\x97", {'A', 0xE9, 0x2717}},
        {"utf8_stray_byte", "FLAG UTF-8\n", "\xC3", {0xDC00 + 0xC3}},
        {"aliases", "AF 2\nAF AB\nAF C\n", "2", {'C'}},
        {"alias_out_of_range", "AF 1\nAF AB\n", "7", {}},
    };
    for (const auto& r : rows) EXPECT_EQ(AffixRules::parse(r.header).decodeFlags(r.field), r.flags) << r.name;
}

// A space belongs to the stem in "apple pie/S" but ends it before a description such as "po:verb".
// After the slash, a space or tab ends the flags, so trailing blanks never become flags.
TEST(AffixRules, DictionaryLinesLoseTheirDescriptions) {
    const struct {
        const char* line;
        const char* stem;
        const char* flags;
    } rows[] = {
        {"walk/DGS", "walk", "DGS"},        {"walk", "walk", ""},
        {"walk/DG\tpo:verb", "walk", "DG"}, {"walk/DG po:verb st:walk", "walk", "DG"},
        {"walk po:verb", "walk", ""},       {"apple pie/S", "apple pie", "S"},
        {"trailing/S  ", "trailing", "S"},  {"/S", "", "S"},
    };
    for (const auto& r : rows) {
        const DictionaryEntryText e = splitDictionaryLine(r.line);
        EXPECT_EQ(e.stem, r.stem) << r.line;
        EXPECT_EQ(e.flags, r.flags) << r.line;
    }
}

// "try" meets [^aeiou]y, loses its y and gains "ies"; "play" has a vowel before the y, fails that
// rule and takes the plain "s".
TEST(AffixRules, ConditionsStripAndFullStrip) {
    // Class M accepts any ending but strips a y, and class O needs a character after the "o".
    // These separate a failed strip from a failed condition.
    const char* const classes = "SET UTF-8\n"
                                "SFX Y Y 2\nSFX Y y ies [^aeiou]y\nSFX Y 0 s [aeiou]y\n"
                                "SFX E Y 1\nSFX E \xC3\xA9 er \xC3\xA9\n"
                                "SFX W Y 1\nSFX W cat dog cat\n"
                                "SFX M Y 1\nSFX M y ies .\n"
                                "PFX O Y 1\nPFX O o over o.\n";
    const AffixRules rules = AffixRules::parse(classes);
    // Only the FULLSTRIP line differs between the two rule sets, so a differing result comes from
    // that option alone. "cat" becomes "dog" here, while "o/O" still gives only its stem, since
    // "o." needs two characters.
    const AffixRules full = AffixRules::parse(std::string(classes) + "FULLSTRIP\n");
    const struct {
        const char* line;
        std::vector<std::string> words;
        std::vector<std::string> withFullStrip;
    } rows[] = {
        {"try/Y", {"try", "tries"}, {"try", "tries"}},
        {"play/Y", {"play", "plays"}, {"play", "plays"}},
        // The condition counts characters: one two-byte character here.
        {"caf\xC3\xA9/E", {"caf\xC3\xA9", "cafer"}, {"caf\xC3\xA9", "cafer"}},
        // Without FULLSTRIP a rule may not strip the whole stem.
        {"cat/W", {"cat"}, {"cat", "dog"}},
        {"bobcat/W", {"bobcat", "bobdog"}, {"bobcat", "bobdog"}},
        // The stripped text must end the stem even when the condition allows more.
        {"walk/M", {"walk"}, {"walk"}},
        {"oink/O", {"oink", "overink"}, {"oink", "overink"}},
        {"o/O", {"o"}, {"o"}},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(expand(rules, r.line), r.words) << r.line;
        EXPECT_EQ(expand(full, r.line), r.withFullStrip) << r.line << " with FULLSTRIP";
    }
}

// A flag can sit on the stem or on a rule. In "cook/zSR" it hides only the bare stem and "recook"
// remains; on the rules for "ish" and "ly" it holds back the derived words, so neither cookish nor
// cookly appears. The compound-only and forbidden flags on a stem suppress its derived words too.
TEST(AffixRules, StemsThatAreNoWordsByThemselves) {
    const AffixRules rules = AffixRules::parse("NEEDAFFIX z\nONLYINCOMPOUND c\nFORBIDDENWORD !\nCIRCUMFIX x\n"
                                               "SFX S Y 3\nSFX S 0 s .\nSFX S 0 ish/z .\nSFX S 0 ly/x .\n"
                                               "PFX R Y 1\nPFX R 0 re .\n");
    const struct {
        const char* line;
        std::vector<std::string> words;
    } rows[] = {
        {"cook/SR", {"cook", "cooks", "recooks", "recook"}},
        {"cook/zSR", {"cooks", "recooks", "recook"}},
        {"nth/cS", {}},
        {"bad/!S", {}},
    };
    for (const auto& r : rows) EXPECT_EQ(expand(rules, r.line), r.words) << r.line;
    // The forbidden flag counts wherever it stands among the flags; here it comes second.
    EXPECT_TRUE(rules.forbids(rules.decodeFlags("S!")));
    EXPECT_FALSE(rules.forbids(rules.decodeFlags("S")));
}

namespace {

// Each rule adds the text plus its own index, so no two rules make the same word and a missing one
// shows. For SFX, S, 2, "s" and "." the rules add s0 and s1, under a header announcing 2.
std::string numberedRules(const char* kind, char flag, std::size_t n, const char* text, const char* condition) {
    std::string out = std::string(kind) + " " + flag + " Y " + std::to_string(n) + "\n";
    for (std::size_t i = 0; i < n; ++i)
        out += std::string(kind) + " " + flag + " 0 " + text + std::to_string(i) + " " + condition + "\n";
    return out;
}

// The two marks stay apart because a cut list and a left-out overlong word are different outcomes:
// one entry can have either without the other.
struct Expanded {
    std::vector<std::string> words;
    bool tooMany = false;
    bool tooLong = false;
};

// The words of one entry, made `work` units at a time.
Expanded expandInSteps(const AffixRules& rules, std::string_view line, std::size_t work) {
    const DictionaryEntryText e = splitDictionaryLine(line);
    // Holds the position between calls of run, so one object must serve the whole entry; starting
    // a new one would begin again at the stem.
    AffixRules::Expansion x;
    x.start(rules, e.stem, rules.decodeFlags(e.flags));
    Expanded out;
    const auto take = [&out](const std::string& w, std::size_t&) {
        out.words.push_back(w);
        return true;
    };
    // The body is empty because run does the work and hands each word to take. It returns true
    // once the entry is finished, and the marks are read only after that.
    while (!x.run(take, work)) {
    }
    out.tooMany = x.tooManyWords();
    out.tooLong = x.tooLong();
    return out;
}

}  // namespace

TEST(AffixRules, OneEntryGivesBoundedWordsOfBoundedLengthOverAnyNumberOfSteps) {
    constexpr std::size_t cap = AffixRules::maxWordsPerEntry;
    // Leaves room for a stem of exactly two bytes: "ab" reaches the maximum length and "abc"
    // exceeds it by one.
    const std::string longAdd(AffixRules::maxDerivedLength - 2, 'x');
    const struct {
        const char* name;
        std::string aff;
        std::string line;
        // With 100 suffixes and 99 prefixes, the stem and plain forms take 1 + 100 + 99 = 200
        // places, leaving 9800 of 10000 for cross products. That is why the last words are still
        // prefixed forms.
        std::size_t words;  // how many the entry gives
        // Also set when too many combinations were tried, even if few words came out: 999 suffixes
        // with 1000 prefixes that never match give just 1000 words.
        bool tooMany;
        bool tooLong;
        std::vector<std::string> last;  // the entry's last words
    } rows[] = {
        // 1 + 99 + 99 + 99 * 99 is exactly the limit.
        {"crossing_at_the_limit",
         numberedRules("SFX", 'S', 99, "s", ".") + numberedRules("PFX", 'P', 99, "p", "."),
         "ab/SP",
         cap,
         false,
         false,
         {"p97ab", "p98ab"}},
        // One suffix more: the cross products are cut, the plain prefixed forms kept.
        {"crossing_past_the_limit",
         numberedRules("SFX", 'S', 100, "s", ".") + numberedRules("PFX", 'P', 99, "p", "."),
         "ab/SP",
         cap,
         true,
         false,
         {"p97ab", "p98ab"}},
        {"crossing_far_past_it",
         numberedRules("SFX", 'S', 3000, "s", ".") + numberedRules("PFX", 'P', 3000, "p", "."),
         "ab/SP",
         cap,
         true,
         false,
         {"p2998ab", "p2999ab"}},
        // Prefixes that never hold still count as tries: 998 + 1000 + 998 * 1000 is within the limit, 999 not.
        {"tries_within_the_limit",
         numberedRules("SFX", 'S', 998, "s", ".") + numberedRules("PFX", 'P', 1000, "p", "q"),
         "ab/SP",
         999,
         false,
         false,
         {"abs996", "abs997"}},
        {"tries_past_the_limit",
         numberedRules("SFX", 'S', 999, "s", ".") + numberedRules("PFX", 'P', 1000, "p", "q"),
         "ab/SP",
         1000,
         true,
         false,
         {"abs997", "abs998"}},
        // 2 + 254 bytes is the longest word a rule makes; a byte more is left out.
        {"longest_word", "SFX L Y 1\nSFX L 0 " + longAdd + " .\n", "ab/L", 2, false, false, {"ab", "ab" + longAdd}},
        {"a_byte_too_long", "SFX L Y 1\nSFX L 0 " + longAdd + " .\n", "abc/L", 1, false, true, {"abc"}},
        {"added_text_of_a_megabyte",
         "SFX L Y 1\nSFX L 0 " + std::string(1 << 20, 'x') + " .\n",
         "ab/L",
         1,
         false,
         true,
         {"ab"}},
        // A flag given again and again is one class, not a flood of the same words.
        {"one_flag_twenty_thousand_times",
         "SFX S Y 1\nSFX S 0 s .\n",
         "ab/" + std::string(20000, 'S'),
         2,
         false,
         false,
         {"ab", "abs"}},
    };
    for (const auto& r : rows) {
        const AffixRules rules = AffixRules::parse(r.aff);
        // The largest size_t value serves as an unlimited amount of work, giving the reference
        // result for the stepped run below.
        const Expanded whole = expandInSteps(rules, r.line, static_cast<std::size_t>(-1));
        EXPECT_EQ(whole.words.size(), r.words) << r.name;
        EXPECT_EQ(whole.tooMany, r.tooMany) << r.name;
        EXPECT_EQ(whole.tooLong, r.tooLong) << r.name;
        // Stops the test here when there are too few words, since the next line would otherwise
        // step back past the start of the vector.
        ASSERT_GE(whole.words.size(), r.last.size()) << r.name;
        EXPECT_EQ(std::vector<std::string>(whole.words.end() - static_cast<long>(r.last.size()), whole.words.end()),
                  r.last)
            << r.name;
        // Made a little at a time, the entry gives the same words in the same order.
        const Expanded stepped = expandInSteps(rules, r.line, 100);
        EXPECT_EQ(stepped.words, whole.words) << r.name;
        EXPECT_EQ(stepped.tooMany, whole.tooMany) << r.name;
    }
}

// Reading has two passes in fixed order: directives first, then rules. The choice of classes falls
// between them, before any rule is stored.
TEST(AffixRules, ReaderReadsInSlicesAndKeepsOnlyTheClassesItIsTold) {
    spelltest::Folder dir;
    // 16 classes of rules, about 4 MB; only class "0" is needed.
    const std::string dic = spelltest::largeAffixDictionary(dir.file("large"), 4u << 20, 16, "0");
    // Swaps the four characters of the ".dic" ending for ".aff" to name the rule file beside the
    // dictionary.
    const std::string aff = dic.substr(0, dic.size() - 4) + ".aff";
    const auto read = [&aff](bool onlyFirst, std::size_t& calls) {
        AffixRules::Reader reader;
        EXPECT_TRUE(reader.open(aff));
        calls = 0;
        for (;;) {
            std::size_t budget = 64 * 1024;
            ++calls;
            if (reader.readDirectives(budget)) break;
            // An unfinished call must have used its whole budget. Without this, a reader returning
            // early would inflate the call count and the check on that count would prove little.
            EXPECT_EQ(budget, 0u);
        }
        // Has to come before the first readRules call, as that pass decides which rules are kept.
        if (onlyFirst) reader.keepOnly({'0'});
        for (;;) {
            std::size_t budget = 64 * 1024;
            ++calls;
            if (reader.readRules(budget)) break;
            EXPECT_EQ(budget, 0u);
        }
        return reader.take();
    };
    std::size_t callsAll = 0, callsFirst = 0;
    const AffixRules all = read(false, callsAll);
    const AffixRules first = read(true, callsFirst);
    // For a file of 4 MiB, two passes at 64 KiB a call need at least 128 calls.
    const std::uint64_t size = std::filesystem::file_size(aff);
    // Two passes of at most 64 KiB a call.
    EXPECT_GE(callsAll, 2 * size / (64 * 1024));
    // What is kept is the rules, not the text: a sixteenth of them is a sixteenth of the memory.
    EXPECT_LT(all.memoryUsed(), size * 2);
    // One class of sixteen should need about a sixteenth of the memory; asking only for less than
    // an eighth leaves room for fixed costs.
    EXPECT_LT(first.memoryUsed() * 8, all.memoryUsed());
    // The class kept makes its words (as many as an entry may give), the others none.
    std::vector<std::string> words;
    first.expand("xq", first.decodeFlags("0"), words);
    // The stem takes one place of the 10000, so 9999 suffixes fit, and counting from 0 the last is
    // x9998.
    EXPECT_EQ(words.size(), AffixRules::maxWordsPerEntry);
    EXPECT_EQ(words.back(), "xqx9998");
    words.clear();
    // Class "1" was not kept, so its flag still decodes but matches no rule and only the stem
    // comes out.
    first.expand("xq", first.decodeFlags("1"), words);
    EXPECT_EQ(words, std::vector<std::string>{"xq"});
}

// An unknown set passes its bytes through unchanged, and input already named UTF-8 is not
// validated, so 0xFF survives. The lone EUC-JP byte begins a two-byte character that never ends,
// so that conversion fails.
TEST(Utf8Converter, CharacterSets) {
    const struct {
        const char* encoding;
        std::string in;
        bool ok;
        std::string out;
    } rows[] = {
        {"ISO8859-1", "caf\xE9", true, "caf\xC3\xA9"},
        {"KOI8-R", "\xC4\xC1", true, "\xD0\xB4\xD0\xB0"},
        {"microsoft-cp1251", "\xE4", true, "\xD0\xB4"},
        {"UTF-8", "caf\xC3\xA9", true, "caf\xC3\xA9"},
        {"utf8", "\xFF", true, "\xFF"},
        {"NO-SUCH-SET", "caf\xE9", true, "caf\xE9"},
        {"EUC-JP", "\xA4", false, ""},
    };
    for (const auto& r : rows) {
        const Utf8Converter c(r.encoding);
        // Starts with old text so that a failed conversion must be seen to empty the output, not
        // just leave it alone.
        std::string out = "stale";
        EXPECT_EQ(c.convert(r.in, out), r.ok) << r.encoding;
        EXPECT_EQ(out, r.out) << r.encoding;
    }
}

}  // namespace spell
