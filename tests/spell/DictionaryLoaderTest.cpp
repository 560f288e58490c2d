// SPDX-License-Identifier: GPL-3.0-or-later
// The background load: one line a step, the dictionary file then "user.dic", and what fails on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "spell/DictionaryLoader.h"
#include "spell/SpellTestFiles.h"
#include "spell/SpellTestLoader.h"

namespace spell {

using spelltest::Folder;
using spelltest::runToEnd;

TEST(DictionaryLoader, OneLineAStepThroughTheListThenTheUserList) {
    Folder dir;
    spelltest::write(dir.file("en.dic"), "3\nWalk/DGS\nzebra\n");
    spelltest::write(dir.file("user.dic"), "mine\r\nwalk\r\n");
    DictionaryStore store;
    DictionaryLoader loader(store);
    ASSERT_TRUE(loader.start(dir.file("en.dic"), dir.file("user.dic")));
    EXPECT_TRUE(loader.loading());
    EXPECT_TRUE(loader.backgroundFileOpen());

    // These two steps take the count line and "Walk/DGS"; "zebra" must still be absent, or a step
    // would be reading more than its line.
    loader.step();
    loader.step();
    EXPECT_TRUE(store.containsWord("walk"));
    EXPECT_FALSE(store.containsWord("zebra"));
    EXPECT_FALSE(loader.userListOpened());
    loader.step();  // the last line: the user's list opens
    EXPECT_TRUE(store.containsWord("zebra"));
    EXPECT_TRUE(loader.userListOpened());
    EXPECT_TRUE(loader.loading());

    // The two lines of user.dic are left, and the step that takes the second also ends the load.
    EXPECT_EQ(runToEnd(loader), 2u);
    EXPECT_FALSE(loader.loading());
    EXPECT_TRUE(loader.loaded());
    EXPECT_FALSE(loader.backgroundFileOpen());
    EXPECT_TRUE(store.containsWord("mine"));
    EXPECT_EQ(store.size(), 3u);  // walk once
    loader.step();                // after the end a step does nothing
    EXPECT_EQ(store.size(), 3u);
}

TEST(DictionaryLoader, MissingFilesAreCreatedEmptyAndTheLoadEndsAtOnce) {
    Folder dir;
    DictionaryStore store;
    DictionaryLoader loader(store);
    ASSERT_TRUE(loader.start(dir.file("gone.dic"), dir.file("user.dic")));
    // An empty file still takes a step, so two empty files take two.
    EXPECT_EQ(runToEnd(loader), 2u);
    EXPECT_TRUE(loader.loaded());
    EXPECT_TRUE(loader.userListOpened());
    EXPECT_EQ(spelltest::read(dir.file("gone.dic")), "");
    EXPECT_TRUE(spelltest::exists(dir.file("user.dic")));
    EXPECT_EQ(store.size(), 0u);
}

TEST(DictionaryLoader, FailedOpens) {
    Folder dir;
    {
        // The dictionary cannot be opened: nothing runs, nothing is loaded.
        DictionaryStore store;
        DictionaryLoader loader(store);
        // The folder "no" does not exist, so the file cannot be created there, unlike the missing
        // file of the test above.
        EXPECT_FALSE(loader.start(dir.file("no/such.dic"), dir.file("user.dic")));
        EXPECT_FALSE(loader.loading());
        EXPECT_FALSE(loader.loaded());
        EXPECT_FALSE(loader.backgroundFileOpen());
        // A failed start must not leave an empty user list behind, though its folder is writable.
        EXPECT_FALSE(spelltest::exists(dir.file("user.dic")));
    }
    {
        // "user.dic" cannot be opened: loaded without it.
        std::filesystem::create_directory(dir.file("user.dic"));
        spelltest::write(dir.file("en.dic"), "word\n");
        DictionaryStore store;
        DictionaryLoader loader(store);
        ASSERT_TRUE(loader.start(dir.file("en.dic"), dir.file("user.dic")));
        // The only line is also the last, and with no user list to read the load ends within the
        // same step.
        EXPECT_EQ(runToEnd(loader), 1u);
        EXPECT_TRUE(loader.loaded());
        EXPECT_FALSE(loader.userListOpened());
        EXPECT_TRUE(store.containsWord("word"));
    }
}

TEST(DictionaryLoader, HostileListsEndWithoutHangingOrLosingTheUserList) {
    Folder dir;
    // A fixed seed gives the same megabyte of bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string binary(1 << 20, '\0');
    for (char& c : binary) c = static_cast<char>(random() & 0xFF);
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"binary", binary},
        {"one_huge_line", std::string(4 << 20, 'q')},
        {"nul_bytes_only", std::string(100000, '\0')},
        {"cr_only_ends", "alpha\rbeta\rgamma"},
    };
    spelltest::write(dir.file("user.dic"), "mine\r\n");
    for (const auto& r : rows) {
        const std::string path = dir.file(std::string(r.name) + ".dic");
        spelltest::write(path, r.bytes);
        DictionaryStore store;
        DictionaryLoader loader(store);
        ASSERT_TRUE(loader.start(path, dir.file("user.dic"))) << r.name;
        // At most 64 KiB per step: a bounded number of steps for any content.
        const std::size_t steps = runToEnd(loader);
        EXPECT_TRUE(loader.loaded()) << r.name;
        // At worst a step takes one byte, with two steps to spare: the 16 bytes of "cr_only_ends"
        // allow 18 steps.
        EXPECT_LE(steps, r.bytes.size() + 2) << r.name;
        EXPECT_TRUE(store.containsWord("mine")) << r.name;
    }
    // One user list serves all four loads, which must only read it.
    EXPECT_EQ(spelltest::read(dir.file("user.dic")), "mine\r\n");
}

TEST(DictionaryLoader, RealEnglishLists) {
    const struct {
        const char* path;
        const char* known[4];
    } rows[] = {
        {"/usr/share/hunspell/en_US.dic", {"receive", "walk", "abandon", "zebra"}},
        {"/usr/share/dict/american-english", {"receive", "zebra", "aardvark's", "walk"}},
    };
    for (const auto& r : rows) {
        // GTEST_SKIP returns from the whole test, so the rows after a missing list are not tried.
        if (!spelltest::exists(r.path)) GTEST_SKIP() << r.path << " is not installed";
        Folder dir;
        DictionaryStore store;
        DictionaryLoader loader(store);
        ASSERT_TRUE(loader.start(r.path, dir.file("user.dic")));
        runToEnd(loader);
        EXPECT_TRUE(loader.loaded());
        // A floor, not an exact count, as the size of the installed list differs between systems.
        EXPECT_GT(store.size(), 40000u) << r.path;
        for (const char* w : r.known) EXPECT_TRUE(store.containsWord(w)) << r.path << ": " << w;
        // A misspelling must be refused, or the lookups above would prove little.
        EXPECT_FALSE(store.containsWord("recieve")) << r.path;
        // The slash that starts the flags must not end up in the key.
        EXPECT_FALSE(store.containsWord("receive/")) << r.path;
    }
}

}  // namespace spell
