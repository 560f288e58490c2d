// SPDX-License-Identifier: GPL-3.0-or-later
// Hunspell dictionaries with their affix files: the stored words against Hunspell's own tools, hostile affix files,
// character sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/AsciiCase.h"
#include "spell/DictionaryLoader.h"
#include "spell/HostileDictionaries.h"
#include "spell/SpellTestFiles.h"
#include "spell/SpellTestLoader.h"

namespace spell {

using spelltest::Folder;
using spelltest::runToEnd;

namespace {

using WordSet = std::set<std::string>;

// A set makes results comparable whatever order the store visits its buckets in. It would also
// hide a word visited twice, which is why some tests check store.size() as well.
WordSet storedWords(const DictionaryStore& store) {
    WordSet out;
    store.forEachEntry([&out](const DictionaryEntry& e) { out.insert(e.word); });
    return out;
}

// The words the background load stores from a dictionary (no user list).
WordSet load(const Folder& dir, const std::string& dic) {
    DictionaryStore store;
    DictionaryLoader loader(store);
    // The folder "no-folder" is not there, so the user list cannot be opened and the result holds
    // the dictionary's words alone. EXPECT is used because the ASSERT macros return without a
    // value, which a function returning a WordSet cannot do.
    EXPECT_TRUE(loader.start(dic, dir.file("no-folder/user.dic"))) << dic;
    runToEnd(loader);
    EXPECT_TRUE(loader.loaded()) << dic;
    return storedWords(store);
}

// The shell's "command -v" exits with 0 when it finds the name, and only then is the result of
// std::system 0.
bool haveProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Standard output of a shell command; the paths in it are the tests' own.
std::string output(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    // A pipe that cannot be opened gives an empty text, the same as a command that prints nothing.
    // The caller has to treat empty output as a failure, as the ASSERT_FALSE on expected.empty()
    // does.
    if (!p) return out;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
    return out;
}

// The words Hunspell's tools make of a dictionary, taken the way the store
// takes words: ASCII letters lowered, and only those that then begin with a to z.
//
// unmunch (hunspell-tools) lists what every entry derives, but it knows neither
// NEEDAFFIX, ONLYINCOMPOUND nor FORBIDDENWORD (it lists those stems and their
// forms too) and it reads UTF-8 flags byte by byte. Its list is therefore passed
// through hunspell's own checker, whose -G keeps the words it accepts; that
// also drops the compound-only forms ('1th' in en_US).
WordSet hunspellWords(const std::string& dic, const std::string& aff, const std::string& encoding) {
    // Hunspell's -d takes the path without an extension and finds the .aff and .dic by itself, so
    // the four bytes of ".dic" are cut off.
    const std::string base = dic.substr(0, dic.size() - 4);
    std::string command = "unmunch '" + dic + "' '" + aff + "' 2>/dev/null | hunspell -d '" + base + "' -i " +
                          encoding + " -G 2>/dev/null";
    // The tools print in the dictionary's own character set while the store holds UTF-8, so the
    // two sets could not match on an accented word without this step.
    if (encoding != "UTF-8") command += " | iconv -f " + encoding + " -t UTF-8";
    WordSet out;
    const std::string text = output(command);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line end runs to the end of the text; start then becomes
        // text.size() + 1, which ends the loop.
        if (end == std::string::npos) end = text.size();
        // Only ASCII letters are lowered, as in the store: "Paris" becomes "paris", while the
        // bytes of an accented capital stay as they are.
        std::string w = common::ascii::toLower(text.substr(start, end - start));
        if (!w.empty() && w.front() >= 'a' && w.front() <= 'z') out.insert(w);
        start = end + 1;
    }
    return out;
}

// The first few words of a not in b, for a readable failure.
std::string missingFrom(const WordSet& a, const WordSet& b) {
    // An empty result means that every word of a is in b, which is what the tests compare with.
    // Twelve words are listed; the thirteenth only adds " ...", so a wholly wrong set stays
    // readable.
    std::string out;
    int n = 0;
    for (const std::string& w : a) {
        if (b.count(w)) continue;
        if (++n > 12) return out + " ...";
        out += " '" + w + "'";
    }
    return out;
}

// Each flag is one character. Y lets a class combine with the opposite kind and N forbids it:
// carry/SDR gives "recarries", but bake/DGR gives "baking" without "rebaking", as G is N. Strip
// and condition work on the stem's end for SFX and on its start for PFX, so oink/O loses its "o"
// and becomes "overink". The E and F classes hold a two-byte letter in strip, text and condition,
// which must count as one character.
const char* const charFlagsAff = "SET UTF-8\n"
                                 "TRY esianrtolcdugmfphbyvkw\n"
                                 "# flags that mark stems, and one directive nobody here knows\n"
                                 "NEEDAFFIX z\n"
                                 "ONLYINCOMPOUND c\n"
                                 "FORBIDDENWORD !\n"
                                 "KEEPCASE k\n"
                                 "\n"
                                 "PFX R Y 2\n"
                                 "PFX R 0 re .\n"
                                 "PFX R 0 pre [^p]\n"
                                 "PFX U N 1\n"
                                 "PFX U 0 un [^u]\n"
                                 "PFX O Y 1\n"
                                 "PFX O o over o.\n"
                                 "SFX S Y 4\n"
                                 "SFX S y ies [^aeiou]y\n"
                                 "SFX S 0 s [aeiou]y\n"
                                 "SFX S 0 es [sxz]\n"
                                 "SFX S 0 s [^sxyz]\n"
                                 "SFX D Y 4\n"
                                 "SFX D 0 d e\n"
                                 "SFX D y ied [^aeiou]y\n"
                                 "SFX D 0 ed [^ey]\n"
                                 "SFX D 0 ed [aeiou]y\n"
                                 "SFX G N 2\n"
                                 "SFX G e ing e\n"
                                 "SFX G 0 ing [^e]\n"
                                 "SFX F Y 1\n"
                                 "SFX F 0 t\xC3\xA9 [^\xC3\xA9]\n"
                                 "SFX E Y 1\n"
                                 "SFX E \xC3\xA9 er \xC3\xA9\n"
                                 "SFX W Y 1\n"
                                 "SFX W cat dog cat\n";

// Entries are chosen for one rule each. foo/S derives "foos", which its own entry forbids; bake
// has z and so counts only with an affix; walk/Q names a class that does not exist; "1st", "'tis"
// and the accented first letter are not kept by the store. The "c" of that last word is written
// \x63, because a hex escape would otherwise swallow it as another digit.
const char* const charFlagsDic = "22\n"
                                 "try/SDRU\n"
                                 "play/SDGR\n"
                                 "box/SU\n"
                                 "bake/DGRz\n"
                                 "carry/SDR\n"
                                 "sky/SU\n"
                                 "Paris/S\n"
                                 "nth/cS\n"
                                 "bad/!S\n"
                                 "foo/S\n"
                                 "foos/!\n"
                                 "oink/O\n"
                                 "caf\xC3\xA9/E\n"
                                 "bon/F\n"
                                 "cat/W\n"
                                 "bobcat/W\n"
                                 "walk/Q\n"
                                 "1st/S\n"
                                 "'tis\n"
                                 "\xC3\xA9\x63lair/S\n"
                                 "Zebra/S\n"
                                 "pupil/RS\n";

// With FLAG long every flag is two characters. FULLSTRIP lets a rule strip a whole stem, so cat/Wh
// may lose all of "cat" and become "dog". Two Ed rules fit a stem in "e", so bake gives both
// "bakeed" and "baked".
const char* const longFlagsAff = "SET UTF-8\n"
                                 "FLAG long\n"
                                 "FULLSTRIP\n"
                                 "NEEDAFFIX Na\n"
                                 "PFX Re Y 1\n"
                                 "PFX Re 0 re .\n"
                                 "PFX Un N 1\n"
                                 "PFX Un 0 un .\n"
                                 "SFX Ed Y 3\n"
                                 "SFX Ed y ied [^aeiou]y\n"
                                 "SFX Ed 0 ed [^y]\n"
                                 "SFX Ed 0 d e\n"
                                 "SFX Wh Y 1\n"
                                 "SFX Wh cat dog cat\n"
                                 "SFX Sx N 1\n"
                                 "SFX Sx 0 s .\n";

// "EdSxUnReXx" has to be cut into pairs: Ed, Sx, Un, Re and Xx, the last naming no class. "SxR"
// has an odd length and leaves a single character over. Un and Sx are both N, so zoo/UnSx gives
// "unzoo" and "zoos" but not "unzoos".
const char* const longFlagsDic = "6\n"
                                 "try/EdRe\n"
                                 "walk/EdSxUnReXx\n"
                                 "bake/EdNaRe\n"
                                 "cat/Wh\n"
                                 "odd/SxR\n"
                                 "zoo/UnSx\n";

// With FLAG num a flag is a decimal number and commas separate the flags of an entry, so "22" is
// one class and not twice the class 2.
const char* const numberFlagsAff = "SET UTF-8\n"
                                   "FLAG num\n"
                                   "NEEDAFFIX 7\n"
                                   "PFX 1 Y 2\n"
                                   "PFX 1 0 re .\n"
                                   "PFX 1 0 over [^r]\n"
                                   "SFX 22 Y 3\n"
                                   "SFX 22 y ies [^aeiou]y\n"
                                   "SFX 22 0 s [aeiou]y\n"
                                   "SFX 22 0 s [^y]\n"
                                   "SFX 300 N 1\n"
                                   "SFX 300 e ing e\n";

// fly/22,1 gives "flies", "refly", "overfly" and the crossed "reflies" and "overflies". For ray
// and rose the condition [^r] rules out "over", which leaves the "re" forms. Flag 999 names no
// class, and 7 keeps the bare "bake" out.
const char* const numberFlagsDic = "5\n"
                                   "fly/22,1\n"
                                   "ray/1,22\n"
                                   "bake/300,1,7\n"
                                   "stone/22,999\n"
                                   "rose/1\n";

// A flag here is one character of two or three bytes. The three class flags all begin with the
// byte C3, so comparing single bytes would mix the classes up.
const char* const utf8FlagsAff = "SET UTF-8\n"
                                 "FLAG UTF-8\n"
                                 "FORBIDDENWORD \xE2\x9C\x97\n"
                                 "PFX \xC3\xBC Y 1\n"
                                 "PFX \xC3\xBC 0 re .\n"
                                 "SFX \xC3\xA9 Y 2\n"
                                 "SFX \xC3\xA9 y ies [^aeiou]y\n"
                                 "SFX \xC3\xA9 0 s [^y]\n"
                                 "SFX \xC3\x9F N 1\n"
                                 "SFX \xC3\x9F 0 ness .\n";

// dark has both classes, but the suffix class is N: "darkness" and "redark" are words and
// "redarkness" is not. The one-letter stem "A" is stored as "a", and its plural as "as".
const char* const utf8FlagsDic = "5\n"
                                 "fly/\xC3\xA9\xC3\xBC\n"
                                 "walk/\xC3\xA9\n"
                                 "dark/\xC3\x9F\xC3\xBC\n"
                                 "bad/\xE2\x9C\x97\xC3\xA9\n"
                                 "A/\xC3\xA9\n";

// ISO8859-1 bytes in stems, strip, affix and condition; one flag is a byte above 127.
const char* const latin1Aff = "SET ISO8859-1\n"
                              "SFX A Y 2\n"
                              "SFX A 0 s [^\xE9]\n"
                              "SFX A \xE9 ait \xE9\n"
                              "PFX B Y 1\n"
                              "PFX B 0 d\xE9 .\n"
                              "SFX \xE8 Y 1\n"
                              "SFX \xE8 0 \xE7on [^\xE7]\n";

// Flag A picks its rule by the last byte: walk gives "walks", while caf\xE9 loses that byte and
// becomes "cafait". The letters after \xE7 are written as escapes too, since a, d and e are hex
// digits and would be read as part of it.
const char* const latin1Dic = "4\n"
                              "caf\xE9/AB\n"
                              "walk/AB\n"
                              "fa\xE7\x61\x64\x65/\xE8\n"
                              "t\xE9l\xE9/A\n";

}  // namespace

