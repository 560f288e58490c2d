// Tests for byte-exact reading and the safe file writer.
#include "common/SafeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <climits>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

std::string allByteValues()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

// Runs fn in a child process and gives back what it returned. As root the
// child first drops to the nobody user, so permission checks apply; nothing
// when the child could not be started or could not drop its privileges.
std::optional<bool> inChild(const std::function<bool()>& fn, bool unprivileged)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        if (unprivileged && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0)
                ::_exit(3);
        }
        ::_exit(fn() ? 1 : 0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return std::nullopt;
    const int code = WEXITSTATUS(status);
    if (code != 0 && code != 1)
        return std::nullopt;
    return code == 1;
}

class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvel-safefile-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // Reachable by the unprivileged child processes some tests start.
        ::chmod(dir_.c_str(), 0755);
    }

    void TearDown() override
    {
        // Folders made read-only by a test must be writable again to be removed.
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec))
                ::chmod(it->path().c_str(), 0755);
        }
        fs::remove_all(dir_, ec);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    static void writeRaw(const std::string& p, const std::string& bytes)
    {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << p;
    }

    static std::string readRaw(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static bool write(const std::string& p, const std::string& bytes)
    {
        return safefile::writeFileSafely(p, bytes.data(), bytes.size());
    }

    // Names in a folder, to catch temporary files left behind.
    static std::set<std::string> namesIn(const std::string& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    static struct stat statOf(const std::string& p)
    {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st;
    }

    std::string dir_;
};

// ---- regularFileSize ----

TEST_F(SafeFileTest, RegularFileSizeOnlyForRegularFiles)
{
    writeRaw(path("three"), "abc");
    writeRaw(path("empty"), "");
    fs::create_directory(path("folder"));
    fs::create_symlink("three", path("link"));
    fs::create_symlink("nowhere", path("dangling"));

    const struct {
        const char* name;
        std::string path;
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

TEST_F(SafeFileTest, ReadWholeFileIsByteExact)
{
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
        std::string out = "stale";
        ASSERT_TRUE(safefile::readWholeFile(path("f"), out));
        EXPECT_EQ(out, row.bytes);
    }
}

TEST_F(SafeFileTest, ReadWholeFileRefusesWhatIsNotARegularFile)
{
    fs::create_directory(path("folder"));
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

TEST_F(SafeFileTest, ReadInChunksHandsOverSizeThenAllBytesInOrder)
{
    const std::string bytes = allByteValues();
    writeRaw(path("f"), bytes);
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
            [&](const char* data, std::size_t n) { chunks.emplace_back(data, n); },
            chunkSize);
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

TEST_F(SafeFileTest, ReadInChunksOfEmptyFileAndOfFolder)
{
    writeRaw(path("empty"), "");
    fs::create_directory(path("folder"));

    std::optional<std::uint64_t> size;
    int chunks = 0;
    const auto onSize = [&](std::uint64_t s) { size = s; };
    const auto sink = [&](const char*, std::size_t) { ++chunks; };

    EXPECT_TRUE(safefile::readFileInChunks(path("empty"), onSize, sink, 16));
    EXPECT_EQ(size, std::uint64_t{0});
    EXPECT_EQ(chunks, 0);

    size.reset();
    EXPECT_FALSE(safefile::readFileInChunks(path("folder"), onSize, sink, 16));
    EXPECT_FALSE(size.has_value()) << "no size for what cannot be read";
    EXPECT_FALSE(safefile::readFileInChunks(path("missing"), onSize, sink, 16));
    EXPECT_EQ(chunks, 0);
}

// ---- writeFileSafely: contents ----

TEST_F(SafeFileTest, WriteRoundTripsExactBytes)
{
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
            if (std::string(name) == "over")
                writeRaw(path(name), std::string(1000, 'x'));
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

TEST_F(SafeFileTest, WriteReplacesTheFileAtomically)
{
    writeRaw(path("f"), "old");
    const ino_t before = statOf(path("f")).st_ino;
    ASSERT_TRUE(write(path("f"), "new"));
    EXPECT_NE(statOf(path("f")).st_ino, before) << "a new file is renamed over the old one";
    EXPECT_EQ(readRaw(path("f")), "new");
    EXPECT_EQ(namesIn(dir_), std::set<std::string>{"f"});
}

TEST_F(SafeFileTest, WriteHandlesNamesTooLongForAPlainTemporaryName)
{
    const std::string name(NAME_MAX, 'n');
    writeRaw(path(name), "old");
    const ino_t before = statOf(path(name)).st_ino;
    ASSERT_TRUE(write(path(name), "new"));
    EXPECT_EQ(readRaw(path(name)), "new");
    EXPECT_NE(statOf(path(name)).st_ino, before);
    EXPECT_EQ(namesIn(dir_), std::set<std::string>{name});
}

TEST_F(SafeFileTest, WriteRelativePathInCurrentFolder)
{
    const auto cwd = fs::current_path();
    fs::current_path(dir_);
    const bool ok = write("plain", "bytes");
    fs::current_path(cwd);
    ASSERT_TRUE(ok);
    EXPECT_EQ(readRaw(path("plain")), "bytes");
}

// ---- writeFileSafely: permissions and owner ----

TEST_F(SafeFileTest, OverwriteKeepsPermissions)
{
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

TEST_F(SafeFileTest, NewFileGetsDefaultPermissionsFromUmask)
{
    const struct {
        mode_t mask;
        mode_t expected;
    } rows[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}};
    for (const auto& row : rows) {
        SCOPED_TRACE("umask " + std::to_string(row.mask));
        const mode_t saved = ::umask(row.mask);
        const bool ok = write(path("new"), "x");
        ::umask(saved);
        ASSERT_TRUE(ok);
        EXPECT_EQ(statOf(path("new")).st_mode & 07777, row.expected);
        fs::remove(path("new"));
    }
}

TEST_F(SafeFileTest, OverwriteKeepsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can hand a file to another owner to set the test up";
    writeRaw(path("f"), "old");
    ASSERT_EQ(::chown(path("f").c_str(), kNobody, kNogroup), 0);
    ASSERT_TRUE(write(path("f"), "new"));
    const struct stat st = statOf(path("f"));
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNogroup);
}

// ---- writeFileSafely: links ----

TEST_F(SafeFileTest, SymlinkTargetIsReplacedAndLinkKept)
{
    fs::create_directory(path("real"));
    const struct {
        const char* name;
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

TEST_F(SafeFileTest, ChainOfSymlinksIsFollowedToTheEnd)
{
    fs::create_directory(path("a"));
    writeRaw(path("a/target"), "old");
    fs::create_symlink("target", path("a/inner"));  // relative to its own folder
    fs::create_symlink("a/inner", path("outer"));
    ASSERT_TRUE(write(path("outer"), "new"));
    EXPECT_EQ(readRaw(path("a/target")), "new");
    EXPECT_TRUE(fs::is_symlink(path("outer")));
    EXPECT_TRUE(fs::is_symlink(path("a/inner")));
}

TEST_F(SafeFileTest, DanglingSymlinkGetsItsTargetCreated)
{
    fs::create_symlink("made", path("link"));
    ASSERT_TRUE(write(path("link"), "bytes"));
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_EQ(readRaw(path("made")), "bytes");
}

TEST_F(SafeFileTest, SymlinkLoopFails)
{
    fs::create_symlink("b", path("a"));
    fs::create_symlink("a", path("b"));
    EXPECT_FALSE(write(path("a"), "bytes"));
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"a", "b"}));
}

TEST_F(SafeFileTest, HardLinkedFileIsWrittenInPlace)
{
    // Longer and shorter than before, so both the growth and the cut at the new size count.
    for (const std::string& bytes : {std::string("much longer than the old bytes"), std::string("s")}) {
        SCOPED_TRACE(bytes);
        writeRaw(path("one"), "old bytes");
        fs::create_hard_link(path("one"), path("two"));
        const ino_t inode = statOf(path("one")).st_ino;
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

// ---- writeFileSafely: folders that do not take a temporary file ----

TEST_F(SafeFileTest, ReadOnlyFolderWithWritableFileIsWrittenInPlace)
{
    // As root, permission checks are bypassed; the write then runs in a child
    // that has dropped to the nobody user.
    fs::create_directory(path("ro"));
    const std::string file = path("ro/f");
    writeRaw(file, "old bytes here");
    ASSERT_EQ(::chown(file.c_str(), ::geteuid() == 0 ? kNobody : ::geteuid(), ::geteuid() == 0 ? kNogroup : ::getegid()), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(path("ro").c_str(), 0555), 0);
    const ino_t inode = statOf(file).st_ino;

    const auto result = inChild([&] { return write(file, "new"); }, true);
    if (!result)
        GTEST_SKIP() << "could not run the write without privileges";
    EXPECT_TRUE(*result);
    EXPECT_EQ(readRaw(file), "new");
    EXPECT_EQ(statOf(file).st_ino, inode);
    EXPECT_EQ(namesIn(path("ro")), std::set<std::string>{"f"});
}

TEST_F(SafeFileTest, ReadOnlyFolderWithoutTheFileFails)
{
    fs::create_directory(path("ro"));
    ASSERT_EQ(::chmod(path("ro").c_str(), 0555), 0);
    const auto result = inChild([&] { return write(path("ro/f"), "new"); }, true);
    if (!result)
        GTEST_SKIP() << "could not run the write without privileges";
    EXPECT_FALSE(*result);
    EXPECT_TRUE(namesIn(path("ro")).empty());
}

// ---- writeFileSafely: failures leave the old state ----

TEST_F(SafeFileTest, WriteFailsWhereNoFileCanBe)
{
    writeRaw(path("plain"), "a file, not a folder");
    fs::create_directory(path("folder"));
    const struct {
        const char* name;
        std::string path;
    } rows[] = {
        {"empty path", ""},
        {"folder vanished", path("gone/f")},
        {"parent is a file", path("plain/f")},
        {"target is a folder", path("folder")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(write(row.path, "bytes"));
    }
    EXPECT_EQ(readRaw(path("plain")), "a file, not a folder");
    EXPECT_TRUE(fs::is_directory(path("folder")));
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"folder", "plain"}));
}

TEST_F(SafeFileTest, FailedWriteLeavesOldFileUnchanged)
{
    // A file size limit makes the write of the temporary file fail part way
    // through, as a full disk would. It runs in a child so the limit stays there.
    const std::string old = allByteValues();
    writeRaw(path("f"), old);
    ASSERT_EQ(::chmod(path("f").c_str(), 0640), 0);
    const ino_t inode = statOf(path("f")).st_ino;

    const auto result = inChild(
        [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1000, 1000};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(3);
            return write(path("f"), std::string(5000, 'n'));
        },
        false);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_EQ(readRaw(path("f")), old);
    EXPECT_EQ(statOf(path("f")).st_ino, inode);
    EXPECT_EQ(statOf(path("f")).st_mode & 07777, mode_t{0640});
    EXPECT_EQ(namesIn(dir_), std::set<std::string>{"f"}) << "the temporary file must be removed";
}

}  // namespace
