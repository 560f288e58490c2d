// SPDX-License-Identifier: GPL-3.0-or-later
// Tests for byte-exact reading and the safe file writer.
#include "common/SafeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "common/IniFile.h"
#include "common/OwnLinks.h"
#include "common/PathletIni.h"
#include "common/SafeFileParts.h"
#include "support/ChildProcesses.h"
#include "support/CutOffSave.h"
#include "support/FileAttributes.h"
#include "support/PermissionCases.h"
#include "support/TestSupport.h"

namespace common {

namespace fs = std::filesystem;

namespace {

// Bytes 0 to 255 once each, NUL, CR and LF among them, so a reader or writer that treats text
// specially shows up. The counter is an int because an 8-bit one would wrap before it reached 256.
std::string allByteValues() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    return bytes;
}

// Each test writes in a folder of its own, with a cache folder of its own for
// the copies that in-place saves keep. Both can be handed to the unprivileged
// account that permission cases run as.
class SafeFileTest : public ::testing::Test {
protected:
    // The writer finds its copy folder through XDG_CACHE_HOME, so the variable must be set before
    // the first save. The cache folder is handed over because the unprivileged account has to be
    // able to make orvel in it.
    void SetUp() override {
        // Reachable by the unprivileged child processes some tests start.
        ::chmod(dir_.c_str(), 0755);
        ::chmod(cache_.c_str(), 0755);
        testsupport::handOver(cache_);
        ::setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
    }

    // The variable and the switch for unnamed temporary files belong to the whole process, so a
    // test that changed them would otherwise pass its setting on to the next one.
    void TearDown() override {
        ::unsetenv("XDG_CACHE_HOME");
        safefile::detail::allowUnnamedTemporaries(true);
    }