// Each row's dictionary goes two ways, through Hunspell's tools and through the background load,
// and the two sets must be equal. The written rows each try one flag format or character set; the
// last uses the installed en_US.
TEST(HunspellDictionary, StoredWordsAreTheWordsOfHunspellsExpander) {
    if (!haveProgram("unmunch") || !haveProgram("hunspell"))
        GTEST_SKIP() << "unmunch (hunspell-tools) and hunspell are needed";
    Folder dir;
    const struct {
        const char* name;
        const char* aff;  // nullptr: the installed dictionary of that name
        const char* dic;
        const char* encoding;
    } rows[] = {
        {"char_flags_conditions_strip_cross", charFlagsAff, charFlagsDic, "UTF-8"},
        {"long_flags", longFlagsAff, longFlagsDic, "UTF-8"},
        {"number_flags", numberFlagsAff, numberFlagsDic, "UTF-8"},
        {"utf8_flags", utf8FlagsAff, utf8FlagsDic, "UTF-8"},
        {"latin1_set", latin1Aff, latin1Dic, "ISO8859-1"},
        {"/usr/share/hunspell/en_US", nullptr, nullptr, "UTF-8"},
    };
    for (const auto& r : rows) {
        // The name of a row doubles as its path: the installed dictionary's is absolute and used
        // as it is, the others are placed in the test's folder below.
        std::string dic = std::string(r.name) + ".dic", aff = std::string(r.name) + ".aff";
        if (r.aff) {
            dic = dir.file(dic);
            aff = dir.file(aff);
            spelltest::write(dic, r.dic);
            spelltest::write(aff, r.aff);
        } else if (!spelltest::exists(dic) || !spelltest::exists(aff)) {
            // Printing and going on, instead of skipping the test, keeps the results of the
            // written rows.
            std::printf("%s is not installed: row skipped\n", dic.c_str());
            continue;
        }
        const WordSet expected = hunspellWords(dic, aff, r.encoding);
        // Without this, tools that fail would show up as thousands of words stored by mistake.
        ASSERT_FALSE(expected.empty()) << r.name << ": no output from unmunch and hunspell";
        // Only the .dic is handed over; the loader finds the .aff of the same name beside it.
        const WordSet stored = load(dir, dic);
        // Both directions are needed: the first finds rules that were not applied, the second
        // finds words that were derived or kept wrongly.
        EXPECT_EQ(missingFrom(expected, stored), "") << r.name << ": not stored";
        EXPECT_EQ(missingFrom(stored, expected), "") << r.name << ": stored, but no word for Hunspell";
        EXPECT_EQ(stored.size(), expected.size()) << r.name;
    }
}

