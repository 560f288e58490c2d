// SPDX-License-Identifier: GPL-3.0-or-later
// Tests for the INI form: tolerant reading, number parsing, exact-preserving writes.
#include "common/IniFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "support/ChildProcesses.h"
#include "support/TestSupport.h"

namespace common {

namespace fs = std::filesystem;

namespace {

// Pins the INI code at three levels. parseNumber turns text into a bounded integer, IniDocument
// keeps each line as read and changes only what set() must, and the file functions read, change
// and write back a whole file. The rule throughout is that untouched bytes survive, down to mixed
// line ends, comments and junk. Input that cannot be read or written faithfully makes a write fail
// without altering the file.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// ---- parseNumber ----

TEST(IniParseNumber, ReadsSignAndLeadingDigits) {
    // Parsing takes one optional sign and the digits right after it, and stops at the first other
    // character: "12abc" gives 12 and "1.5" gives 1. With no digit there the result is 0, so "--5"
    // and "abc" both give 0, and "0x10" stops at the x after reading 0.
    const struct {
        const char* value;
        std::int32_t expected;
    } rows[] = {
        {"0", 0},
        {"42", 42},
        {"+7", 7},
        {"-13", -13},
        {"-0", 0},
        {"007", 7},
        {"12abc", 12},
        {"1.5", 1},
        {"-3 px", -3},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"+", 0},
        {"--5", 0},
        {"+-5", 0},
        {"0x10", 0},
        {"2147483647", kMax},
        {"2147483648", kMax},
        {"-2147483648", kMin},
        {"-2147483649", kMin},
        {"99999999999", kMax},
        {"-99999999999", kMin},
        {"123456789012345678901234567890", kMax},
        {"-123456789012345678901234567890", kMin},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("value \"") + row.value + "\"");
        // Values beyond 32 bits stop at the nearest limit and do not wrap: 2147483648 becomes
        // 2147483647. The 30-digit rows would overflow a 64-bit sum as well, so the limit has to
        // be applied while digits are read.
        EXPECT_EQ(ini::parseNumber(row.value), row.expected);
    }
}

// ---- reading ----

