// SPDX-License-Identifier: GPL-3.0-or-later
// The memory rule for loading files: what a file needs, what the machine has, the longest line.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "documents/LoadBudget.h"
#include "support/ChildProcesses.h"
#include "support/TestSupport.h"

namespace documents {

using namespace loadbudget;

// memAvailableFrom takes the text as an argument, so odd inputs can be tried without the machine's
// own file. Its result is the kB figure times 1024, so 7 kB gives 7168 bytes. An empty optional
// means the figure is not known, which a caller must tell apart from a known figure of zero.
TEST(LoadBudget, MemAvailableIsReadFromMeminfo) {
    // The figure in the overflow row, about 10^20, is already past what 64 bits hold (about 1.8 *
    // 10^19) before it is multiplied by 1024. It has to give no value, since a wrapped number
    // would look like a real amount of memory.
    const struct {
        const char* name;
        const char* text;
        std::optional<std::uint64_t> bytes;
    } rows[] = {
        {"ordinary", "MemTotal:       24000000 kB\nMemFree:  100 kB\nMemAvailable:   21990232 kB\nBuffers: 1 kB\n",
         std::uint64_t{21990232} * 1024},
        {"last line without a line end", "MemFree: 1 kB\nMemAvailable: 7 kB", std::uint64_t{7} * 1024},
        {"missing", "MemTotal: 5 kB\nMemFree: 1 kB\n", std::nullopt},
        {"not a number", "MemAvailable: lots kB\n", std::nullopt},
        {"another unit", "MemAvailable: 7 MB\n", std::nullopt},
        {"a key that only starts alike", "MemAvailableX: 7 kB\n", std::nullopt},
        {"too large to count in bytes", "MemAvailable: 99999999999999999999 kB\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(memAvailableFrom(r.text), r.bytes);
    }
    // The rows above test the parsing alone; this one reads the running system, so it needs Linux
    // with /proc mounted.
    EXPECT_TRUE(memAvailable().has_value()) << "this machine has a /proc/meminfo";
}

// The same kB rule for the process's own status text, where tabs and blanks stand between key and
// number. VmPeak comes before VmSize in the first row with a different figure, so taking the wrong
// line would show.
TEST(LoadBudget, VmSizeIsReadFromStatus) {
    const struct {
        const char* name;
        const char* text;
        std::optional<std::uint64_t> bytes;
    } rows[] = {
        {"ordinary, with a tab", "Name:\torvel\nVmPeak:\t  900000 kB\nVmSize:\t  812345 kB\nVmLck:\t 0 kB\n",
         std::uint64_t{812345} * 1024},
        {"missing", "Name:\torvel\nVmRSS:\t 5 kB\n", std::nullopt},
        {"not a number", "VmSize:\t big kB\n", std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(vmSizeFrom(r.text), r.bytes);
    }
}

// Under an address-space limit (ulimit -v) what is left is the limit less
// what the process has mapped, and the memory a file may take is no more.
TEST(LoadBudget, TheAddressSpaceLimitLeavesWhatIsNotMappedYet) {
    rlimit now{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &now), 0);
    // With no limit set the answer is an empty optional, not a huge number. Where the tests
    // themselves run under a limit this check is passed over, and the child below covers that
    // case.
    if (now.rlim_cur == RLIM_INFINITY) {
        EXPECT_EQ(addressSpaceLeft(), std::nullopt);
    }
    // A limit set with setrlimit holds for the whole process, so it is set in a child; set here,
    // it would starve the tests that follow.
    testsupport::runInChild([] {
        // What is mapped is read before the limit is chosen, so that the limit lies above it and
        // the child can still allocate.
        const auto mapped = vmSizeFrom(testsupport::readBytes("/proc/self/status"));
        ASSERT_TRUE(mapped.has_value());
        rlimit limit{};
        ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
        // Only the soft limit changes. The hard one stays as getrlimit gave it, because setrlimit
        // takes both together. With 800 MiB mapped, for example, the limit becomes 1312 MiB and
        // about 512 MiB are left.
        limit.rlim_cur = *mapped + 512 * MiB;
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
        const auto left = addressSpaceLeft();
        ASSERT_TRUE(left.has_value());
        EXPECT_LE(*left, 512 * MiB);
        // The 32 MiB of slack are for what the child maps between reading its status and this
        // measurement.
        EXPECT_GE(*left, 480 * MiB);
        const auto available = availableMemory();
        ASSERT_TRUE(available.has_value());
        // Only an upper bound can be checked, since free memory or a control group may leave less
        // than the address space does.
        EXPECT_LE(*available, 512 * MiB);
    });
}

// The memory limits of the control groups the process is in, read from a
// copy of the files laid out below a folder of the test's own.
TEST(LoadBudget, ControlGroupLimitsLeaveTheirLimitLessWhatTheGroupUses) {
    const std::uint64_t gib = std::uint64_t{1} << 30;
    // A mountinfo line: the fourth field is the part of the file system that is mounted, the fifth
    // where it is mounted, and the type follows the lone dash. Here the root is mounted, so a
    // group's path is simply added to the mount point.
    const std::string v2Mount = "30 25 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
    // In the first row 300 MiB are in use and 100 MiB of that is inactive_file, so 1024 - 200 =
    // 824 MiB are left; active_file is not taken off. The v1 container row uses
    // total_inactive_file, giving 2048 - (1024 - 256) = 1280 MiB. Use above the limit gives 0
    // rather than a wrapped difference, while an empty optional means that no limit was found.
    const struct {
        const char* name;
        std::string cgroups;
        std::string mountinfo;
        std::map<std::string, std::string> files;  // below the folder
        std::optional<std::uint64_t> left;
    } rows[] = {
        {"v2: the group's own limit less its use, page cache it may drop not counted",
         "0::/user.slice/app.scope\n",
         v2Mount,
         {{"/sys/fs/cgroup/user.slice/memory.max", "max\n"},
          {"/sys/fs/cgroup/user.slice/app.scope/memory.max", "1073741824\n"},
          {"/sys/fs/cgroup/user.slice/app.scope/memory.current", "314572800\n"},
          {"/sys/fs/cgroup/user.slice/app.scope/memory.stat",
           "anon 200000000\nfile 114572800\nactive_file 9\ninactive_file 104857600\n"}},
         gib - (300 - 100) * MiB},
        {"v2: a tighter limit above the group",
         "0::/user.slice/app.scope\n",
         v2Mount,
         {{"/sys/fs/cgroup/user.slice/memory.max", "524288000\n"},
          {"/sys/fs/cgroup/user.slice/memory.current", "314572800\n"},
          {"/sys/fs/cgroup/user.slice/app.scope/memory.max", "max\n"},
          {"/sys/fs/cgroup/user.slice/app.scope/memory.current", "1\n"}},
         200 * MiB},
        {"v2: no limit anywhere",
         "0::/user.slice\n",
         v2Mount,
         {{"/sys/fs/cgroup/user.slice/memory.max", "max\n"}},
         std::nullopt},
        {"v2: more in use than the limit",
         "0::/g\n",
         v2Mount,
         {{"/sys/fs/cgroup/g/memory.max", "104857600\n"}, {"/sys/fs/cgroup/g/memory.current", "157286400\n"}},
         0},
        {"v1 in a container: the group's own folder is mounted",
         "4:memory:/docker/abc\n3:cpu:/docker/abc\n",
         "40 36 0:36 /docker/abc /sys/fs/cgroup/memory ro,nosuid shared:9 - cgroup cgroup rw,memory\n",
         {{"/sys/fs/cgroup/memory/memory.limit_in_bytes", "2147483648\n"},
          {"/sys/fs/cgroup/memory/memory.usage_in_bytes", "1073741824\n"},
          {"/sys/fs/cgroup/memory/memory.stat", "inactive_file 1\ntotal_inactive_file 268435456\n"}},
         gib + 256 * MiB},
        {"v1 without a limit beside v2 with one: the least",
         "5:cpu,memory:/job\n0::/job\n",
         "41 36 0:37 / /sys/fs/cgroup/cpu,memory rw - cgroup cgroup rw,cpu,memory\n"
         "46 36 0:42 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n",
         {{"/sys/fs/cgroup/cpu,memory/job/memory.limit_in_bytes", "9223372036854771712\n"},
          {"/sys/fs/cgroup/cpu,memory/job/memory.usage_in_bytes", "4444160\n"},
          {"/sys/fs/cgroup/unified/job/memory.max", "104857600\n"},
          {"/sys/fs/cgroup/unified/job/memory.current", "0\n"}},
         100 * MiB},
        {"a mount point with a blank in it",
         "0::/g\n",
         "30 25 0:26 / /sys/fs/cgroup\\040v2 rw - cgroup2 cgroup2 rw\n",
         {{"/sys/fs/cgroup v2/g/memory.max", "104857600\n"}, {"/sys/fs/cgroup v2/g/memory.current", "0\n"}},
         100 * MiB},
        {"a group outside the part that is mounted",
         "4:memory:/docker/abc\n",
         "40 36 0:36 /docker/other /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n",
         {{"/sys/fs/cgroup/memory/memory.limit_in_bytes", "104857600\n"}},
         std::nullopt},
        {"no memory controller mounted",
         "4:memory:/g\n",
         v2Mount,
         {{"/sys/fs/cgroup/g/memory.limit_in_bytes", "104857600\n"}},
         std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // A new folder for each row, so that no limit file of an earlier row can be found by a
        // later one.
        testsupport::TempFolder root;
        // The folder's path ends in a slash and the names in the rows begin with one; dropping the
        // last character leaves a single slash between them.
        const std::string base = root.path().substr(0, root.path().size() - 1);
        for (const auto& [name, text] : r.files) {
            std::filesystem::create_directories(std::filesystem::path(base + name).parent_path());
            testsupport::writeBytes(base + name, text);
        }
        EXPECT_EQ(cgroupMemoryLeftFrom(r.cgroups, r.mountinfo, base), r.left);
    }
    // This process's own groups, whatever they are, limit no more than the
    // machine has. Free memory moves between readings on a busy machine, so
    // the figure is compared with the larger of a reading before and after,
    // and a little room.
    const auto before = memAvailable();
    const auto available = availableMemory();
    const auto after = memAvailable();
    // All three are dereferenced next, so the test must stop here if one is empty.
    ASSERT_TRUE(before && available && after);
    EXPECT_LE(*available, std::max(*before, *after) + 64 * MiB);
}

// A file fits when what it needs, the reserve kept aside, is at most what is
// free: its text and the room for typing, its styles when it is coloured, its
// line starts, and its longest line for the layout.
TEST(LoadBudget, AFileFitsWhenItsTextStylesAndLongestLineFitBesideTheReserve) {
    const std::uint64_t gib = std::uint64_t{1} << 30;
    // The expected sums are built from the same constants as the code, so tuning a constant leaves
    // these checks standing, while a change to the formula breaks them.
    const std::uint64_t text = static_cast<std::uint64_t>(bytesPerByte * gib) + typingRoom(gib);
    const std::uint64_t styles = static_cast<std::uint64_t>(styleBytesPerByte * gib);
    // The arguments are the file's size, its longest line, its number of line starts and whether
    // it is coloured. The next check leaves out all but the size and gets the styles too, so a
    // caller who says nothing gets the larger, coloured figure.
    EXPECT_EQ(bytesNeeded(gib, 0, 0, false), text);
    EXPECT_EQ(bytesNeeded(gib), text + styles);
    EXPECT_EQ(bytesNeeded(gib, MiB, 0, false), text + static_cast<std::uint64_t>(layoutBytesPerByte * MiB));
    EXPECT_EQ(bytesNeeded(gib, 0, gib / 80, false), text + gib / 80 * lineStartBytes)
        << "a log of 80-byte lines: its line starts on top";
    EXPECT_EQ(bytesNeeded(gib, 0, gib, false), text + gib * lineStartBytes)
        << "a file of nothing but line ends needs many times its size";
    const std::uint64_t need = bytesNeeded(3 * gib);
    // The limit is inclusive: exactly the need plus the reserve is enough, and one byte less is
    // not.
    EXPECT_TRUE(fits(need, need + reserve));
    EXPECT_FALSE(fits(need, need + reserve - 1));
    // A need of zero is held to a stricter rule than the boundary above: free memory equal to the
    // reserve is refused even then.
    EXPECT_FALSE(fits(0, reserve)) << "nothing at all fits where only the reserve is free";
    // A need that wrapped past 64 bits would come out small and seem to fit.
    EXPECT_FALSE(fits(bytesNeeded(UINT64_MAX), UINT64_MAX)) << "no overflow for absurd sizes";
    // The three points show a floor, a share and a cap: an empty file still gets 64 KiB, 160 MiB
    // gets a sixteenth, which is 10 MiB, and 4 GiB gets 64 MiB, where a sixteenth would be 256
    // MiB.
    EXPECT_EQ(typingRoom(0), 64u * 1024);
    EXPECT_EQ(typingRoom(160 * MiB), 10 * MiB);
    EXPECT_EQ(typingRoom(std::uint64_t{4} << 30), 64 * MiB);
}

}  // namespace documents