// Walk/SR gives four words: the stem, "walks", "rewalk" and, as both classes are Y, "rewalks".
// bake/zS gives only "bakes", because z asks for an affix.
TEST(HunspellDictionary, EachLineIsOneStepWithItsDerivedWords) {
    Folder dir;
    spelltest::write(dir.file("en.aff"), "SFX S Y 1\nSFX S 0 s .\nPFX R Y 1\nPFX R 0 re .\nNEEDAFFIX z\n");
    spelltest::write(dir.file("en.dic"), "2\nWalk/SR\nbake/zS\nzebra\n");
    // The flag is cut off here as in a plain list, and "mines" must not appear.
    spelltest::write(dir.file("user.dic"), "mine/S\r\n");
    // An affix file beside the user's list is not the user's list's.
    spelltest::write(dir.file("user.aff"), "SFX S Y 1\nSFX S 0 s .\n");
    DictionaryStore store;
    DictionaryLoader loader(store);
    ASSERT_TRUE(loader.start(dir.file("en.dic"), dir.file("user.dic")));
    // Nothing is read at the start; a small affix file and the scan ahead take one step.
    EXPECT_TRUE(loader.preparing());
    loader.step();
    EXPECT_FALSE(loader.preparing());
    // Preparing only gathers rules; no word may be stored before the affix file has been read.
    EXPECT_EQ(store.size(), 0u);
    loader.step();  // the count line
    EXPECT_EQ(store.size(), 0u);
    loader.step();
    EXPECT_EQ(storedWords(store), (WordSet{"walk", "walks", "rewalks", "rewalk"}));
    loader.step();
    EXPECT_TRUE(store.containsWord("bakes"));
    EXPECT_FALSE(store.containsWord("bake"));
    EXPECT_FALSE(store.containsWord("zebra"));
    // Left are "zebra", whose step also opens the user's list, and "mine/S".
    EXPECT_EQ(runToEnd(loader), 2u);
    EXPECT_TRUE(loader.loaded());
    EXPECT_TRUE(store.containsWord("zebra"));
    EXPECT_TRUE(store.containsWord("mine"));
    EXPECT_FALSE(store.containsWord("mines"));
    // Four words from walk, then "bakes", "zebra" and "mine".
    EXPECT_EQ(store.size(), 7u);
}