    // The folder in-place saves keep their copies in.
    std::string copies() const { return cache_ + "/orvel"; }
    // Names in the copy folder; none when it does not exist.
    std::set<std::string> keptCopies() const {
        return fs::exists(copies()) ? namesIn(copies()) : std::set<std::string>{};
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Cuts and refills an existing file, so its inode, mode and other hard links stay; tests rely
    // on that to reset a file between rows. The assertion ends writeRaw alone: the calling test
    // goes on.
    static void writeRaw(const std::string& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << p;
    }

    static std::string readRaw(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::string bytes;
        // The last read comes back short and sets the fail bit, so gcount decides whether there
        // are still bytes to take. A file of 70000 bytes gives 65536, then 4464 from the failed
        // read, then 0, which ends the loop.
        char buf[65536];
        while (in.read(buf, sizeof buf) || in.gcount() > 0) bytes.append(buf, static_cast<std::size_t>(in.gcount()));
        return bytes;
    }

    static bool write(const std::string& p, const std::string& bytes) {
        return safefile::writeFileSafely(p, bytes.data(), bytes.size());
    }

    // Names in a folder, to catch temporary files left behind.
    static std::set<std::string> namesIn(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

    // Follows symlinks, so for a link it describes the target. A failed stat fails the test but
    // still returns a struct of zeros and lets the test go on.
    static struct stat statOf(const std::string& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st;
    }

    // dir_ and cache_ are built from these two folders. Members are set up in the order they are
    // declared, so the folders have to stand above the strings.
    testsupport::TempFolder folder_;
    testsupport::TempFolder cacheFolder_;
    // The two folders' paths without the closing "/".
    const std::string dir_ = folder_.path().substr(0, folder_.path().size() - 1);
    const std::string cache_ = cacheFolder_.path().substr(0, cacheFolder_.path().size() - 1);
};

// ---- regularFileSize ----

TEST_F(SafeFileTest, RegularFileSizeOnlyForRegularFiles) {
    writeRaw(path("three"), "abc");
    writeRaw(path("empty"), "");
    fs::create_directory(path("folder"));
    fs::create_symlink("three", path("link"));
    fs::create_symlink("nowhere", path("dangling"));

    const struct {
        const char* name;
        std::string path;
        // Empty means there is no regular file at that name, while 0 is a real answer for an empty
        // file. Callers must test the optional and not the number.
        std::optional<std::uint64_t> size;
    } rows[] = {
        {"file", path("three"), 3},
        {"empty file", path("empty"), 0},
        {"symlink to file", path("link"), 3},
        {"folder", path("folder"), std::nullopt},
        {"missing", path("missing"), std::nullopt},
        {"dangling symlink", path("dangling"), std::nullopt},
        {"device", "/dev/null", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(safefile::regularFileSize(row.path), row.size);
    }
}

// ---- readWholeFile / readFileInChunks ----

TEST_F(SafeFileTest, ReadWholeFileIsByteExact) {
    // The length is given because the constructor would otherwise stop at the first NUL and lose
    // the last three bytes: seven bytes up to the last line end, two NULs and the d make 10.
    const std::string crlfAndNul = std::string("a\r\nb\rc\n\0\0d", 10);
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"all byte values", allByteValues()},
        {"line ends and NUL bytes", crlfAndNul},
        {"empty", ""},
        {"larger than one read", std::string(3 * 1024 * 1024 + 17, '\xA5')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeRaw(path("f"), row.bytes);
        // Old contents show whether the reader replaces the string or appends to it; for the empty
        // file they would be left standing if it returned early.
        std::string out = "stale";
        ASSERT_TRUE(safefile::readWholeFile(path("f"), out));
        EXPECT_EQ(out, row.bytes);
    }
}

TEST_F(SafeFileTest, ReadWholeFileRefusesWhatIsNotARegularFile) {
    fs::create_directory(path("folder"));
    // Opening a fifo for reading normally waits for a writer, and none comes here, so a plain open
    // would hang the test. The reader has to find out what the name is without that wait.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    fs::create_symlink("nowhere", path("dangling"));

    const struct {
        const char* name;
        std::string path;
    } rows[] = {
        {"folder", path("folder")},
        {"missing", path("missing")},
        {"dangling symlink", path("dangling")},
        {"device", "/dev/null"},
        {"fifo without writer (must not block)", path("fifo")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out = "stale";
        EXPECT_FALSE(safefile::readWholeFile(row.path, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(SafeFileTest, ReadInChunksHandsOverSizeThenAllBytesInOrder) {
    const std::string bytes = allByteValues();
    writeRaw(path("f"), bytes);
    // 256 bytes in chunks of 7 make 36 full ones and a last one of 4; a chunk size of 1000 makes a
    // single chunk of 256. The sink below copies each chunk as it comes, since it is handed just a
    // pointer and a length.
    for (std::size_t chunkSize : {std::size_t{1}, std::size_t{7}, std::size_t{256}, std::size_t{1000}}) {
        SCOPED_TRACE("chunk size " + std::to_string(chunkSize));
        std::vector<std::string> chunks;
        std::optional<std::uint64_t> size;
        const bool ok = safefile::readFileInChunks(
            path("f"),
            [&](std::uint64_t s) {
                EXPECT_TRUE(chunks.empty()) << "size must come before the first chunk";
                size = s;
            },
            [&](const char* data, std::size_t n) { chunks.emplace_back(data, n); }, chunkSize);
        ASSERT_TRUE(ok);
        EXPECT_EQ(size, std::uint64_t{256});
        std::string joined;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_LE(chunks[i].size(), chunkSize);
            EXPECT_FALSE(chunks[i].empty());
            if (i + 1 < chunks.size()) {
                EXPECT_EQ(chunks[i].size(), chunkSize) << "only the last chunk may be short";
            }
            joined += chunks[i];
        }
        EXPECT_EQ(joined, bytes);
    }
}

TEST_F(SafeFileTest, ReadInChunksOfEmptyFileAndOfFolder) {
    writeRaw(path("empty"), "");
    fs::create_directory(path("folder"));

    std::optional<std::uint64_t> size;
    int chunks = 0;
    const auto onSize = [&](std::uint64_t s) { size = s; };
    const auto sink = [&](const char*, std::size_t) { ++chunks; };

    EXPECT_TRUE(safefile::readFileInChunks(path("empty"), onSize, sink, 16));
    EXPECT_EQ(size, std::uint64_t{0});
    EXPECT_EQ(chunks, 0);

    // Cleared so that the next check sees whether the size callback ran for the folder, and not
    // the 0 left from the empty file. An empty file does report its size and then hands over no
    // chunk.
    size.reset();
    EXPECT_FALSE(safefile::readFileInChunks(path("folder"), onSize, sink, 16));
    EXPECT_FALSE(size.has_value()) << "no size for what cannot be read";
    EXPECT_FALSE(safefile::readFileInChunks(path("missing"), onSize, sink, 16));
    EXPECT_EQ(chunks, 0);
}

// ---- writeFileSafely: contents ----

TEST_F(SafeFileTest, WriteRoundTripsExactBytes) {
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"all byte values", allByteValues()},
        {"NUL bytes only", std::string(64, '\0')},
        {"zero length", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Once as a new file, once over an existing longer one.
        for (const char* name : {"new", "over"}) {
            // Longer than each row's bytes: 64 bytes written over 1000 without a cut would leave
            // 936 of the old ones behind.
            if (std::string(name) == "over") writeRaw(path(name), std::string(1000, 'x'));
            ASSERT_TRUE(write(path(name), row.bytes));
            EXPECT_EQ(readRaw(path(name)), row.bytes);
            std::string out;
            ASSERT_TRUE(safefile::readWholeFile(path(name), out));
            EXPECT_EQ(out, row.bytes);
        }
        fs::remove(path("new"));
        fs::remove(path("over"));
    }
    EXPECT_TRUE(namesIn(dir_).empty()) << "no temporary file may stay behind";
}

TEST_F(SafeFileTest, WriteReplacesTheFileAtomically) {
    writeRaw(path("f"), "old");
    const ino_t before = statOf(path("f")).st_ino;
    ASSERT_TRUE(write(path("f"), "new"));
    EXPECT_NE(statOf(path("f")).st_ino, before) << "a new file is renamed over the old one";
    EXPECT_EQ(readRaw(path("f")), "new");
    EXPECT_EQ(namesIn(dir_), std::set<std::string>{"f"});
}

TEST_F(SafeFileTest, WriteHandlesNamesTooLongForAPlainTemporaryName) {
    // A named temporary file, as the test of leftovers shows, is called by a dot, the file's name,
    // ".orvel-" and six characters. For a name of 255 bytes that makes 1 + 255 + 7 + 6 = 269, over
    // the limit, so the writer must manage without that form and still replace the file.
    const std::string name(NAME_MAX, 'n');
    writeRaw(path(name), "old");
    const ino_t before = statOf(path(name)).st_ino;
    ASSERT_TRUE(write(path(name), "new"));
    EXPECT_EQ(readRaw(path(name)), "new");
    EXPECT_NE(statOf(path(name)).st_ino, before);
    EXPECT_EQ(namesIn(dir_), std::set<std::string>{name});
}

TEST_F(SafeFileTest, WriteRelativePathInCurrentFolder) {
    const auto cwd = fs::current_path();
    fs::current_path(dir_);
    const bool ok = write("plain", "bytes");
    // Put back before the assertion: ASSERT_TRUE returns from the test when it fails, and the
    // tests after it would then run in this test's folder.
    fs::current_path(cwd);
    ASSERT_TRUE(ok);
    EXPECT_EQ(readRaw(path("plain")), "bytes");
}

// ---- writeFileSafely: permissions and owner ----

TEST_F(SafeFileTest, OverwriteKeepsPermissions) {
    // The last two carry the set-user-ID and set-group-ID bits, which Linux can clear when a file
    // changes owner or is written, so the mode has to be set after those steps. The trace prints
    // the mode in decimal: 0640 shows as 416.
    for (mode_t mode : {mode_t{0640}, mode_t{0600}, mode_t{0755}, mode_t{0444}, mode_t{04755}, mode_t{02750}}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        writeRaw(path("f"), "old");
        ASSERT_EQ(::chmod(path("f").c_str(), mode), 0);
        ASSERT_TRUE(write(path("f"), "new"));
        EXPECT_EQ(statOf(path("f")).st_mode & 07777, mode);
        EXPECT_EQ(readRaw(path("f")), "new");
        fs::remove(path("f"));
    }
}

TEST_F(SafeFileTest, NewFileGetsDefaultPermissionsFromUmask) {
    const struct {
        mode_t mask;
        mode_t expected;
    } rows[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}};
    for (const auto& row : rows) {
        SCOPED_TRACE("umask " + std::to_string(row.mask));
        // The mask applies to the whole process, so it is put back before the assertion can leave
        // the test. A new file gets 0666 without the bits of the mask: 0666 & ~027 = 0640.
        const mode_t saved = ::umask(row.mask);
        const bool ok = write(path("new"), "x");
        ::umask(saved);
        ASSERT_TRUE(ok);
        EXPECT_EQ(statOf(path("new")).st_mode & 07777, row.expected);
        fs::remove(path("new"));
    }
}

TEST_F(SafeFileTest, OverwriteKeepsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a file to another owner to set the test up";
    writeRaw(path("f"), "old");
    const testsupport::Account& other = testsupport::unprivilegedAccount();
    // Root saves a file that belongs to someone else. A new file made by root would be root's, so
    // a replacing save has to hand it over to the old owner and group.
    ASSERT_EQ(::chown(path("f").c_str(), other.uid, other.gid), 0);
    const ino_t inode = statOf(path("f")).st_ino;
    ASSERT_TRUE(write(path("f"), "new"));
    const struct stat st = statOf(path("f"));
    EXPECT_EQ(st.st_uid, other.uid);
    EXPECT_EQ(st.st_gid, other.gid);
    EXPECT_NE(st.st_ino, inode) << "root may give a new file away: it is replaced";
}

// ---- writeFileSafely: links ----

TEST_F(SafeFileTest, SymlinkTargetIsReplacedAndLinkKept) {
    fs::create_directory(path("real"));
    const struct {
        const char* name;
        // The text stored in the link, which must come back unchanged. A relative one counts from
        // the folder the link is in, so both rows lead to the same file.
        std::string linkText;
    } rows[] = {
        {"relative link", "real/target"},
        {"absolute link", path("real/target")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeRaw(path("real/target"), "old");
        fs::create_symlink(row.linkText, path("link"));
        ASSERT_TRUE(write(path("link"), "new"));
        EXPECT_TRUE(fs::is_symlink(path("link")));
        EXPECT_EQ(fs::read_symlink(path("link")).string(), row.linkText);
        EXPECT_EQ(readRaw(path("real/target")), "new");
        EXPECT_EQ(namesIn(path("real")), std::set<std::string>{"target"});
        EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"link", "real"}));
        fs::remove(path("link"));
    }
}

TEST_F(SafeFileTest, ChainOfSymlinksIsFollowedToTheEnd) {
    fs::create_directory(path("a"));
    writeRaw(path("a/target"), "old");
    fs::create_symlink("target", path("a/inner"));  // relative to its own folder
    // Two steps with two bases: outer leads to a/inner from the test folder, and target is then
    // looked up in a/. Resolved from the test folder, the second step would make a new file there
    // and leave a/target old.
    fs::create_symlink("a/inner", path("outer"));
    ASSERT_TRUE(write(path("outer"), "new"));
    EXPECT_EQ(readRaw(path("a/target")), "new");
    EXPECT_TRUE(fs::is_symlink(path("outer")));
    EXPECT_TRUE(fs::is_symlink(path("a/inner")));
}

TEST_F(SafeFileTest, DanglingSymlinkGetsItsTargetCreated) {
    fs::create_symlink("made", path("link"));
    ASSERT_TRUE(write(path("link"), "bytes"));
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_EQ(readRaw(path("made")), "bytes");
}

TEST_F(SafeFileTest, SymlinkLoopFails) {
    fs::create_symlink("b", path("a"));
    fs::create_symlink("a", path("b"));
    // a leads to b and b back to a, so following has to give up at some point or it would never
    // end. The links themselves stay as they were.
    EXPECT_FALSE(write(path("a"), "bytes"));
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"a", "b"}));
}