TEST(IniRead, ToleratesTheFormsFilesComeIn) {
    // Each row looks up Key in group G. CR, LF and CR LF each end a line, even mixed in one file.
    // Names lose the blanks around them and are compared with case, and the first match wins for
    // groups as well as keys.
    const struct {
        const char* name;
        std::string text;
        std::optional<std::string> expected;  // value of [G] Key
    } rows[] = {
        {"CR LF", "[G]\r\nKey = Value\r\n", "Value"},
        {"LF only", "[G]\nKey = Value\n", "Value"},
        {"CR only", "[G]\rKey = Value\r", "Value"},
        {"mixed line ends", "[A]\r\nX = 1\n[G]\rOther = 2\r\nKey = Value", "Value"},
        {"no line end at all on last line", "[G]\r\nKey = Value", "Value"},
        {"byte order mark", "\xEF\xBB\xBF[G]\r\nKey = Value\r\n", "Value"},
        {"byte order mark, CR only", "\xEF\xBB\xBF[G]\rKey = Value\r", "Value"},
        {"no blanks around =", "[G]\r\nKey=Value\r\n", "Value"},
        // A value stands as written after the separator's one blank: blanks
        // of its own, leading or trailing, are part of it.
        {"blanks before = and after the separator", "[G]\r\nKey   =   Value \r\n", "  Value "},
        {"tabs and blanks everywhere", " \t[ G\t]  \r\n\t Key \t=\t Value \t\r\n", "\t Value \t"},
        {"value holding =", "[G]\r\nKey = a=b\r\n", "a=b"},
        {"value with inner blanks", "[G]\r\nKey = two  words\r\n", "two  words"},
        {"empty value", "[G]\r\nKey =\r\n", ""},
        {"junk lines ignored", "junk\r\n[G]\r\nno equals sign\r\n[broken\r\nKey = Value\r\n", "Value"},
        {"comment is not a key", "[G]\r\n;Key = Commented\r\n", std::nullopt},
        {"indented comment is not a key", "[G]\r\n  ; Key = Commented\r\nKey = Value\r\n", "Value"},
        {"blank lines between", "[G]\r\n\r\n\r\nKey = Value\r\n", "Value"},
        {"key before any group is never matched", "Key = Top\r\n[G]\r\n", std::nullopt},
        {"key of the next group", "[G]\r\n[H]\r\nKey = Value\r\n", std::nullopt},
        {"duplicate key: first wins", "[G]\r\nKey = First\r\nKey = Second\r\n", "First"},
        {"duplicate group: first wins", "[G]\r\nKey = First\r\n[G]\r\nKey = Second\r\n", "First"},
        {"duplicate group: keys of the later one unseen", "[G]\r\nA = 1\r\n[G]\r\nKey = Second\r\n", std::nullopt},
        {"group case differs", "[g]\r\nKey = Value\r\n", std::nullopt},
        {"key case differs", "[G]\r\nkey = Value\r\n", std::nullopt},
        {"missing group", "[Other]\r\nKey = Value\r\n", std::nullopt},
        {"empty file", "", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto doc = ini::IniDocument::parse(row.text);
        // No value means the key was not found, while an empty string means it is there with
        // nothing after the equals sign.
        EXPECT_EQ(doc.value("G", "Key"), row.expected);
        // This holds for ignored lines and the byte order mark too, since a later write sends the
        // whole document back to disk.
        EXPECT_EQ(doc.serialize(), row.text) << "parsing must keep every byte";
    }
}

TEST(IniRead, GroupsAndFallbacks) {
    const auto doc = ini::IniDocument::parse(
        "Top = 1\r\n\xEF\xBB\xBF[NotFirst]\r\n[ Spaced ]\r\n[Numbers]\r\nN = -5\r\nJunk = abc\r\nEmpty =\r\n");
    EXPECT_TRUE(doc.hasGroup("Numbers"));
    // The header is written "[ Spaced ]"; its blanks are not part of the name.
    EXPECT_TRUE(doc.hasGroup("Spaced"));
    EXPECT_FALSE(doc.hasGroup("numbers"));
    EXPECT_FALSE(doc.hasGroup("Missing"));
    // Keys above the first header belong to no group, and an empty group name is no way to reach
    // them.
    EXPECT_FALSE(doc.value("", "Top").has_value());

    EXPECT_EQ(doc.text("Numbers", "N", "fb"), "-5");
    EXPECT_EQ(doc.text("Numbers", "Missing", "fb"), "fb");
    // A missing group and a missing key both end in the fallback.
    EXPECT_EQ(doc.text("Missing", "N", "fb"), "fb");
    EXPECT_EQ(doc.text("Numbers", "Empty", "fb"), "") << "a present empty value is not the fallback";

    const struct {
        const char* group;
        const char* key;
        std::int32_t expected;
    } numbers[] = {
        {"Numbers", "N", -5},       {"Numbers", "Junk", 0},  // present: parsed, not the fallback
        {"Numbers", "Empty", 0},                             // present and empty
        {"Numbers", "Missing", 77}, {"Missing", "N", 77},
    };
    for (const auto& row : numbers) {
        SCOPED_TRACE(std::string(row.group) + "/" + row.key);
        // The fallback 77 appears nowhere in the document, so a result of 77 can come from the
        // fallback alone. "Junk = abc" exists and therefore gives the parsed 0.
        EXPECT_EQ(doc.number(row.group, row.key, 77), row.expected);
    }
}

// ---- writing in memory ----

TEST(IniSet, ChangesOnlyTheLinesItMust) {
    // A replaced line is rewritten as "Key = value" but keeps its own line end, or the lack of
    // one. An added line ends in CR LF, even in a file that uses LF, and goes after the last key
    // line of its group, or right after the header if the group has no keys. A missing group goes
    // to the end, and a last line without an end is given one first.
    const struct {
        const char* name;
        std::string before;
        std::string group;
        // Applied in the given order, each on the result of the one before. With A and B present,
        // setting B, C, A, D replaces B, adds C after it, replaces A in place and adds D after C,
        // so the file reads A, B, C, D.
        std::vector<ini::KeyValue> values;
        std::string after;
    } rows[] = {
        {"replace keeps comments, junk and other line ends",
         "; top comment\r\n[G]\n;inner\rjunk line\r\nKey=old\n  Other\t=\tx  \r\n[H]\r\nKey = h\r\n",
         "G",
         {{"Key", "new"}},
         "; top comment\r\n[G]\n;inner\rjunk line\r\nKey = new\n  Other\t=\tx  \r\n[H]\r\nKey = h\r\n"},
        {"replaced last line without line end stays without",
         "[G]\r\nKey = old",
         "G",
         {{"Key", "new"}},
         "[G]\r\nKey = new"},
        {"new key after the last key line of its group",
         "[G]\r\nA = 1\r\n; trailing comment\r\n\r\n[H]\r\nX = 2\r\n",
         "G",
         {{"B", "2"}},
         "[G]\r\nA = 1\r\nB = 2\r\n; trailing comment\r\n\r\n[H]\r\nX = 2\r\n"},
        {"new key right after a header of a group without keys",
         "[G]\n; about G\n[H]\n",
         "G",
         {{"K", "v"}},
         "[G]\nK = v\r\n; about G\n[H]\n"},
        {"new key after a header that ends the file without line end", "[G]", "G", {{"K", "v"}}, "[G]\r\nK = v\r\n"},
        {"new key after a last key line without line end", "[G]\nA = 1", "G", {{"K", "v"}}, "[G]\nA = 1\r\nK = v\r\n"},
        {"missing group appended at the end",
         "[A]\r\nX = 1\r\n",
         "G",
         {{"K", "v"}},
         "[A]\r\nX = 1\r\n[G]\r\nK = v\r\n"},
        {"missing group after a last line without line end",
         "[A]\nX = 1",
         "G",
         {{"K", "v"}},
         "[A]\nX = 1\r\n[G]\r\nK = v\r\n"},
        {"empty document", "", "G", {{"K", "v"}}, "[G]\r\nK = v\r\n"},
        {"only the first of duplicate keys is replaced",
         "[G]\r\nK = 1\r\nK = 2\r\n",
         "G",
         {{"K", "new"}},
         "[G]\r\nK = new\r\nK = 2\r\n"},
        {"only the first of duplicate groups is changed",
         "[G]\r\nA = 1\r\n[G]\r\nK = 2\r\n",
         "G",
         {{"K", "new"}},
         "[G]\r\nA = 1\r\nK = new\r\n[G]\r\nK = 2\r\n"},
        {"key before any group is left alone", "K = top\r\n[G]\r\n", "G", {{"K", "v"}}, "K = top\r\n[G]\r\nK = v\r\n"},
        {"key of another group is left alone",
         "[H]\r\nK = h\r\n[G]\r\n",
         "G",
         {{"K", "v"}},
         "[H]\r\nK = h\r\n[G]\r\nK = v\r\n"},
        {"case differs: a new key, not a replacement",
         "[G]\r\nkey = 1\r\n",
         "G",
         {{"Key", "2"}},
         "[G]\r\nkey = 1\r\nKey = 2\r\n"},
        {"byte order mark kept", "\xEF\xBB\xBF[G]\r\nK = 1\r\n", "G", {{"K", "2"}}, "\xEF\xBB\xBF[G]\r\nK = 2\r\n"},
        {"several keys: replaced, added, in order",
         "[G]\r\nA = 1\r\nB = 2\r\n[H]\r\n",
         "G",
         {{"B", "20"}, {"C", "3"}, {"A", "10"}, {"D", "4"}},
         "[G]\r\nA = 10\r\nB = 20\r\nC = 3\r\nD = 4\r\n[H]\r\n"},
        {"several keys into a new group", "[H]\r\n", "G", {{"A", "1"}, {"B", "2"}}, "[H]\r\n[G]\r\nA = 1\r\nB = 2\r\n"},
        {"same key twice: the later value stays", "[G]\r\n", "G", {{"A", "1"}, {"A", "2"}}, "[G]\r\nA = 2\r\n"},
        {"no values: nothing changes", "[G]\nA = 1", "G", {}, "[G]\nA = 1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto doc = ini::IniDocument::parse(row.before);
        // True means the values were accepted, also when there was nothing to change, as with the
        // empty list.
        ASSERT_TRUE(doc.set(row.group, row.values));
        EXPECT_EQ(doc.serialize(), row.after);
        // What was written reads back.
        const auto reread = ini::IniDocument::parse(doc.serialize());
        // Only presence is checked, because a row may set the same key twice and then the earlier
        // value is rightly gone; the exact text was compared above.
        for (const auto& [key, value] : row.values) EXPECT_TRUE(reread.value(row.group, key).has_value()) << key;
    }
}

// A line break inside a name or value would start a new line in the file, and what follows it
// would be read as a key or header of its own. CR alone counts as well, since the reader ends
// lines at it.
TEST(IniSet, RefusesLineBreaksAndChangesNothing) {
    const std::string before = "[G]\r\nA = 1\r\n";
    const struct {
        const char* name;
        std::string group;
        std::vector<ini::KeyValue> values;
    } rows[] = {
        {"LF in value", "G", {{"A", "x\ny"}}},
        {"CR in value", "G", {{"A", "x\ry"}}},
        {"CR LF at end of value", "G", {{"A", "x\r\n"}}},
        {"LF in key", "G", {{"A\nB", "x"}}},
        {"CR in group", "G\r", {{"A", "x"}}},
        {"bad value after good ones", "G", {{"A", "2"}, {"B", "3"}, {"C", "bad\n"}}},
        {"bad value for a new group", "New", {{"K", "ok"}, {"L", "\r"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto doc = ini::IniDocument::parse(before);
        EXPECT_FALSE(doc.set(row.group, row.values));
        // All values have to be checked before the first one is stored. In the row with A, B and a
        // bad C, storing as it goes would leave A = 2 behind; in the row with a new group, an
        // empty header could stay.
        EXPECT_EQ(doc.serialize(), before);
    }
}

TEST(IniSet, NumbersRoundTrip) {
    // The same document serves all rounds, so the first adds the group and key and each later one
    // replaces the value.
    ini::IniDocument doc;
    for (std::int32_t n : {0, 1, -1, 42, -123456, kMax, kMin}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(doc.set("N", {{"Value", std::to_string(n)}}));
        // The fallback 5 is not among the numbers tested, so a lost key cannot pass for a good
        // round trip.
        EXPECT_EQ(ini::IniDocument::parse(doc.serialize()).number("N", "Value", 5), n);
    }
    // kMin comes last in the list, so its text is what remains.
    EXPECT_EQ(doc.serialize(), "[N]\r\nValue = -2147483648\r\n") << "one key, replaced each time";
}

TEST(IniSet, TextsReadBackByteForByte) {
    // What the program writes reads back exactly, blanks at either end included
    // (a recent file whose name ends in a blank must reopen).
    for (const std::string text :
         {"plain", " leading", "trailing ", "  both  ", "\tTab\t", "", " ", "a = b", "\"quoted\"", "=", " = "}) {
        SCOPED_TRACE("[" + text + "]");
        ini::IniDocument doc;
        // Writing puts one blank after the equals sign and reading removes just one. So " leading"
        // is stored as "File1 =  leading" with two blanks, and the second comes back as part of
        // the text.
        ASSERT_TRUE(doc.set("Files", {{"File1", text}}));
        // The line is split at its first equals sign, so "a = b" and even "=" come back whole.
        EXPECT_EQ(ini::IniDocument::parse(doc.serialize()).value("Files", "File1"), text);
    }
    // By the same rule the value here is " 7" with a blank in front, which the number lookup has
    // to skip; otherwise it would find no digit and give 0.
    EXPECT_EQ(ini::IniDocument::parse("[N]\r\nValue =  7\r\n").number("N", "Value", 5), 7)
        << "a number after extra blanks still reads";
}

// ---- files ----

class IniFileTest : public ::testing::Test {
protected:
    // Binary mode keeps the line ends exactly as given, and truncation drops older content. The
    // ASSERT needs a function that returns nothing, and a failure leaves this helper only, not the
    // test that called it.
    static void writeRaw(const std::string& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }
    // Stream buffer iterators pass on blanks and line ends, which formatted reading would skip. A
    // file that cannot be opened gives an empty string, not an error.
    static std::string readRaw(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Must stay ahead of the two paths, because members are set up in the order they are declared
    // and dir_ asks this folder for its path. Each test gets a fresh fixture and so a folder of
    // its own.
    testsupport::TempFolder folder_;
    // Ends with "/".
    const std::string dir_ = folder_.path();
    // Just the path: no file is there until a test writes one.
    const std::string file_ = dir_ + "Orvel.ini";
};

TEST_F(IniFileTest, ReadingMissingOrUnreadableGivesEmptyDocument) {
    fs::create_directory(dir_ + "folder.ini");
    // The first path does not exist, and the second exists but is a folder, so it cannot be read
    // as a file.
    for (const std::string& p : {file_, dir_ + "folder.ini"}) {
        SCOPED_TRACE(p);
        const auto doc = ini::readIniFile(p);
        EXPECT_EQ(doc.serialize(), "");
        // An empty document answers every lookup with the fallback, so a caller that only reads
        // needs no separate error path.
        EXPECT_EQ(doc.number("G", "K", 9), 9);
    }
}

TEST_F(IniFileTest, FirstWriteCreatesTheFile) {
    ASSERT_TRUE(ini::writeIniText(file_, "Window", "Title", "Orvel"));
    EXPECT_EQ(readRaw(file_), "[Window]\r\nTitle = Orvel\r\n");
    // The second write reads the file back, adds its line to the group already there and keeps the
    // title; it does not start afresh.
    ASSERT_TRUE(ini::writeIniNumber(file_, "Window", "Width", -800));
    EXPECT_EQ(readRaw(file_), "[Window]\r\nTitle = Orvel\r\nWidth = -800\r\n");
    EXPECT_EQ(ini::readIniFile(file_).number("Window", "Width", 0), -800);
    EXPECT_EQ(ini::readIniFile(file_).text("Window", "Title", ""), "Orvel");
}

TEST_F(IniFileTest, WriteKeepsEverythingElseByteForByte) {
    // The text mixes all three line ends, a byte order mark, junk, a second Editor group and a
    // last line without an end, so any tidying on the way through shows up as a difference.
    const std::string before = "\xEF\xBB\xBF; Orvel settings\r\n"
                               "[Editor]\n"
                               "  ; indented comment\r"
                               "Font=Mono\r\n"
                               "this line is junk\r\n"
                               "Size   =   12\n"
                               "\r\n"
                               "[Files]\r\n"
                               "Last = /home/a b/c.html\r\n"
                               "[Editor]\r\n"
                               "Size = 99";
    writeRaw(file_, before);
    // Size is replaced in the first Editor group and keeps its LF. Tabs is new, so it follows
    // Size, the last key line there, and gets CR LF. The later "Size = 99" is not touched.
    ASSERT_TRUE(ini::writeIniValues(file_, "Editor", {{"Size", "14"}, {"Tabs", "4"}}));
    EXPECT_EQ(readRaw(file_), "\xEF\xBB\xBF; Orvel settings\r\n"
                              "[Editor]\n"
                              "  ; indented comment\r"
                              "Font=Mono\r\n"
                              "this line is junk\r\n"
                              "Size = 14\n"
                              "Tabs = 4\r\n"
                              "\r\n"
                              "[Files]\r\n"
                              "Last = /home/a b/c.html\r\n"
                              "[Editor]\r\n"
                              "Size = 99");
    const auto doc = ini::readIniFile(file_);
    // The lookup also stops at the first Editor group, so it sees the 14 just written and not the
    // 99 below; reading and writing have to agree on which group counts.
    EXPECT_EQ(doc.number("Editor", "Size", 0), 14);
    EXPECT_EQ(doc.number("Editor", "Tabs", 0), 4);
    EXPECT_EQ(doc.text("Editor", "Font", ""), "Mono");
}

TEST_F(IniFileTest, NewGroupIsAppended) {
    writeRaw(file_, "[A]\r\nX = 1");
    // "X = 1" has no line end, so one is added before the new header; without it the header would
    // run on into the value of X.
    ASSERT_TRUE(ini::writeIniValues(file_, "B", {{"Y", "2"}, {"Z", "3"}}));
    EXPECT_EQ(readRaw(file_), "[A]\r\nX = 1\r\n[B]\r\nY = 2\r\nZ = 3\r\n");
}

TEST_F(IniFileTest, RefusedWriteLeavesTheFileAlone) {
    const std::string before = "[G]\nA = 1\n";
    writeRaw(file_, before);
    // Content alone would not show that the file was replaced by a new one with the same bytes but
    // other rights.
    const auto perms = fs::status(file_).permissions();
    // A is good and B is not, so the call has to fail as a whole; A = 2 must not reach the disk.
    EXPECT_FALSE(ini::writeIniValues(file_, "G", {{"A", "2"}, {"B", "two\r\nlines"}}));
    EXPECT_EQ(readRaw(file_), before);
    EXPECT_EQ(fs::status(file_).permissions(), perms);

    const std::string missing = dir_ + "Pathlet.ini";
    EXPECT_FALSE(ini::writeIniText(missing, "G", "K", "a\nb"));
    // The refusal has to come before any file is made, or an empty settings file would be left
    // behind.
    EXPECT_FALSE(fs::exists(missing)) << "a refused first write creates nothing";
}

TEST_F(IniFileTest, ExistingButUnreadablePathIsNotOverwritten) {
    // A folder exists but cannot be read as a file: the write must not act
    // as if the file were missing and put a fresh one in its place.
    const std::string folder = dir_ + "folder.ini";
    fs::create_directory(folder);
    // Reading a folder gives an empty document, just as a missing file does, so the write has to
    // tell "not there" from "there but unreadable" for itself.
    EXPECT_FALSE(ini::writeIniText(folder, "G", "K", "v"));
    EXPECT_TRUE(fs::is_directory(folder));
    // The parent folder is missing, and the write reports failure.
    EXPECT_FALSE(ini::writeIniText(dir_ + "gone/Orvel.ini", "G", "K", "v"));
}

TEST_F(IniFileTest, FileWithoutReadPermissionIsNotReplaced) {
    // The folder lets anyone add files, so a temporary file could be renamed
    // over the settings; only the refusal to write what could not be read
    // keeps the other keys from being lost.
    const std::string before = "[G]\r\nOther = keep me\r\n";
    writeRaw(file_, before);
    // Open to all, so that the user without special rights could create and rename files here; a
    // failure then cannot be put down to the folder's rights.
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    // No rights for anyone, not even the owner, so an ordinary user cannot read the file.
    ASSERT_EQ(::chmod(file_.c_str(), 0000), 0);
    // Root passes over permission bits, so under root the file would still be readable and the
    // case would not arise; the write therefore runs without those rights.
    testsupport::runUnprivileged([&] { EXPECT_FALSE(ini::writeIniText(file_, "G", "K", "v")); });
    ::chmod(file_.c_str(), 0600);
    // The owner's rights are restored just before this, because without them readRaw would return
    // an empty string for an ordinary user.
    EXPECT_EQ(readRaw(file_), before);
}

TEST_F(IniFileTest, NumberWritesRoundTrip) {
    const struct {
        const char* key;
        std::int32_t value;
    } rows[] = {{"Zero", 0}, {"Small", 7}, {"Negative", -42}, {"Max", kMax}, {"Min", kMin}};
    // Each call is a full round of reading, adding one key and writing, so the later rows also
    // show that earlier keys survive.
    for (const auto& row : rows) ASSERT_TRUE(ini::writeIniNumber(file_, "Numbers", row.key, row.value)) << row.key;
    // Writing a value again replaces it rather than adding a second key.
    ASSERT_TRUE(ini::writeIniNumber(file_, "Numbers", "Small", 8));
    const auto doc = ini::readIniFile(file_);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        // Small was written twice, 7 and then 8, so the later value counts. 12345 is in no row and
        // would reveal a missing key.
        EXPECT_EQ(doc.number("Numbers", row.key, 12345), std::string(row.key) == "Small" ? 8 : row.value);
    }
    // The keys stand in the order they were first written: Small keeps its place between Zero and
    // Negative when 7 becomes 8.
    EXPECT_EQ(readRaw(file_),
              "[Numbers]\r\nZero = 0\r\nSmall = 8\r\nNegative = -42\r\nMax = 2147483647\r\nMin = -2147483648\r\n");
}

TEST_F(IniFileTest, WriteThroughSymlinkKeepsTheLink) {
    writeRaw(dir_ + "real.ini", "[G]\r\nK = 1\r\n");
    // The link's target is a bare name, looked up from the folder the link is in, so a writer that
    // follows the link has to resolve it from there and not from the working folder.
    fs::create_symlink("real.ini", file_);
    ASSERT_TRUE(ini::writeIniNumber(file_, "G", "K", 2));
    // A new file renamed over the link's own path would turn the link into a plain file and leave
    // real.ini with the old value; these two checks cover both halves of that.
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(readRaw(dir_ + "real.ini"), "[G]\r\nK = 2\r\n");
}

}  // namespace

}  // namespace common