TEST(HunspellDictionary, WithoutItsAffixFileAListLoadsPlain) {
    Folder dir;
    spelltest::write(dir.file("en.dic"), "walk/SR\n");
    // Beside, but not of the same name.
    spelltest::write(dir.file("other.aff"), "SFX S Y 1\nSFX S 0 s .\n");
    spelltest::write(dir.file("en.txt"), "walk/S\n");
    spelltest::write(dir.file("en.aff"), "SFX S Y 1\nSFX S 0 s .\n");
    // The extension matters: en.aff does lie beside en.txt, but goes with a .dic only.
    EXPECT_EQ(load(dir, dir.file("en.txt")), (WordSet{"walk"}));
    std::filesystem::remove(dir.file("en.aff"));
    // With en.aff removed, other.aff is the only affix file in the folder and must not be taken in
    // its place.
    EXPECT_EQ(load(dir, dir.file("en.dic")), (WordSet{"walk"}));
    // An affix file that cannot be read as one: a folder of that name.
    std::filesystem::create_directory(dir.file("en.aff"));
    EXPECT_EQ(load(dir, dir.file("en.dic")), (WordSet{"walk"}));
}

// Stem, strip and added text must all be converted in the same way, or the rules would no longer
// fit the stems. In KOI8-R the bytes C4 and C1 are Cyrillic letters that become D0 B4 and D0 B0;
// the stem starts with a Latin "da" because the store drops words that do not begin with a to z.
// The byte order mark has to be passed over for SET to be seen: read as Latin-1, the two bytes of
// the accented letter would be stored as four.
TEST(HunspellDictionary, CharacterSetsAreStoredAsUtf8) {
    Folder dir;
    const struct {
        const char* name;
        std::string aff;
        std::string dic;
        WordSet words;
    } rows[] = {
        {"latin1", "SET ISO8859-1\nSFX A Y 1\nSFX A \xE9 ait \xE9\n", "caf\xE9/A\n", {"caf\xC3\xA9", "cafait"}},
        {"koi8r", "SET KOI8-R\nSFX A Y 1\nSFX A 0 \xC1 .\n", "da\xC4/A\n", {"da\xD0\xB4", "da\xD0\xB4\xD0\xB0"}},
        {"no_set_is_latin1", "SFX A Y 1\nSFX A 0 s .\n", "caf\xE9/A\n", {"caf\xC3\xA9", "caf\xC3\xA9s"}},
        {"utf8_with_bom",
         "\xEF\xBB\xBFSET UTF-8\nSFX A Y 1\nSFX A 0 s .\n",
         "caf\xC3\xA9/A\n",
         {"caf\xC3\xA9", "caf\xC3\xA9s"}},
        {"unknown_set_keeps_bytes",
         "SET NO-SUCH-SET\nSFX A Y 1\nSFX A 0 s .\n",
         "caf\xE9/A\n",
         {"caf\xE9", "caf\xE9s"}},
    };
    for (const auto& r : rows) {
        spelltest::write(dir.file(std::string(r.name) + ".aff"), r.aff);
        spelltest::write(dir.file(std::string(r.name) + ".dic"), r.dic);
        EXPECT_EQ(load(dir, dir.file(std::string(r.name) + ".dic")), r.words) << r.name;
    }
}