TEST_F(SafeFileTest, HardLinkedFileIsWrittenInPlace) {
    // Longer and shorter than before, so both the growth and the cut at the new size count.
    for (const std::string& bytes : {std::string("much longer than the old bytes"), std::string("s")}) {
        SCOPED_TRACE(bytes);
        writeRaw(path("one"), "old bytes");
        // A rename would give one a new inode and leave two with the old bytes, parting the user's
        // two names, so the save has to write into the shared file.
        fs::create_hard_link(path("one"), path("two"));
        const ino_t inode = statOf(path("one")).st_ino;
        // Without the cut at the new size, writing "s" over "old bytes" would leave "sld bytes"
        // under both names.
        ASSERT_TRUE(write(path("one"), bytes));
        EXPECT_EQ(readRaw(path("one")), bytes);
        EXPECT_EQ(readRaw(path("two")), bytes);
        EXPECT_EQ(statOf(path("one")).st_ino, inode);
        EXPECT_EQ(statOf(path("one")).st_nlink, 2u);
        EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"one", "two"}));
        fs::remove(path("one"));
        fs::remove(path("two"));
    }
}

// The program's own names of a file (a recovery record's link to the text as
// it was, in a folder registered for them) are not the user's: a file whose
// only other name is one of those is replaced, and the program's name keeps
// the old bytes. Only a regular file in a registered folder, reached without
// a link, counts as such a name.
TEST_F(SafeFileTest, TheProgramsOwnNamesOfAFileAreNotTheUsers) {
    struct Case {
        const char* what;
        std::function<void()> extraNames;  // besides "kept/base", a link to "page"
        std::string registered;            // the folder registered as the program's own
        // True when the save may go through a rename. In the first case the page has 2 links and
        // one is the program's, which leaves a single name of the user's, so it is replaced. With
        // second there are 3 links, two of them the user's, and the file is written in place.
        bool replaced;
    };
    const std::vector<Case> cases{
        {"only the program's name", [] {}, "kept", true},
        {"the program's name and a second one of the user's",
         [&] { fs::create_hard_link(path("page"), path("second")); }, "kept", false},
        {"a symbolic link in the program's folder to a page of two names",
         [&] {
             // A symlink here leads to the inode of the page, so looking through it would take it
             // for a hard link and explain away second. The page has two names, and both are the
             // user's.
             fs::remove(path("kept/base"));
             fs::create_hard_link(path("page"), path("second"));
             fs::create_symlink(path("page"), path("kept/base"));
         },
         "kept", false},
        {"a name in a folder not registered", [] {}, "elsewhere", false},
        {"the registered folder is a link to the one with the name",
         [&] { fs::create_directory_symlink(path("kept"), path("kept-link")); }, "kept-link", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a name that does not exist is no error, so the list can cover what the
        // different cases leave. kept-link goes as a link, not as the folder it leads to.
        for (const char* name : {"page", "second", "kept-link"}) fs::remove(path(name));
        fs::remove_all(path("kept"));
        fs::create_directory(path("kept"));
        ::chmod(path("kept").c_str(), 0700);
        writeRaw(path("page"), "old bytes");
        fs::create_hard_link(path("page"), path("kept/base"));
        c.extraNames();
        const ino_t inode = statOf(path("page")).st_ino;
        // The registration lasts until it is removed, so it is undone before the first assertion
        // that could leave the test; otherwise it would reach into later tests.
        safefile::addOwnLinkFolder(path(c.registered));
        const bool written = write(path("page"), "new bytes, longer");
        safefile::removeOwnLinkFolder(path(c.registered));
        ASSERT_TRUE(written);
        EXPECT_EQ(readRaw(path("page")), "new bytes, longer");
        EXPECT_EQ(statOf(path("page")).st_ino != inode, c.replaced);
        if (c.replaced) {
            EXPECT_EQ(readRaw(path("kept/base")), "old bytes") << "the program's name keeps the old bytes";
            EXPECT_EQ(statOf(path("page")).st_nlink, 1u);
        } else if (fs::exists(path("second"))) {
            EXPECT_EQ(readRaw(path("second")), "new bytes, longer") << "the user's names stay one file";
        }
    }
}

// ---- writeFileSafely: access control lists and extended attributes ----

// A save that replaces the file gives the new one the old one's access control
// list and attributes, so it lets in exactly whom the old one did; what cannot
// be given to a new file makes the save write in place, which keeps them all.
TEST_F(SafeFileTest, ASaveLetsInExactlyWhomTheOldFileDid) {
    std::unique_ptr<testsupport::SmallFileSystem> tmpfs;
    std::string why;
    const std::string base = testsupport::folderTakingAttributes(dir_ + "/", tmpfs, why);
    if (base.empty()) GTEST_SKIP() << why;
    const bool root = testsupport::runningAsRoot();
    // The entry names an account other than the one saving.
    const std::string other = root ? "nobody" : "0";
    const struct {
        const char* name;
        bool needsRoot;
        bool unprivileged;                              // saved by the unprivileged account
        std::string folderAcl, fileAcl;                 // setfacl arguments, "" for none
        std::map<std::string, std::string> attributes;  // set as root
        // The expected way of saving. An ordinary user cannot set a security attribute on a new
        // file, so in that row a replaced file would lose it; writing into the old inode keeps it
        // without having to set it.
        bool inPlace;
    } rows[] = {
        // Group r--, mask rw-: the mode shows rw- for the group, which a plain
        // copy of the mode would give the owning group.
        {"an entry for another user and a user attribute",
         false,
         true,
         "",
         "u:" + other + ":rw,g::r,m::rw",
         {{"user.orvel.note", "kept"}},
         false},
        {"root's save keeps trusted and security attributes too",
         true,
         false,
         "",
         "u:nobody:rw,g::r,m::rw",
         {{"user.orvel.note", "kept"}, {"trusted.orvel", "t"}, {"security.orvel", "s"}},
         false},
        {"an attribute only a privileged user may set: written in place",
         true,
         true,
         "",
         "u:0:rw,g::r,m::rw",
         {{"user.orvel.note", "kept"}, {"security.orvel", "s"}},
         true},
        {"no list of its own in a folder that hands one down", false, true, "d:u:" + other + ":rw", "", {}, false},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && !root) {
            std::cout << "[   NOTE   ] needs root to set the attributes up: " << row.name << "\n";
            continue;
        }
        const std::string folder = base + "acl" + std::to_string(n++);
        const std::string file = folder + "/page.htm";
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        if (row.unprivileged) testsupport::handOver(folder);
        // Set before the page is made. A default list on a folder is passed on to files made in
        // it, a writer's temporary file included, yet in the last row the saved file must end up
        // without a list.
        if (!row.folderAcl.empty()) testsupport::shellOutput("setfacl -m '" + row.folderAcl + "' '" + folder + "'");
        writeRaw(file, "old page");
        if (row.unprivileged) testsupport::handOver(file);
        // The mode comes before the list: with a list in place, chmod would change its mask
        // instead of the rights of the owning group.
        ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
        // A file made in that folder got the folder's list; this one has none.
        testsupport::shellOutput("setfacl -b '" + file + "'");
        if (!row.fileAcl.empty()) testsupport::shellOutput("setfacl -m '" + row.fileAcl + "' '" + file + "'");
        for (const auto& [name, value] : row.attributes)
            ASSERT_EQ(::setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << name;
        const struct stat before = statOf(file);
        const std::string aclBefore = testsupport::aclOf(file);
        const auto attributesBefore = testsupport::extendedAttributesOf(file);
        // Makes sure the set-up took hold. If setfacl had done nothing, the lists before and after
        // would match without anything having been tried.
        ASSERT_EQ(attributesBefore.count("system.posix_acl_access"), row.fileAcl.empty() ? 0u : 1u);

        const auto save = [&] { EXPECT_TRUE(write(file, "new page")); };
        if (row.unprivileged) {
            testsupport::runUnprivileged(save);
        } else {
            save();
        }

        EXPECT_EQ(readRaw(file), "new page");
        const struct stat after = statOf(file);
        if (row.inPlace) {
            EXPECT_EQ(after.st_ino, before.st_ino);
        } else {
            EXPECT_NE(after.st_ino, before.st_ino) << "replaced through a temporary file";
        }
        // With a list, the group bits of the mode show the mask and not the owning group's entry,
        // so the mode alone proves little and the list is compared as well.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(testsupport::aclOf(file), aclBefore);
        EXPECT_EQ(testsupport::extendedAttributesOf(file), attributesBefore);
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"page.htm"});
    }
}

