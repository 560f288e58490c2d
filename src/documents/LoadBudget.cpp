// SPDX-License-Identifier: GPL-3.0-or-later
// Memory rules for loading files into the editing control.
#include "documents/LoadBudget.h"

#include <sys/resource.h>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace documents::loadbudget {

std::uint64_t bytesNeeded(std::uint64_t size, std::uint64_t longest, std::uint64_t lines, bool styled) {
    // The sum is made in floating point because a huge size or line count could wrap around in
    // 64-bit integers and look small; the rounding is negligible beside such sizes.
    const double perByte = bytesPerByte + (styled ? styleBytesPerByte : 0.0);
    const double need = static_cast<double>(size) * perByte + static_cast<double>(typingRoom(size)) +
                        static_cast<double>(lines) * static_cast<double>(lineStartBytes) +
                        static_cast<double>(longest) * layoutBytesPerByte;
    // Converting a double beyond the integer's range is undefined, so anything from 1.8e19, a
    // little below 2^64, becomes the largest value instead.
    return need >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(need);
}

bool fits(std::uint64_t needed, std::uint64_t available) {
    // The first test keeps the unsigned subtraction from wrapping when less than the reserve is
    // available.
    return available > reserve && needed <= available - reserve;
}

// A sixteenth of the file within fixed bounds: 160 MiB gives 10 MiB, while an empty file still
// gets 64 KiB.
std::uint64_t typingRoom(std::uint64_t size) { return std::clamp<std::uint64_t>(size / 16, 64 * 1024, 64 * MiB); }

namespace {

// Read up to the end of the stream and not by file size, because files under /proc report a size
// of zero. A file that cannot be opened gives an empty text, in which the parsers below find no
// value.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The lines of a text, without their line ends.
std::vector<std::string_view> linesOf(std::string_view text) {
    // The views point into the caller's text, which must outlive them.
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        // After a final line end this lands on text.size(), so "a\nb\n" gives two lines and no
        // empty third; without one it lands a byte beyond, which ends the loop too.
        at = end + 1;
    }
    return lines;
}

// A whole decimal number, nothing else.
std::optional<std::uint64_t> numberOf(std::string_view text) {
    std::uint64_t n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    // Refuses an empty text, a number too large for 64 bits and anything left after the digits, so
    // "max" and "12 kB" both give nothing.
    if (r.ec != std::errc() || r.ptr == text.data() || r.ptr != text.data() + text.size()) return std::nullopt;
    return n;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The value of a "Key: <n> kB" line of a /proc text, in bytes.
std::optional<std::uint64_t> kibLineFrom(std::string_view text, std::string_view key) {
    for (std::string_view line : linesOf(text)) {
        // The key is passed with its colon, so a longer name that begins alike does not match.
        if (line.substr(0, key.size()) != key) continue;
        line = trimmed(line.substr(key.size()));
        constexpr std::string_view unit = " kB";
        // At least one character must stand before the unit. The first line with the key decides:
        // if it is malformed, no later one is tried.
        if (line.size() <= unit.size() || line.substr(line.size() - unit.size()) != unit) return std::nullopt;
        const auto kib = numberOf(line.substr(0, line.size() - unit.size()));
        // Checked before multiplying, so the result cannot overflow: "2048 kB" gives 2097152
        // bytes.
        if (!kib || *kib > UINT64_MAX / 1024) return std::nullopt;
        return *kib * 1024;
    }
    return std::nullopt;
}

// The value of a "key <n>" line of a memory.stat text.
std::optional<std::uint64_t> statLineFrom(std::string_view text, std::string_view key) {
    for (std::string_view line : linesOf(text)) {
        // The key must start the line and be followed by a blank, so "inactive_file" does not pick
        // up the "total_inactive_file" line.
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ' ')
            return numberOf(trimmed(line.substr(key.size() + 1)));
    }
    return std::nullopt;
}

std::vector<std::string_view> split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(by, at);
        // Empty parts are kept, which leaves every field at its position: "a,,b" gives three parts
        // and an empty text gives one.
        parts.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) return parts;
        at = end + 1;
    }
}

bool contains(const std::vector<std::string_view>& parts, std::string_view part) {
    return std::find(parts.begin(), parts.end(), part) != parts.end();
}

// Mount points and roots in mountinfo write a blank, tab, line end and
// backslash as three octal digits after a backslash.
std::string unescaped(std::string_view field) {
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
            octal(field[i + 3])) {
            // For example \040 is 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three
            // octal digits after it is copied as it stands.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += field[i];
    }
    return out;
}

// One memory controller's hierarchy: the form of its files and where this
// process's group is in it.
struct Hierarchy {
    // Chooses both the mount type looked for in mountsOf() and the file names read in
    // leftInGroup().
    bool v2 = false;
    std::string groupPath;  // as /proc/self/cgroup gives it
};

struct Mount {
    std::string root;   // the part of the hierarchy that is mounted
    std::string point;  // where
};

// The mount of the hierarchy in mountinfo: cgroup2, or a cgroup (v1) mount
// that carries the memory controller.
std::vector<Mount> mountsOf(std::string_view mountinfo, bool v2) {
    std::vector<Mount> mounts;
    for (std::string_view line : linesOf(mountinfo)) {
        const std::vector<std::string_view> f = split(line, ' ');
        // The number of optional fields before the lone "-" varies, so what follows is counted
        // from the dash: the type, the source, then the options, where a v1 mount names its
        // controllers. Root and mount point come before the optional fields and have fixed places.
        const auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
        if (f.size() < 5 || dash == f.end() || f.end() - dash < 4) continue;
        const std::string_view type = *(dash + 1);
        if (v2 ? type != "cgroup2" : (type != "cgroup" || !contains(split(*(dash + 3), ','), "memory"))) continue;
        Mount m{unescaped(f[3]), unescaped(f[4])};
        while (m.point.size() > 1 && m.point.back() == '/') m.point.pop_back();
        mounts.push_back(std::move(m));
    }
    return mounts;
}

