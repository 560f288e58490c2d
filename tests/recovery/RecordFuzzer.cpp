// A coverage-guided fuzzer of the record reader: any bytes, as a whole record or as the journal
// after a sound header and base; never a crash, a hang or a read outside them.
// Built by scripts/fuzz.sh with clang's libFuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "recovery/RecordFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string record;
    if (data[0] & 1) {
        const std::string base = "<P>base\0\xff</P>";
        recovery::RecordHeader header;
        header.info = {"/site/page.htm", 1, false};
        record = recovery::encodeHeader(header, base) + base + bytes;
    } else {
        record = bytes;
    }
    recovery::RecoveredText out;
    const recovery::RecordFault fault = recovery::readRecord(record, out);
    // A text comes back only from a whole header and base; it can never be
    // longer than the bytes that could have made it.
    if (fault == recovery::RecordFault::None && out.text.size() > record.size()) std::abort();
    return 0;
}
