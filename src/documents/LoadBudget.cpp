// SPDX-License-Identifier: GPL-3.0-or-later
// Memory rules for loading files into the editing control.
#include "documents/LoadBudget.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace loadbudget {

std::uint64_t bytesNeeded(std::uint64_t size, std::uint64_t longest) {
    const double need = static_cast<double>(size) * bytesPerByte + static_cast<double>(longest) * layoutBytesPerByte;
    return need >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(need);
}

bool fits(std::uint64_t needed, std::uint64_t available) {
    return available > reserve && needed <= available - reserve;
}

std::uint64_t typingRoom(std::uint64_t size) { return std::clamp<std::uint64_t>(size / 16, 64 * 1024, 64 * MiB); }

void LongestLine::feed(const char* data, std::size_t size) {
    // Line feeds are found with memchr; carriage returns are looked for only in
    // a stretch long enough to matter, so a file of ordinary lines costs one
    // memchr per line. A lone CR missed in a short stretch makes a line at most
    // that stretch longer than it is.
    constexpr std::uint64_t lookForCr = 4096;
    const char* p = data;
    const char* const end = data + size;
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* stop = lf ? lf : end;
        if (current_ + static_cast<std::uint64_t>(stop - p) > lookForCr) {
            while (p < stop) {
                const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
                if (!cr) break;
                current_ += static_cast<std::uint64_t>(cr - p);
                longest_ = std::max(longest_, current_);
                current_ = 0;
                p = cr + 1;
            }
        }
        current_ += static_cast<std::uint64_t>(stop - p);
        if (!lf) break;
        longest_ = std::max(longest_, current_);
        current_ = 0;
        p = lf + 1;
    }
}

std::optional<std::uint64_t> memAvailableFrom(std::string_view meminfo) {
    constexpr std::string_view key = "MemAvailable:";
    for (std::size_t at = 0; at < meminfo.size();) {
        std::size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos) end = meminfo.size();
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (line.substr(0, key.size()) != key) continue;
        line.remove_prefix(key.size());
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        std::uint64_t kib = 0;
        const auto r = std::from_chars(line.data(), line.data() + line.size(), kib);
        if (r.ec != std::errc() || r.ptr == line.data()) return std::nullopt;
        if (std::string_view(r.ptr, static_cast<std::size_t>(line.data() + line.size() - r.ptr)) != " kB")
            return std::nullopt;
        if (kib > UINT64_MAX / 1024) return std::nullopt;
        return kib * 1024;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> memAvailable() {
    std::ifstream in("/proc/meminfo");
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return memAvailableFrom(text);
}

}  // namespace loadbudget