// The folder of the group below a mount of its hierarchy; empty when the
// group is not in the mounted part.
std::string groupFolder(const Mount& mount, const std::string& group) {
    std::string below;
    if (mount.root == "/") {
        below = group;
    } else if (group == mount.root) {
        below = "/";
    } else if (group.size() > mount.root.size() && group.compare(0, mount.root.size(), mount.root) == 0 &&
               group[mount.root.size()] == '/') {
        // With root "/a" mounted at "/m", group "/a/b" gives "/m/b". The slash test above keeps
        // "/ab" from passing as a group below "/a".
        below = group.substr(mount.root.size());
    } else {
        // The caller takes the empty folder as a sign to try the next mount.
        return {};
    }
    std::string folder = mount.point;
    if (below != "/") folder += below;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// What one group's limit leaves; nothing when it has none.
std::optional<std::uint64_t> leftInGroup(const std::string& folder, bool v2) {
    const std::string limitText = readText(folder + (v2 ? "/memory.max" : "/memory.limit_in_bytes"));
    const auto limit = numberOf(trimmed(limitText));  // "max" (v2) is no limit
    // A missing or unreadable limit file ends here too, so a folder without one adds no bound.
    if (!limit) return std::nullopt;
    const auto usage = numberOf(trimmed(readText(folder + (v2 ? "/memory.current" : "/memory.usage_in_bytes"))));
    // With the usage unknown, the whole limit is the best bound there is.
    if (!usage) return *limit;
    const std::string stat = readText(folder + "/memory.stat");
    const auto droppable = statLineFrom(stat, v2 ? "inactive_file" : "total_inactive_file");
    // The kernel can drop inactive file pages when the group needs memory, so they do not count as
    // used: limit 1000, usage 800 and 300 droppable leave 500. A droppable figure not below the
    // usage is ignored, which also keeps the subtraction from wrapping.
    const std::uint64_t used = droppable && *droppable < *usage ? *usage - *droppable : *usage;
    return *limit > used ? *limit - used : 0;
}

std::optional<std::uint64_t> least(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
    // An absent value means no known bound, not zero, so the other one stands; zero is a real
    // bound and wins.
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

}  // namespace

std::optional<std::uint64_t> memAvailableFrom(std::string_view meminfo) {
    return kibLineFrom(meminfo, "MemAvailable:");
}

std::optional<std::uint64_t> memAvailable() { return memAvailableFrom(readText("/proc/meminfo")); }

std::optional<std::uint64_t> vmSizeFrom(std::string_view status) { return kibLineFrom(status, "VmSize:"); }

std::optional<std::uint64_t> addressSpaceLeft() {
    rlimit limit{};
    // RLIM_INFINITY means that no limit is set, and must not be taken for a number of bytes.
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    const std::uint64_t cap = limit.rlim_cur;
    // RLIMIT_AS caps mapped address space, not memory in use, so it is compared with VmSize.
    const auto mapped = vmSizeFrom(readText("/proc/self/status"));
    if (!mapped) return cap;
    // More may be mapped than the cap allows if the limit was lowered later; then nothing is left.
    return cap > *mapped ? cap - *mapped : 0;
}

std::optional<std::uint64_t> cgroupMemoryLeftFrom(std::string_view cgroups, std::string_view mountinfo,
                                                  const std::string& root) {
    std::vector<Hierarchy> hierarchies;
    for (std::string_view line : linesOf(cgroups)) {
        const std::size_t first = line.find(':');
        // A line reads id:controllers:path. It is cut at the first two colons, so a path may hold
        // more of them.
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string group(line.substr(second + 1));
        if (group.empty() || group.front() != '/') continue;
        // The v2 hierarchy is the line with id 0 and no controllers; a v1 line counts if it lists
        // memory. A machine may have both, and then both are looked at.
        if (id == "0" && controllers.empty())
            hierarchies.push_back({true, group});
        else if (contains(split(controllers, ','), "memory"))
            hierarchies.push_back({false, group});
    }
    std::optional<std::uint64_t> left;
    for (const Hierarchy& h : hierarchies) {
        for (const Mount& mount : mountsOf(mountinfo, h.v2)) {
            std::string folder = groupFolder(mount, h.groupPath);
            if (folder.empty()) continue;
            // From the group up to the top of what is mounted: a limit above
            // binds the group as much as its own.
            for (;;) {
                // The root prefix goes in front for reading alone; the walk itself works on the
                // folder without it. With a mount at /m and group /a/b it reads /m/a/b, /m/a and
                // /m, keeping the least.
                left = least(left, leftInGroup(root + folder, h.v2));
                // The mount point itself has just been read, and folders above it do not belong to
                // the hierarchy.
                if (folder.size() <= mount.point.size()) break;
                folder.erase(folder.rfind('/'));
                if (folder.size() < mount.point.size()) break;
            }
            // The first mount that shows the group is enough; the remaining ones are not read.
            break;
        }
    }
    return left;
}

std::optional<std::uint64_t> cgroupMemoryLeft() {
    return cgroupMemoryLeftFrom(readText("/proc/self/cgroup"), readText("/proc/self/mountinfo"));
}

std::optional<std::uint64_t> availableMemory() {
    // The tightest of the three bounds counts: 8 GiB free on the machine with 2 GiB left in the
    // group gives 2 GiB. The result is empty when none of the three could be found.
    return least(memAvailable(), least(addressSpaceLeft(), cgroupMemoryLeft()));
}

}  // namespace documents::loadbudget
