// SPDX-License-Identifier: GPL-3.0-or-later
// A coverage-guided fuzzer of the record reader: any bytes as a whole record, as the journal after a
// sound header and base, or as well-formed entries with any positions and lengths, cut anywhere;
// never a crash, a hang or a read outside the record. Built by scripts/fuzz.sh with clang's libFuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "recovery/RecordFormat.h"

namespace recovery {

namespace {

std::uint32_t take32(const std::uint8_t*& p, const std::uint8_t* end) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4 && p < end; ++i) v |= static_cast<std::uint32_t>(*p++) << (8 * i);
    return v;
}

// Entries with sound checksums, so that replaying them is what gets exercised.
std::string entriesFrom(const std::uint8_t* p, const std::uint8_t* end) {
    std::string out;
    while (p < end) {
        const std::uint8_t type = *p++;
        const std::uint32_t position = take32(p, end) % 64;
        const std::uint32_t length = take32(p, end) % 64;
        const std::size_t have = static_cast<std::size_t>(end - p);
        const std::string bytes(reinterpret_cast<const char*>(p), std::min<std::size_t>(length, have));
        p += bytes.size();
        if (type % 3 == 0)
            recovery::appendInsert(out, type, position, bytes);
        else if (type % 3 == 1)
            recovery::appendDelete(out, type, position, length);
        else
            recovery::appendInfo(out, type, {bytes, static_cast<std::int32_t>(length % 3), (length & 4) != 0});
    }
    return out;
}

}  // namespace

}  // namespace recovery

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t mode = data[0] % 3, cut = data[1];
    const std::uint8_t* rest = data + 2;
    const std::uint8_t* end = data + size;
    std::string record;
    if (mode == 0) {
        record.assign(reinterpret_cast<const char*>(rest), static_cast<std::size_t>(end - rest));
    } else {
        const std::string base = "<P>base\0\xff</P> and some more text to delete from";
        recovery::RecordHeader header;
        header.info = {"/site/page.htm", 1, false};
        record = recovery::encodeHeader(header, base) + base;
        record += mode == 1 ? std::string(reinterpret_cast<const char*>(rest), static_cast<std::size_t>(end - rest))
                            : entriesFrom(rest, end);
        // Cut off up to 255 bytes at the end, as a crash in the middle of a write would.
        record.resize(record.size() - std::min<std::size_t>(cut, record.size()));
    }
    recovery::RecoveredText out;
    const recovery::RecordFault fault = recovery::readRecord(record, out);
    // A text comes back only from a whole header and base, and never longer
    // than the bytes that could have made it.
    if (fault == recovery::RecordFault::None && out.text.size() > record.size()) std::abort();
    return 0;
}