// ---- writeFileSafely: who may write ----

// The user the permission cases run as: the unprivileged account when the
// test runs as root (root's override would allow everything), otherwise the
// current user. Files of "another user" belong to root and can only be set up
// when the test runs as root.
uid_t permissionUser() { return testsupport::runningAsRoot() ? testsupport::unprivilegedAccount().uid : ::getuid(); }
// Goes with permissionUser: the group of the same account, given to the file in the OtherMyGroup
// row so that its group bits are the ones that apply.
gid_t permissionGroup() { return testsupport::runningAsRoot() ? testsupport::unprivilegedAccount().gid : ::getgid(); }

TEST_F(SafeFileTest, SavingIsRefusedExactlyWhereOpeningForWritingIs) {
    enum class Owner { None, Me, Other, OtherMyGroup };
    const struct {
        const char* name;
        Owner owner;
        mode_t mode;
        bool folderWritable;
        // A rename needs no right to the old file itself, so the writer has to check that right on
        // its own: my read-only file is refused although its folder would allow the rename.
        bool saved;
        // A replace needs a folder the user may write, and it makes a new file that belongs to the
        // saver, which an ordinary user cannot give back to the old owner. Where either stands in
        // the way, a save that is allowed goes into the old inode.
        bool inPlace;
    } rows[] = {
        {"my file", Owner::Me, 0644, true, true, false},
        {"my read-only file", Owner::Me, 0444, true, false, false},
        {"no file yet", Owner::None, 0, true, true, false},
        {"no file yet, a folder I may not write", Owner::None, 0, false, false, false},
        {"my file in a folder I may not write", Owner::Me, 0644, false, true, true},
        {"my read-only file in a folder I may not write", Owner::Me, 0444, false, false, false},
        // Written in place only with a whole copy of the old bytes, which needs reading them.
        {"my write-only file in a folder I may not write", Owner::Me, 0200, false, false, false},
        {"another user's file I may not write", Owner::Other, 0644, true, false, false},
        {"another user's file anyone may write", Owner::Other, 0666, true, true, true},
        {"another user's file my group may write", Owner::OtherMyGroup, 0664, true, true, true},
        {"another user's file I may write, in a folder I may not write", Owner::Other, 0666, false, true, true},
    };
    const std::string old = "old bytes of the file";
    const std::string fresh = "the new bytes";
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const bool other = row.owner == Owner::Other || row.owner == Owner::OtherMyGroup;
        if (other && !testsupport::runningAsRoot()) {
            std::cout << "[   NOTE   ] needs root to set up another user's file: " << row.name << "\n";
            continue;
        }
        const std::string folder = path("case" + std::to_string(n++));
        const std::string file = folder + "/f";
        fs::create_directory(folder);
        testsupport::handOver(folder);
        struct stat before {};
        if (row.owner != Owner::None) {
            writeRaw(file, old);
            if (other) {
                ASSERT_EQ(::chown(file.c_str(), 0, row.owner == Owner::OtherMyGroup ? permissionGroup() : 0), 0);
            } else {
                testsupport::handOver(file);
            }
            ASSERT_EQ(::chmod(file.c_str(), row.mode), 0);
            before = statOf(file);
        }
        // Set last, because the set-up itself has to make the file in the folder. The saving
        // account owns the folder, so 0555 takes away its own right to add or rename names there.
        ASSERT_EQ(::chmod(folder.c_str(), row.folderWritable ? 0755 : 0555), 0);

        testsupport::runUnprivileged([&] { EXPECT_EQ(write(file, fresh), row.saved); });

        ::chmod(folder.c_str(), 0755);
        if (row.owner == Owner::None) {
            EXPECT_EQ(fs::exists(file), row.saved);
            if (row.saved) {
                EXPECT_EQ(statOf(file).st_uid, permissionUser());
            }
            continue;
        }
        const struct stat after = statOf(file);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (row.inPlace || !row.saved) {
            EXPECT_EQ(after.st_ino, before.st_ino);
        } else {
            EXPECT_NE(after.st_ino, before.st_ino) << "replaced through a temporary file";
        }
        ::chmod(file.c_str(), 0644);
        // The mode was opened up just above so that the write-only file can be read back too,
        // which has to wait until the mode has been compared.
        EXPECT_EQ(readRaw(file), row.saved ? fresh : old);
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"f"}) << "no temporary file may stay behind";
    }
    EXPECT_TRUE(keptCopies().empty()) << "copies of the old bytes go once a save is done";
}

