// SPDX-License-Identifier: GPL-3.0-or-later
// Affix rules on their own: flag forms, dictionary lines, and the words and their order one entry gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spell/AffixRules.h"
#include "spell/Utf8Converter.h"

using namespace spell;

namespace {

std::vector<std::string> expand(const AffixRules& rules, std::string_view line) {
    const DictionaryEntryText e = splitDictionaryLine(line);
    std::vector<std::string> out;
    rules.expand(e.stem, rules.decodeFlags(e.flags), out);
    return out;
}

}  // namespace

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

TEST(AffixRules, ConditionsStripAndFullStrip) {
    const char* const classes = "SET UTF-8\n"
                                "SFX Y Y 2\nSFX Y y ies [^aeiou]y\nSFX Y 0 s [aeiou]y\n"
                                "SFX E Y 1\nSFX E \xC3\xA9 er \xC3\xA9\n"
                                "SFX W Y 1\nSFX W cat dog cat\n"
                                "SFX M Y 1\nSFX M y ies .\n"
                                "PFX O Y 1\nPFX O o over o.\n";
    const AffixRules rules = AffixRules::parse(classes);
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
    EXPECT_TRUE(rules.forbids(rules.decodeFlags("S!")));
    EXPECT_FALSE(rules.forbids(rules.decodeFlags("S")));
}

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
        std::string out = "stale";
        EXPECT_EQ(c.convert(r.in, out), r.ok) << r.encoding;
        EXPECT_EQ(out, r.out) << r.encoding;
    }
}