TEST(HunspellDictionary, HostileAffixFilesStillLoadTheStems) {
    Folder dir;
    std::string manyRules = "SFX S Y 100000\n";
    // No stem here ends in "q", so 99,999 rules fail and only the last one, added below, applies.
    // Stopping early in the class would lose "walks" and "talks".
    for (int i = 0; i < 99999; ++i) manyRules += "SFX S 0 x" + std::to_string(i) + " q\n";
    manyRules += "SFX S 0 s .\n";
    std::string manyClasses = "FLAG num\n";
    // Each number from 0 to 99999 is a class of its own. The stem "tap" uses the last of them and
    // 100001, which names none, so "taps" shows that the final class was kept.
    for (int i = 0; i < 100000; ++i)
        manyClasses += "SFX " + std::to_string(i) + " Y 1\nSFX " + std::to_string(i) + " 0 s .\n";
    const char binaryBytes[] = "SFX S Y 1\nSFX S 0 s .\n\0\xFF\xFE garbage \x01\nSFX \0 Y 1\n";
    // The length is given because a string made from the bare pointer would end at the first zero
    // byte; the 1 taken off is the literal's own terminator.
    const std::string binary(binaryBytes, sizeof binaryBytes - 1);
    // The expected words show how much of a damaged file still counts. The number in a class
    // header is no limit either way, a rule line without a condition applies to every stem, and a
    // rule with an unclosed bracket is dropped while the next one still works. A condition a
    // megabyte long asks for more characters than a stem has, so it never fits.
    const struct {
        const char* name;
        std::string aff;
        std::string dic;
        WordSet words;  // in addition to the stems walk, talk and zebra
    } rows[] = {
        {"unknown_directives",
         "FROB 1 2 3\nSFX\nPFX\n\x01\x02\nSFX S Y 1\nSFX S 0 s .\nWHATEVER\n",
         "",
         {"walks", "talks"}},
        {"truncated_rule_lines", "SFX S Y 3\nSFX S\nSFX S 0\nSFX S 0 s\n", "", {"walks", "talks"}},
        {"count_too_high",
         "SFX S Y 2000000000\nSFX S 0 s .\nPFX R Y 1\nPFX R 0 re .\n",
         "",
         {"walks", "talks", "retalks", "retalk"}},
        {"count_too_low", "SFX S Y 1\nSFX S 0 s .\nSFX S 0 ed .\n", "", {"walks", "talks", "walked", "talked"}},
        {"a_hundred_thousand_rules", manyRules, "", {"walks", "talks"}},
        {"a_hundred_thousand_classes", manyClasses, "tap/99999,100001\n", {"walks", "talks", "tap", "taps"}},
        {"unclosed_bracket", "SFX S Y 2\nSFX S 0 s [^y\nSFX S 0 ed .\n", "", {"walked", "talked"}},
        {"brackets_in_brackets", "SFX S Y 1\nSFX S 0 s [[[]]\n", "", {}},
        {"flag_names_no_class", "SFX S Y 1\nSFX S 0 s .\n", "tap/QS\n", {"walks", "talks", "tap", "taps"}},
        {"rule_of_no_class", "SFX T 0 s .\n", "", {}},
        {"alias_out_of_range",
         "AF 1\nAF S\nSFX S Y 1\nSFX S 0 s .\n",
         "tap/7\ntip/1\n",
         {"walks", "talks", "tap", "tip", "tips"}},
        {"number_flags_garbage",
         "FLAG num\nSFX 1 Y 1\nSFX 1 0 s .\n",
         "tap/1,x,,99999999999999999\n",
         {"walks", "talks", "tap", "taps"}},
        {"nul_and_binary", binary, "", {"walks", "talks"}},
        {"empty_affix_file", "", "", {}},
        {"condition_a_megabyte_long", "SFX S Y 1\nSFX S 0 s " + std::string(1 << 20, '.') + "\n", "", {}},
        {"a_stem_with_ten_thousand_flags",
         "SFX S Y 1\nSFX S 0 s .\n",
         "tap/" + std::string(10000, 'S') + "\n",
         {"walks", "talks", "tap", "taps"}},
    };
    for (const auto& r : rows) {
        const std::string base = dir.file(r.name);
        spelltest::write(base + ".aff", r.aff);
        // Starts-with test: under FLAG num the flags "S" and "SR" would not be numbers, so these
        // rows get stems that carry class 1.
        const bool number = r.aff.rfind("FLAG num", 0) == 0;
        // The count stays 3 even where a row adds entries, which must be loaded all the same. Only
        // talk has R, so "retalk" and "retalks" come up in the one row that defines that class.
        spelltest::write(base + ".dic",
                         "3\n" + std::string(number ? "walk/1\ntalk/1\n" : "walk/S\ntalk/SR\n") + "zebra\n" + r.dic);
        WordSet expected = r.words;
        expected.insert({"walk", "talk", "zebra"});
        DictionaryStore store;
        DictionaryLoader loader(store);
        ASSERT_TRUE(loader.start(base + ".dic", dir.file("none/user.dic"))) << r.name;
        // The affix file is read in slices and an entry tries a bounded number of rules a step.
        EXPECT_LE(runToEnd(loader, 10000), 2000u) << r.name;
        EXPECT_TRUE(loader.loaded()) << r.name;
        const WordSet stored = storedWords(store);
        EXPECT_EQ(missingFrom(expected, stored), "") << r.name << ": not stored";
        // A rule applied against its condition, or garbage read as an entry, shows up here.
        EXPECT_EQ(missingFrom(stored, expected), "") << r.name << ": stored unexpectedly";
    }
}