TEST_F(SafeFileTest, SettingsFilesFollowTheSameRules) {
    const std::string old = "[Files]\r\nFile2=/keep/me.htm\r\n";
    testsupport::expectWritesFollowPermissions(
        dir_ + "/", "Orvel.ini", old,
        [](const std::string& p) { return ini::writeIniText(p, "Files", "File1", "/site/a.htm"); },
        [](const std::string& now) { return now.find("File1 = /site/a.htm") != std::string::npos; });
    testsupport::expectWritesFollowPermissions(
        dir_ + "/", "Pathlet.ini", old,
        [](const std::string& p) {
            pathletini::PathletIni file = pathletini::PathletIni::read(p);
            return file.set({{pathletini::lastHelpKey, "#frame"}}) && file.close(p);
        },
        [](const std::string& now) { return now.find("LASTHELP = #frame") != std::string::npos; });
}

// ---- writeFileSafely: writing in place ----

TEST_F(SafeFileTest, TheCopyOfTheOldBytesIsPrivateAndGoesWithASuccessfulSave) {
    writeRaw(path("one"), "old bytes");
    // The second name forces the in-place way, the one that keeps a copy. A replaced page would
    // leave nothing to check in the copy folder.
    fs::create_hard_link(path("one"), path("two"));
    ASSERT_TRUE(write(path("one"), "new bytes"));
    EXPECT_EQ(readRaw(path("two")), "new bytes");
    ASSERT_TRUE(fs::is_directory(copies()));
    EXPECT_EQ(statOf(copies()).st_mode & 07777, mode_t{0700});
    EXPECT_TRUE(keptCopies().empty());

    // A copy folder that is a link is never used: the save is refused instead.
    fs::remove_all(copies());
    fs::create_directory(path("elsewhere"));
    fs::create_directory_symlink(path("elsewhere"), copies());
    // No place for the copy means no in-place save: without it, a write cut off half way could not
    // be undone. The page keeps the bytes of the save before.
    EXPECT_FALSE(write(path("one"), "newer bytes"));
    EXPECT_EQ(readRaw(path("one")), "new bytes");
    EXPECT_TRUE(namesIn(path("elsewhere")).empty());
    EXPECT_TRUE(fs::is_symlink(copies()));
}

