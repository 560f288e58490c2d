// SPDX-License-Identifier: GPL-3.0-or-later
// Word-list files: line ends, cuts and hostile contents; the user's list appended; list names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "spell/SpellTestFiles.h"
#include "spell/WordListFile.h"
#include "support/PermissionCases.h"
#include "support/TestSupport.h"

namespace spell {

using spelltest::Folder;

namespace {

// What one finished line gives: the word before the first slash, and the length of the whole line
// without its line end. For "walk/DGS" that is "walk" and 8, so the length also covers the flags
// that the word leaves out.
struct Line {
    std::string word;
    std::uint64_t length;
    bool operator==(const Line& o) const { return word == o.word && length == o.length; }
};

// Lets a failed comparison print the word and length instead of raw bytes. It stands in the
// namespace of Line so that GoogleTest finds it by argument lookup.
std::ostream& operator<<(std::ostream& os, const Line& l) { return os << '"' << l.word << "\"/" << l.length; }

// Every line of the file, and how many calls it took.
std::vector<Line> readAll(const std::string& path, std::size_t* calls = nullptr, std::size_t budget = 64 * 1024) {
    WordListReader r;
    EXPECT_TRUE(r.open(path));
    std::vector<Line> out;
    std::size_t n = 0;
    // The body runs before atEnd() is asked, so an empty file still yields one line with an empty
    // word and length 0. The bound on n ends the loop if the reader never reports its end.
    do {
        Line l;
        // A false result means the budget ran out before the line was complete, so the same l goes
        // into the next call. The comma counts the successful call too.
        while (++n, !r.readLine(l.word, l.length, budget)) {
        }
        out.push_back(l);
    } while (!r.atEnd() && n < 10'000'000);
    if (calls) *calls = n;
    return out;
}

}  // namespace

TEST(WordListReader, LineEndsCutsAndUnusualBytes) {
    const struct {
        const char* name;
        // A std::string, because one row holds NUL bytes and passes its size of 7. A plain literal
        // would be cut at the first NUL.
        std::string bytes;
        // CR LF is one end, but LF CR is two, so "a\n\rb" has an empty line in the middle. An end
        // after the last line starts no further line: "a\n" is one line, not two.
        std::vector<Line> lines;
    } rows[] = {
        {"crlf_lf_cr_and_no_final_end", "walk/DGS\r\nZebra\nx\ry", {{"walk", 8}, {"Zebra", 5}, {"x", 1}, {"y", 1}}},
        {"final_line_end", "a\n", {{"a", 1}}},
        {"empty_file", "", {{"", 0}}},
        {"empty_lines", "a\r\n\r\n\nb", {{"a", 1}, {"", 0}, {"", 0}, {"b", 1}}},
        {"cr_only", "\r\r", {{"", 0}, {"", 0}}},
        {"lf_cr_is_two_ends", "a\n\rb", {{"a", 1}, {"", 0}, {"b", 1}}},
        {"slash_first", "/x\n", {{"", 2}}},
        {"second_slash_ignored", "a/b/c\n", {{"a", 5}}},
        {"nul_bytes", std::string("ab\0c\n\0\n", 7), {{std::string("ab\0c", 4), 4}, {std::string("\0", 1), 1}}},
        {"count_line", "79013\nword/X\n", {{"79013", 5}, {"word", 6}}},
    };
    Folder dir;
    for (const auto& r : rows) {
        const std::string path = dir.file(std::string(r.name) + ".dic");
        spelltest::write(path, r.bytes);
        EXPECT_EQ(readAll(path), r.lines) << r.name;
    }
}

TEST(WordListReader, CrLfSplitAcrossReadsIsOneLineEnd) {
    // The CR is the last byte of the first 64 KiB read, the LF the first of the next.
    Folder dir;
    const std::string path = dir.file("split.dic");
    // "w/" and 65533 flags make 65535 bytes, so the CR is byte 65536. A reader that forgot the CR
    // between two reads would take the LF for a second end and report an empty line before "b".
    spelltest::write(path, "w/" + std::string(65533, 'F') + "\r\nb");
    EXPECT_EQ(readAll(path), (std::vector<Line>{{"w", 65535}, {"b", 1}}));
}

TEST(WordListReader, LongLinesAreReadInSlicesAndOverlongWordsDropped) {
    Folder dir;
    const std::string big = dir.file("big.dic");
    // The first line is a word of 1 MiB, the third a short word with 1 MiB of flags. Only the
    // first loses its word; a long flag part does no harm to "walk".
    spelltest::write(big, std::string(1 << 20, 'a') + "\nok\nwalk/" + std::string(1 << 20, 'F') + "\nend");
    std::size_t calls = 0;
    const std::vector<Line> lines = readAll(big, &calls);
    // The dropped word comes back empty but with its full length, so a caller can tell it from an
    // empty line. The lines after it are read as usual.
    EXPECT_EQ(lines, (std::vector<Line>{{"", 1 << 20}, {"ok", 2}, {"walk", 5 + (1 << 20)}, {"end", 3}}));
    // Each call reads at most 64 KiB: two 1 MiB lines take at least 32 calls.
    EXPECT_GE(calls, 32u);

    const std::string edge = dir.file("edge.dic");
    const std::size_t max = WordListReader::maxWordLength;
    spelltest::write(edge, std::string(max, 'k') + "\n" + std::string(max + 1, 'd') + "\n");
    // A word of exactly maxWordLength bytes is kept, and one byte more empties it. The smaller
    // budget shows that the cut depends on the word and not on how the line is sliced.
    EXPECT_EQ(readAll(edge, nullptr, 100), (std::vector<Line>{{std::string(max, 'k'), max}, {"", max + 1}}));
}

TEST(WordListReader, OpensPlainFilesOnlyAndCreatesAMissingOneEmpty) {
    Folder dir;
    WordListReader r;
    const std::string missing = dir.file("new.dic");
    ASSERT_TRUE(r.open(missing));
    EXPECT_TRUE(spelltest::exists(missing));
    EXPECT_EQ(r.size(), 0u);
    // An empty file is at its end straight after open(), before any readLine().
    EXPECT_TRUE(r.atEnd());
    r.close();

    // An existing list is only read: it may be read-only, and stays as it was.
    const std::string ro = dir.file("ro.dic");
    spelltest::write(ro, "one\ntwo\n");
    ::chmod(ro.c_str(), 0444);
    ASSERT_TRUE(r.open(ro));
    // Both words with their line ends: 4 + 4 bytes.
    EXPECT_EQ(r.size(), 8u);
    r.close();
    EXPECT_EQ(spelltest::read(ro), "one\ntwo\n");

    const std::string fifo = dir.file("pipe.dic");
    // A FIFO opened for reading normally blocks until a writer comes, so a reader that opened it
    // that way would hang the test here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(r.open(fifo));  // and does not wait for a writer
    EXPECT_FALSE(r.open(dir.path()));
    // A character device that never ends, so reading it as a list would never finish.
    EXPECT_FALSE(r.open("/dev/zero"));
    EXPECT_FALSE(r.open(dir.file("no/such/folder.dic")));
    // Opening may create the file itself, but not the folders above it.
    EXPECT_FALSE(spelltest::exists(dir.file("no")));
    EXPECT_FALSE(r.isOpen());
}

// The word is cut at its first line end, its ASCII letters are lowered and CR LF is added. Old
// line ends stay as they are, and bytes outside ASCII pass unchanged, so a capital accented letter
// stays a capital.
TEST(AppendUserWord, AppendsOneLowerCaseLineAndNeverLosesAnOldOne) {
    const struct {
        const char* name;
        const char* before;  // nullptr: no file
        std::string word;
        std::string after;
    } rows[] = {
        {"missing_file", nullptr, "Hello", "hello\r\n"},
        {"empty_file", "", "x", "x\r\n"},
        {"after_crlf", "a\r\n", "HeLLo", "a\r\nhello\r\n"},
        {"after_lf", "a\n", "b", "a\nb\r\n"},
        {"after_cr", "a\r", "b", "a\rb\r\n"},
        {"last_line_without_end", "a", "b", "a\r\nb\r\n"},
        {"digit_first_still_written", "", "9Lives", "9lives\r\n"},
        {"cut_at_line_end", "", "Two\nLines", "two\r\n"},
        {"accented_kept", "", "\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9\r\n"},
    };
    for (const auto& r : rows) {
        Folder dir;
        const std::string path = dir.file("user.dic");
        if (r.before) spelltest::write(path, r.before);
        // An old last line without an end gets one first. Otherwise "a" and "b" would run together
        // as "ab", and both words would be lost.
        EXPECT_TRUE(appendUserWord(path, r.word)) << r.name;
        EXPECT_EQ(spelltest::read(path), r.after) << r.name;
    }
    Folder dir;
    const std::string path = dir.file("user.dic");
    EXPECT_TRUE(appendUserWord(path, "one"));
    EXPECT_TRUE(appendUserWord(path, "two"));
    EXPECT_EQ(spelltest::read(path), "one\r\ntwo\r\n");
    // The cut leaves an empty word, which is refused. The read below shows that neither this nor
    // the two bad paths changed the list.
    EXPECT_FALSE(appendUserWord(path, "\nx"));  // nothing before the line end
    EXPECT_FALSE(appendUserWord(dir.path(), "word"));
    EXPECT_FALSE(appendUserWord(dir.file("missing/user.dic"), "word"));
    EXPECT_EQ(spelltest::read(path), "one\r\ntwo\r\n");
}

TEST(AppendUserWord, RefusedWhereTheListMayNotBeWrittenAndItsOwnerStays) {
    Folder dir;
    ::chmod(dir.path().c_str(), 0755);
    // The first lambda does the write. The second recognises a list that took it: the old line
    // whole, then the new word lowered and ended with CR LF.
    testsupport::expectWritesFollowPermissions(
        dir.path(), "user.dic", "old\r\n", [](const std::string& p) { return appendUserWord(p, "New"); },
        [](const std::string& now) { return now == "old\r\nnew\r\n"; });
}

TEST(AppendUserWord, AFullDiskKeepsTheOldLinesWhole) {
    testsupport::SmallFileSystem disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const std::string path = disk.path() + "user.dic";
    // 4092 bytes, four short of 4096. The new line needs six, so with blocks of 4 KiB part of it
    // could still fit in the last block after the disk is full.
    spelltest::write(path, std::string(4090, 'a') + "\r\n");
    ASSERT_TRUE(disk.fillLeaving(0));
    EXPECT_FALSE(appendUserWord(path, "word"));
    // A failed append must not leave the start of the new word behind, as it would be read as a
    // word of its own.
    EXPECT_EQ(spelltest::read(path), std::string(4090, 'a') + "\r\n");
}

// The folders common to both paths are dropped, and each folder left in the program's path becomes
// one "..". From /site/pages/ to /site/images/b.dic only "pages" is left, which gives
// "../images/b.dic". With nothing in common, /work/main/build/bin/ needs four.
TEST(SpellRelativePath, ClimbsOutOfTheProgramFolderWithDotDot) {
    const struct {
        const char* folder;
        const char* chosen;
        const char* expected;
    } rows[] = {
        {"/prog/", "/prog/english.dic", "english.dic"},
        {"/prog/", "/prog/dicts/english.dic", "dicts/english.dic"},
        {"/site/pages/", "/site/images/b.dic", "../images/b.dic"},
        {"/site/pages/", "/site/b.dic", "../b.dic"},
        {"/site/pages/", "/site/pages2/x.dic", "../pages2/x.dic"},
        // A folder name that only begins like the other is not common.
        {"/a/bc/", "/a/b/x.dic", "../b/x.dic"},
        {"/a/b/", "/a/bc/x.dic", "../bc/x.dic"},
        {"/Prog/", "/prog/x.dic", "../prog/x.dic"},  // case counts
        {"/work/main/build/bin/", "/usr/share/hunspell/en_US.dic", "../../../../usr/share/hunspell/en_US.dic"},
        {"/prog/", "/x.dic", "../x.dic"},
        {"/prog/", "", ""},
        {"/prog/", "dicts/x.dic", "dicts/x.dic"},  // not absolute: unchanged
        {"", "/x/y.dic", "/x/y.dic"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(spellRelativePath(r.folder, r.chosen), r.expected) << r.folder << " " << r.chosen;
    // The way back from a stored name to a path: a relative name is put after the folder with its
    // ".." left in, and an absolute one is taken as it is.
    EXPECT_EQ(dictionaryFilePath("/prog/", "../x.dic"), "/prog/../x.dic");
    EXPECT_EQ(dictionaryFilePath("/prog/", "/abs/x.dic"), "/abs/x.dic");
}

TEST(DictionaryNameFor, KeepsTheFullPathWhenDotDotWouldClimbElsewhere) {
    Folder dir;
    std::filesystem::create_directories(dir.file("real/a/b"));
    std::filesystem::create_directories(dir.file("other"));
    spelltest::write(dir.file("other/x.dic"), "x\n");
    // By its text, link/ lies beside other/, so "../other/x.dic" looks right. The system follows
    // the link first and would look for real/a/other/x.dic, which does not exist.
    std::filesystem::create_directory_symlink(dir.file("real/a/b"), dir.file("link"));

    // Straight folders: relative, existing file or not.
    const std::string plain = dir.file("real/");
    EXPECT_EQ(dictionaryNameFor(plain, dir.file("other/x.dic")), "../other/x.dic");
    EXPECT_EQ(dictionaryNameFor(plain, dir.file("other/new.dic")), "../other/new.dic");
    EXPECT_EQ(dictionaryNameFor(plain, dir.file("real/in.dic")), "in.dic");

    // Through the link, ".." leaves real/a/b, not the link's folder.
    const std::string linked = dir.file("link/");
    EXPECT_EQ(dictionaryNameFor(linked, dir.file("other/x.dic")), dir.file("other/x.dic"));
    // The file need not exist for the full path to be kept.
    EXPECT_EQ(dictionaryNameFor(linked, dir.file("other/new.dic")), dir.file("other/new.dic"));
    // A name without ".." never leaves the folder, so it stays relative even through the link.
    EXPECT_EQ(dictionaryNameFor(linked, dir.file("link/in.dic")), "in.dic");
}

}  // namespace spell