TEST(HunspellDictionary, EntriesThatExpandWithoutEndAreSpreadOverStepsAndBounded) {
    Folder dir;
    spelltest::write(dir.file("user.dic"), "mine\r\n");
    constexpr std::size_t smallLimit = 8u << 20;
    // In the first row the stem, 3,000 suffixed and 3,000 prefixed forms make 6,001 words, which
    // leaves 3,999 of the 10,000 for crossed forms. Suffix s0 takes 3,000 of them and s1 the other
    // 999, p0 to p998; hence "p998stemaas1" is present and "p999stemaas1" absent. The three flags
    // are the limits the load must report, and the user's "mine" adds one to each word count.
    const struct {
        const char* name;
        std::string dic;
        std::size_t memoryLimit;
        bool memory, entryWords, wordLength;
        std::size_t words;  // stored in all, the user's word included; 0: not checked
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } rows[] = {
        // Nine million words from one line: 10,000 kept, the plain prefixed forms among them;
        // the cross products stop at the second suffix's 999th prefix.
        {"crossing_rules_one_stem",
         spelltest::crossingDictionary(dir.file("cross1"), 1),
         WordListReader::defaultMemoryLimit,
         false,
         true,
         false,
         AffixRules::maxWordsPerEntry + 1,
         {"stemaa", "stemaas2999", "p2999stemaa", "p2999stemaas0", "p998stemaas1", "mine"},
         {"p999stemaas1", "p0stemaas2"}},
        // 200 such lines against a store of 8 MB: the load stops there, the user's list still loads.
        {"crossing_rules_200_stems",
         spelltest::crossingDictionary(dir.file("cross200"), 200),
         smallLimit,
         true,
         true,
         false,
         0,
         {"stemaa", "p2999stemaa", "mine"},
         {"stemrh", "p0stemrh"}},
        // 20,000 stems whose one suffix adds 10 MB: the stems only.
        {"ten_megabytes_added",
         spelltest::longAdditionDictionary(dir.file("longadd")),
         WordListReader::defaultMemoryLimit,
         false,
         false,
         true,
         20001,
         {"w0", "w19999", "mine"},
         {}},
    };
    for (const auto& r : rows) {
        DictionaryStore store;
        DictionaryLoader loader(store, r.memoryLimit);
        ASSERT_TRUE(loader.start(r.dic, dir.file("user.dic"))) << r.name;
        // A step makes only so many words: every word costs at least 64 units of its budget.
        std::size_t steps = 0, most = 0;
        // The cap turns a load that never ends into a failure of the loaded() check below instead
        // of a hang.
        while (loader.loading() && steps < 10'000'000) {
            const std::size_t before = store.size();
            loader.step();
            ++steps;
            // The largest growth by a single step is what counts; an average would hide one long
            // step.
            most = std::max(most, store.size() - before);
        }
        EXPECT_TRUE(loader.loaded()) << r.name;
        EXPECT_LE(most, WordListReader::storeBudget / 64 + 1) << r.name;
        // The store may pass its limit by at most 1 MiB, so the 8 MiB row has to end within 9 MiB,
        // user list included.
        EXPECT_LE(store.memoryUsed(), r.memoryLimit + (1u << 20)) << r.name;
        const LoadLimits& l = loader.dictionaryLimits();
        EXPECT_EQ(l.memory, r.memory) << r.name;
        EXPECT_EQ(l.entryWords, r.entryWords) << r.name;
        EXPECT_EQ(l.wordLength, r.wordLength) << r.name;
        // Limits are kept for each list apart: a dictionary that was cut short must not mark the
        // user's list as cut.
        EXPECT_FALSE(loader.userListLimits().any()) << r.name;
        // The row stopped by memory has no fixed count, since it depends on how much room an entry
        // takes.
        if (r.words) {
            EXPECT_EQ(store.size(), r.words) << r.name;
        }
        for (const std::string& w : r.present) EXPECT_TRUE(store.containsWord(w)) << r.name << ": " << w;
        // "stemrh" is the last of the 200 stems, number 17 + 26 * 7 = 199 counted from 0, so its
        // absence shows that the load stopped before the end of the list.
        for (const std::string& w : r.absent) EXPECT_FALSE(store.containsWord(w)) << r.name << ": " << w;
    }
}