TEST_F(SafeFileTest, FullDiskLeavesTheOldFileWhole) {
    testsupport::SmallFileSystem disk(512 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    // At 64 KiB it could not hold a copy of the 100 KiB file even when empty; filled up, it has no
    // room for a part of one either.
    testsupport::SmallFileSystem cacheDisk(64 * 1024);
    ASSERT_TRUE(cacheDisk.mounted()) << cacheDisk.why();
    testsupport::handOver(cacheDisk.path());

    const std::string old(100 * 1024, 'o');
    enum class Way { Replaced, SecondHardLink, FolderNotWritable, NoRoomForTheCopy };
    const struct {
        const char* name;
        Way way;
        // Measured against 50 KiB of free room: a new file of 300 KiB does not fit, and growing
        // the old 100 KiB to 300 in place needs 200 more. In the last row 20 KiB fit into the room
        // the old file already has, so the refusal has to come from the copy.
        std::size_t newSize;
    } rows[] = {
        {"replaced through a temporary file", Way::Replaced, 300 * 1024},
        {"written in place: a second hard link", Way::SecondHardLink, 300 * 1024},
        {"written in place: a folder the user may not write", Way::FolderNotWritable, 300 * 1024},
        // The new bytes fit where the old ones are; the copy of the old ones does not fit.
        {"written in place: no room for the copy of the old bytes", Way::NoRoomForTheCopy, 20 * 1024},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string folder = disk.path() + "case" + std::to_string(n++);
        const std::string file = folder + "/f";
        fs::create_directory(folder);
        testsupport::handOver(folder);
        writeRaw(file, old);
        testsupport::handOver(file);
        std::set<std::string> names{"f"};
        // A second name in the folder makes the save go in place. The last row needs that too, as
        // copies are kept for in-place saves.
        if (row.way == Way::SecondHardLink || row.way == Way::NoRoomForTheCopy) {
            fs::create_hard_link(file, folder + "/g");
            names.insert("g");
        }
        if (row.way == Way::NoRoomForTheCopy) {
            ASSERT_TRUE(cacheDisk.fillLeaving(0));
            ::setenv("XDG_CACHE_HOME", cacheDisk.path().c_str(), 1);
        }
        ASSERT_TRUE(disk.fillLeaving(50 * 1024));
        if (row.way == Way::FolderNotWritable) {
            ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        }
        const ino_t inode = statOf(file).st_ino;
        const std::uint64_t freeBefore = disk.freeBytes();

        const std::string fresh(row.newSize, 'n');
        testsupport::runUnprivileged([&] { EXPECT_FALSE(write(file, fresh)); });

        EXPECT_EQ(readRaw(file), old);
        EXPECT_EQ(statOf(file).st_ino, inode);
        EXPECT_EQ(disk.freeBytes(), freeBefore) << "a failed save gives back all the room it took";
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(namesIn(folder), names);
        EXPECT_TRUE(keptCopies().empty());

        // With room again, the same save goes through.
        fs::remove(disk.path() + "filler");
        ::setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
        ::chmod(folder.c_str(), row.way == Way::FolderNotWritable ? 0555 : 0755);
        testsupport::runUnprivileged([&] { EXPECT_TRUE(write(file, fresh)); });
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(readRaw(file), fresh);
        fs::remove_all(folder);
    }
}

TEST_F(SafeFileTest, FailedWriteLeavesOldFileUnchanged) {
    // A file size limit makes the write fail part way through, as a full disk
    // would where no space can be reserved. It runs in a child so the limit stays there.
    const std::string old = allByteValues() + allByteValues() + allByteValues();
    const struct {
        const char* name;
        bool secondLink;
    } rows[] = {{"replaced through a temporary file", false}, {"written in place", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeRaw(path("f"), old);
        ASSERT_EQ(::chmod(path("f").c_str(), 0640), 0);
        std::set<std::string> names{"f"};
        if (row.secondLink) {
            fs::create_hard_link(path("f"), path("g"));
            names.insert("g");
        }
        const ino_t inode = statOf(path("f")).st_ino;

        testsupport::runInChild([&] {
            // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG
            // instead, so the writer gets to clean up.
            std::signal(SIGXFSZ, SIG_IGN);
            // The old file is 3 x 256 = 768 bytes, under the limit of 1000, so a copy of it can be
            // made and written back. The 5000 new bytes cannot all be written under that limit.
            const rlimit limit{1000, 1000};
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
            EXPECT_FALSE(write(path("f"), std::string(5000, 'n')));
        });
        EXPECT_EQ(readRaw(path("f")), old) << "the old bytes are put back";
        EXPECT_EQ(statOf(path("f")).st_ino, inode);
        EXPECT_EQ(statOf(path("f")).st_mode & 07777, mode_t{0640});
        EXPECT_EQ(namesIn(dir_), names) << "the temporary file must be removed";
        EXPECT_TRUE(keptCopies().empty()) << "the copy goes once the old bytes are back";
        fs::remove(path("f"));
        fs::remove(path("g"));
    }
}

// ---- writing pieces, with progress ----

// The file is the pieces one after another, empty ones included, both where it
// is replaced (a large one past the page cache, its last block padded and cut
// again) and where it is written in place; progress hears the bytes written in
// blocks, and a progress that says stop leaves the old file as any failed save
// does, with ECANCELED.
TEST_F(SafeFileTest, PiecesAreWrittenInOrderAndAStopLeavesTheOldFile) {
    // Large enough to go past the page cache, its end in the middle of a block.
    std::string first = allByteValues();
    while (first.size() < (std::size_t{70} << 20)) first += allByteValues() + "line\r\n";
    // The loop above ends at 73,400,342 bytes. These 17 make 73,400,359, which is 39 past 70 MiB
    // and so inside a block of 4096.
    const std::string second = "\r\nthe second half";
    // A piece is a pointer and a length into the strings above, so first and second must stay
    // alive and unchanged until both saves are over. The empty piece in the middle must not end
    // the write.
    const std::vector<safefile::Piece> pieces{{first.data(), first.size()}, {"", 0}, {second.data(), second.size()}};
    const std::string old = "old bytes\n";
    const struct {
        const char* name;
        bool secondLink;
    } rows[] = {{"replaced through a temporary file", false}, {"written in place", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeRaw(path("f"), old);
        std::set<std::string> names{"f"};
        if (row.secondLink) {
            fs::create_hard_link(path("f"), path("g"));
            names.insert("g");
        }
        const ino_t inode = statOf(path("f")).st_ino;

        std::vector<std::uint64_t> told;
        safefile::Failure failure;
        // Says yes to the first report and no to the second, so the save is stopped after it has
        // begun to write. The hard-linked row then has old bytes to put back, the other one a
        // temporary file to drop.
        EXPECT_FALSE(safefile::writeFileSafely(path("f"), pieces, safefile::Links::Follow, &failure,
                                               [&](std::uint64_t written) {
                                                   told.push_back(written);
                                                   return told.size() < 2;
                                               }));
        EXPECT_EQ(failure.error, ECANCELED);
        EXPECT_EQ(told.size(), 2u) << "the write stops at the first no";
        EXPECT_EQ(readRaw(path("f")), old);
        EXPECT_EQ(statOf(path("f")).st_ino, inode);
        EXPECT_EQ(namesIn(dir_), names) << "the temporary file must be removed";
        EXPECT_TRUE(keptCopies().empty()) << "the copy goes once the old bytes are back";

        told.clear();
        ASSERT_TRUE(safefile::writeFileSafely(path("f"), pieces, safefile::Links::Follow, nullptr,
                                              [&](std::uint64_t written) {
                                                  told.push_back(written);
                                                  return true;
                                              }));
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print strings of 70 MiB on a
        // mismatch.
        EXPECT_TRUE(readRaw(path("f")) == first + second) << "the bytes differ";
        EXPECT_EQ(statOf(path("f")).st_size, static_cast<off_t>(first.size() + second.size()));
        EXPECT_EQ(statOf(path("f")).st_ino == inode, row.secondLink);
        ASSERT_FALSE(told.empty());
        // Reports are running totals and not block sizes: they may not go down, and the last one
        // equals the size of the whole file.
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        EXPECT_EQ(told.back(), first.size() + second.size());
        EXPECT_GE(told.size(), 3u) << "the long piece goes in blocks";
        fs::remove(path("f"));
        fs::remove(path("g"));
    }
}

// ---- interrupted in-place saves ----

TEST_F(SafeFileTest, InterruptedSavesAreToldOnceAndOnlyWhenSomethingWasLost) {
    std::string old;
    for (int i = 0; i < 100; ++i) old += "line " + std::to_string(i) + " of the old page\n";
    writeRaw(path("page.htm"), old);
    // The second name makes the saves below go in place, the way that can leave a page half
    // written.
    fs::create_hard_link(path("page.htm"), path("other-name.htm"));

    // A save still running in another process is left alone.
    auto running = testsupport::startSaveCutOffMidWrite(path("page.htm"), 5000, 3000, true);
    // The checks that follow hold while the save stands still in the middle, so the test waits for
    // its mark first. The time limit turns a save that never gets there into a failure instead of
    // a hang.
    ASSERT_TRUE(
        running->waitForOutput(testsupport::saveStuckMark, std::chrono::seconds(10), "the save to stop mid-write"));
    EXPECT_NE(readRaw(path("page.htm")), old);
    // The page is already damaged at this point, yet its save is still alive and may finish or
    // undo itself, so it is not reported and its copy is not taken away.
    EXPECT_TRUE(safefile::takeInterruptedSaves().empty());
    EXPECT_EQ(keptCopies().size(), 2u) << "the copy and the side file naming its file";

    // Killed, it is told once, with the file's name and the copy of its old bytes.
    running->kill();
    // A save counts as interrupted once its process is gone, and sending the signal does not wait
    // for that, so the end has to be awaited before asking.
    ASSERT_TRUE(running->waitForEnd(std::chrono::seconds(10), "the stuck save to end when killed"));
    const auto told = safefile::takeInterruptedSaves();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].file, path("page.htm"));
    EXPECT_EQ(fs::path(told[0].copy).parent_path(), fs::path(copies()));
    EXPECT_NE(told[0].copy.find("page.htm"), std::string::npos) << "the copy keeps the file's name and extension";
    EXPECT_EQ(readRaw(told[0].copy), old);
    EXPECT_EQ(statOf(told[0].copy).st_mode & 07777, mode_t{0600});
    EXPECT_TRUE(safefile::takeInterruptedSaves().empty()) << "told once only";
    EXPECT_TRUE(fs::exists(told[0].copy)) << "the copy stays for the user";
    fs::remove_all(copies());

    // A save killed before it changed a byte lost nothing: its copy goes without a word.
    writeRaw(path("page.htm"), old);
    auto killed = testsupport::startSaveCutOffMidWrite(path("page.htm"), 5000, 3000, false);
    ASSERT_TRUE(killed->waitForEnd(std::chrono::seconds(10), "the save killed by the file size limit"));
    ASSERT_TRUE(killed->killed()) << killed->output();
    EXPECT_EQ(killed->signal(), SIGXFSZ);
    // The page now equals its copy, and that is what marks the cut-off save as harmless: the copy
    // is dropped instead of reported.
    writeRaw(path("page.htm"), old);  // as if the kill had come before the first byte
    EXPECT_TRUE(safefile::takeInterruptedSaves().empty());
    EXPECT_TRUE(keptCopies().empty());
}

// ---- temporary files ----

TEST_F(SafeFileTest, TemporariesLeftByKilledSavesGoWithTheNextSave) {
    writeRaw(path("page.htm"), "old");
    const std::set<std::string> stale = {".page.htm.orvel-Ab12Cd", ".other.txt.orvel-ZZZZZZ"};
    // The first four miss the pattern in one place each: five characters at the end, no leading
    // dot, a ! among the last six, ~ for -. The fifth fits but is locked by another process. In
    // stale, .other.txt shows that the sweep covers the folder and not just the page being saved.
    std::set<std::string> kept = {".x.orvel-Ab12C", "x.orvel-Ab12Cd", ".x.orvel-Ab12C!", ".x.orvel~Ab12Cd",
                                  ".held.htm.orvel-Held01"};
    for (const std::string& name : stale) writeRaw(path(name), "left by a killed save");
    for (const std::string& name : kept) writeRaw(path(name), "not ours to remove");
    if (testsupport::runningAsRoot()) {
        // Another user's: as root, the unprivileged account's.
        writeRaw(path(".theirs.htm.orvel-Other1"), "another user's save");
        // The name fits the pattern and nobody locks the file, so its owner is the one thing that
        // keeps it, even though root could remove it.
        testsupport::handOver(path(".theirs.htm.orvel-Other1"));
        kept.insert(".theirs.htm.orvel-Other1");
    }
    // A save running in another process holds its temporary file locked.
    const std::string held = path(".held.htm.orvel-Held01");
    testsupport::ChildProcess holder([&] {
        // flock needs no write access, and the lock lasts while the descriptor stays open, so the
        // child sits in pause and does not return.
        const int fd = ::open(held.c_str(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 1;
        std::cout << "locked" << std::endl;
        for (;;) ::pause();
    });
    ASSERT_TRUE(holder.waitForOutput("locked", std::chrono::seconds(10), "the other save to lock its file"));

    ASSERT_TRUE(write(path("page.htm"), "new"));
    kept.insert("page.htm");
    EXPECT_EQ(namesIn(dir_), kept);
}

TEST_F(SafeFileTest, AKilledSaveLeavesTheOldOrTheNewBytesOrAWholeCopy) {
    // On a small file system of its own when one can be mounted (fast, and
    // no disk flushes), otherwise in the test's folder.
    testsupport::SmallFileSystem disk(96 * 1024 * 1024);
    if (!disk.mounted()) std::cout << "[   NOTE   ] runs on the temporary folder's file system: " << disk.why() << "\n";
    const std::string root = disk.mounted() ? disk.path() : dir_ + "/";
    // Takes the place of the cache folder from SetUp, so keptCopies does not look here and the
    // loop below clears orvel in it by hand.
    const std::string cache = root + "cache";
    fs::create_directory(cache);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);

    std::string old(4 * 1024 * 1024, 'o');
    // A letter at the start of each 4096-byte block tells neighbouring blocks apart: 1024 blocks,
    // A to Z and then A again at block 26, counted from 0. Two neighbours swapped in a copy would
    // be seen, which a file of nothing but "o" could not show.
    for (std::size_t i = 0; i < old.size(); i += 4096) old[i] = static_cast<char>('A' + i / 4096 % 26);
    // Shorter than the old bytes, so a save killed before its cut leaves neither.
    const std::string fresh(3 * 1024 * 1024 + 3, 'n');
    const struct {
        const char* name;
        bool secondLink;
        // Passed to allowUnnamedTemporaries, so the named way is tried even where the system
        // offers the unnamed one. It is set before the children are started, which inherit it.
        bool unnamed;
    } rows[] = {
        {"replaced through an unnamed temporary file", false, true},
        {"replaced through a named temporary file", false, false},
        {"written in place", true, true},
    };
    const int runs = 120;
    std::random_device seedSource;
    // The seed goes into the trace, so a failure tells which delays were drawn. Where a kill lands
    // in the save still depends on the machine.
    const unsigned seed = seedSource();
    std::mt19937 random(seed);
    SCOPED_TRACE("random seed " + std::to_string(seed));
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        safefile::detail::allowUnnamedTemporaries(row.unnamed);
        const std::string folder = root + "case" + std::to_string(n++);
        const std::string file = folder + "/page.htm";
        fs::create_directory(folder);
        std::set<std::string> names{"page.htm"};
        writeRaw(file, old);
        if (row.secondLink) {
            fs::create_hard_link(file, folder + "/same.htm");
            names.insert("same.htm");
        }
        const auto save = [&] { return safefile::writeFileSafely(file, fresh.data(), fresh.size()) ? 0 : 1; };

        // How long the save itself takes here, measured inside the child.
        long whole = 0;
        for (int i = 0; i < 3; ++i) {
            writeRaw(file, old);
            testsupport::ChildProcess child([&] {
                const auto start = std::chrono::steady_clock::now();
                const int code = save();
                std::cout << "took "
                          << std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                                   start)
                                 .count()
                          << std::endl;
                return code;
            });
            ASSERT_TRUE(child.waitForEnd(std::chrono::seconds(30), "a whole save"));
            ASSERT_TRUE(child.exited() && child.exitCode() == 0) << child.output();
            // Keeps the slowest of the three runs. The 5 skips "took ", and stol stops at the line
            // end.
            whole = std::max(whole, std::stol(child.output().substr(child.output().find("took ") + 5)));
        }
        // From 0 to a quarter past the measured time: for 8000 microseconds, 0 to 10000. The
        // measured time leaves out starting the child, so the extra quarter helps kills to reach
        // the end of the save as well.
        std::uniform_int_distribution<long> delay(0, whole * 5 / 4);

        int killedMidway = 0, sawOld = 0, sawNew = 0, sawCopy = 0;
        for (int run = 0; run < runs; ++run) {
            // Starts each run from the old bytes. In the linked row it refills the shared inode,
            // so same.htm stays a name of the same file.
            writeRaw(file, old);
            {
                testsupport::ChildProcess child(save);
                ::usleep(static_cast<useconds_t>(delay(random)));
                child.kill();
                ASSERT_TRUE(child.waitForEnd(std::chrono::seconds(30), "the killed save"));
                // A child that ended before the kill reached it is not counted, though the bytes
                // it left are judged like those of the others.
                killedMidway += child.killed() ? 1 : 0;
            }
            const std::string now = readRaw(file);
            // Asked in each run, before the bytes are judged. When the page is wholly old or
            // wholly new the number of reports is left open; a mixed page needs exactly one.
            const auto left = safefile::takeInterruptedSaves();
            if (now == old) {
                ++sawOld;
            } else if (now == fresh) {
                ++sawNew;
            } else {
                // In the two replaced rows a mixed page is a failure in itself, since a rename
                // shows either one file or the other. In the in-place row it is allowed, but the
                // old bytes must then be whole in the copy.
                ASSERT_EQ(left.size(), 1u)
                    << "run " << run << ": the file holds neither the old nor the new bytes, and no copy was kept";
                EXPECT_EQ(left[0].file, file);
                EXPECT_TRUE(readRaw(left[0].copy) == old)
                    << "run " << run << ": the kept copy is not the whole old file";
                ++sawCopy;
            }
            // Takes away copies that were reported and stay for the user, so the next run starts
            // without them.
            fs::remove_all(cache + "/orvel");
            // The next save into the folder leaves nothing of the killed one behind.
            ASSERT_TRUE(write(file, "next"));
            EXPECT_EQ(namesIn(folder), names) << "run " << run;
        }
        std::cout << "[   NOTE   ] " << row.name << ": " << runs << " runs, " << killedMidway
                  << " killed before the save ended; old bytes " << sawOld << ", new bytes " << sawNew
                  << ", mixed with a whole copy kept " << sawCopy << "\n";
        // Without it the test could pass with each child ending before its kill, having tried
        // nothing.
        EXPECT_GT(killedMidway, 0) << "no kill landed inside a save";
        fs::remove_all(folder);
    }
}

