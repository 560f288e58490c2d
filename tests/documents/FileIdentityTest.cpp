// SPDX-License-Identifier: GPL-3.0-or-later
// What a file was and whether its bytes changed since, on real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "documents/FileIdentity.h"
#include "support/TestSupport.h"

namespace documents {

using testsupport::TempFolder;
using testsupport::writeBytes;

namespace {

using documents::FileIdentity;

// The file's modification time moved by a second, its bytes untouched.
void touchLater(const std::string& path) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(FileIdentityTest, TheStatTellsTheFileAndItsBytesTellAChange) {
    TempFolder folder;
    const std::string path = folder.path() + "page.htm";
    const std::string bytes = "<P>first";
    const struct {
        const char* what;
        void (*act)(const std::string& path);
        bool changed;
    } rows[] = {
        {"nothing done", [](const std::string&) {}, false},
        {"touched", [](const std::string& p) { touchLater(p); }, false},
        {"written again with the same bytes", [](const std::string& p) { writeBytes(p, "<P>first"); }, false},
        {"replaced by another file with the same bytes",
         [](const std::string& p) {
             writeBytes(p + ".new", "<P>first");
             ASSERT_EQ(std::rename((p + ".new").c_str(), p.c_str()), 0);
         },
         false},
        {"rewritten at the same size", [](const std::string& p) { writeBytes(p, "<P>FIRST"); }, true},
        {"rewritten longer", [](const std::string& p) { writeBytes(p, "<P>first and more"); }, true},
        {"replaced by another file",
         [](const std::string& p) {
             writeBytes(p + ".new", "<P>other");
             ASSERT_EQ(std::rename((p + ".new").c_str(), p.c_str()), 0);
         },
         true},
        {"deleted", [](const std::string& p) { ASSERT_EQ(std::remove(p.c_str()), 0); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        writeBytes(path, bytes);
        const FileIdentity then = documents::identityWith(documents::statFile(path), bytes);
        ASSERT_TRUE(then.exists);
        EXPECT_EQ(then.size, bytes.size());
        ASSERT_TRUE(then.digest.has_value());
        row.act(path);
        const FileIdentity now = documents::statFile(path);
        EXPECT_EQ(documents::contentChanged(then, now, path), row.changed);
    }
}

TEST(FileIdentityTest, WithoutADigestAnyNewStatIsAChange) {
    TempFolder folder;
    const std::string path = folder.path() + "big.txt";
    writeBytes(path, "bytes");
    FileIdentity then = documents::statFile(path);  // as for a file of digestLimit or more
    EXPECT_FALSE(then.digest.has_value());
    EXPECT_FALSE(documents::contentChanged(then, documents::statFile(path), path));
    touchLater(path);
    EXPECT_TRUE(documents::contentChanged(then, documents::statFile(path), path));

    // A digest is made only below the limit; one made of two halves is the digest of the whole.
    EXPECT_FALSE(documents::identityWith(documents::statFile(path), std::string(documents::digestLimit, 'x')).digest);
    EXPECT_EQ(documents::digestOf("<P>fi", "rst"), documents::digestOf("<P>first"));
    EXPECT_NE(documents::digestOf("<P>first"), documents::digestOf("<P>firsT"));

    // A missing file is no plain file; nor is a folder.
    EXPECT_FALSE(documents::statFile(folder.path() + "none").exists);
    EXPECT_FALSE(documents::statFile(folder.path()).exists);
}

}  // namespace

}  // namespace documents