TEST(HunspellDictionary, ALargeAffixFileIsReadInStepsAfterTheStart) {
    Folder dir;
    // 8 MiB over 16 classes and 17 bytes a rule come to 30,840 rules a class. walk and talk both
    // use class "0", whose rules all ask for a final "q", so nothing is derived.
    const std::string dic = spelltest::largeAffixDictionary(dir.file("large"), 8u << 20, 16, "0");
    // The size is taken from the file because the rule lines vary in length and do not add up to
    // exactly 8 MiB.
    const std::uint64_t affSize = std::filesystem::file_size(dir.file("large.aff"));
    DictionaryStore store;
    DictionaryLoader loader(store);
    ASSERT_TRUE(loader.start(dic, dir.file("user.dic")));
    // The start reads nothing; each step reads at most 64 KiB of one of the two passes.
    std::size_t preparing = 0;
    while (loader.preparing()) {
        // Checked before every step: the list may not start while rules are still being read.
        EXPECT_EQ(store.size(), 0u);
        loader.step();
        ++preparing;
    }
    // Two passes of at most one budget a step need at least this many steps: 256 for a file of
    // exactly 8 MiB at 64 KiB each. The division rounds down, so the bound holds for other sizes
    // too.
    EXPECT_GE(preparing, 2 * affSize / WordListReader::defaultBudget);
    runToEnd(loader);
    EXPECT_TRUE(loader.loaded());
    // Size alone is no reason to report a limit, as no entry, word or store grew too large.
    EXPECT_FALSE(loader.dictionaryLimits().any());
    EXPECT_EQ(storedWords(store), (WordSet{"walk", "talk", "zebra"}));
}

}  // namespace spell