// ---- names the program picks itself ----

TEST_F(SafeFileTest, AScratchNameReplacesALinkAndNeverWritesThroughIt) {
    fs::create_directory(path("site"));
    fs::create_directory(path("outside"));
    const std::string scratch = path("site/tempweb.htm");
    const struct {
        const char* name;
        // Puts something at the scratch name before the save. In the loop row two links lead to
        // each other, so a writer that followed links would fail where this save must succeed.
        std::function<void()> plant;
    } rows[] = {
        {"a link to a file", [&] { fs::create_symlink(path("outside/mine.htm"), scratch); }},
        {"a relative link to a file", [&] { fs::create_symlink("../outside/mine.htm", scratch); }},
        {"a dangling link", [&] { fs::create_symlink(path("outside/autostart.desktop"), scratch); }},
        {"a link to a folder", [&] { fs::create_directory_symlink(path("outside"), scratch); }},
        {"a link loop",
         [&] {
             fs::create_symlink(path("site/loop"), scratch);
             fs::create_symlink(scratch, path("site/loop"));
         }},
        {"a second hard link of a file outside", [&] { fs::create_hard_link(path("outside/mine.htm"), scratch); }},
        {"a regular file", [&] { writeRaw(scratch, "the last preview"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeRaw(path("outside/mine.htm"), "the user's own page");
        row.plant();
        // Links::Replace takes the name itself as the target, whatever is there. The 14 is the
        // length of the text. In the hard link row, writing in place would change the page
        // outside, so a new file has to take the name.
        ASSERT_TRUE(safefile::writeFileSafely(scratch, "<p>preview</p>", 14, safefile::Links::Replace));
        EXPECT_FALSE(fs::is_symlink(scratch));
        EXPECT_TRUE(fs::is_regular_file(scratch));
        EXPECT_EQ(statOf(scratch).st_nlink, 1u);
        EXPECT_EQ(readRaw(scratch), "<p>preview</p>");
        EXPECT_EQ(namesIn(path("outside")), std::set<std::string>{"mine.htm"}) << "nothing is made outside";
        EXPECT_EQ(readRaw(path("outside/mine.htm")), "the user's own page");
        fs::remove(scratch);
        fs::remove(path("site/loop"));
        EXPECT_TRUE(namesIn(path("site")).empty());
    }

    // In a folder the user may not write, a regular scratch file of the user's
    // is written in place; a link there cannot be replaced, and is not followed.
    fs::create_symlink(path("outside/mine.htm"), path("site/link.htm"));
    writeRaw(scratch, "the last preview");
    testsupport::handOver(scratch);
    // Closing the folder takes away the right to add, rename or remove names in it, while the
    // right to write into scratch comes from that file's own mode and owner.
    ASSERT_EQ(::chmod(path("site").c_str(), 0555), 0);
    testsupport::runUnprivileged([&] {
        EXPECT_TRUE(safefile::writeFileSafely(scratch, "<p>new</p>", 10, safefile::Links::Replace));
        // Answers false instead of falling back to an in-place write: through the link that would
        // reach the page outside, and the link itself cannot be replaced in a closed folder.
        EXPECT_FALSE(safefile::writeFileSafely(path("site/link.htm"), "<p>new</p>", 10, safefile::Links::Replace));
    });
    ::chmod(path("site").c_str(), 0755);
    EXPECT_EQ(readRaw(scratch), "<p>new</p>");
    EXPECT_TRUE(fs::is_symlink(path("site/link.htm")));
    EXPECT_EQ(readRaw(path("outside/mine.htm")), "the user's own page");
}

}  // namespace

}  // namespace common
