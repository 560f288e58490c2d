// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a recovery record: a header, a base copy of the text and an append-only journal of edits.
//
// A record starts with a fixed header (magic, version, the document's name and
// kind, the digest of the file the text was made on, the time of the last
// change, the length and digest of the base copy) closed by a CRC-32, then the
// base copy, then journal entries appended one after another. Every entry
// carries its own CRC-32, so a record cut or torn in the middle of an entry
// gives back the text up to the last whole entry. All integers are little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "recovery/Digest.h"

namespace recovery {

// What a record says about its document; it changes when the document is
// renamed or becomes an HTML page.
struct RecordInfo {
    std::string fileName;
    std::int32_t kind = 0;   // the document's kind: 0 plain text, 1 HTML page
    bool needsName = false;  // the next save asks for a file name first
    bool operator==(const RecordInfo&) const = default;
};

// What the record knows of the file the unsaved text started from.
struct FileBasis {
    bool madeOnFile = false;   // the text was loaded from or saved to fileName
    bool digestKnown = false;  // the file was read back unchanged when the record began
    Digest digest{};           // of the file's bytes, when digestKnown
    bool operator==(const FileBasis&) const = default;
};

struct RecordHeader {
    RecordInfo info;
    FileBasis basis;
    std::int64_t lastChangeMs = 0;  // wall-clock time of the last change the base holds
};

// The header that goes before `base` in a record file.
std::string encodeHeader(const RecordHeader& header, std::string_view base);

// Journal entries, appended to `out`. Times are wall-clock milliseconds.
void appendInsert(std::string& out, std::int64_t timeMs, std::uint64_t position, std::string_view bytes);
void appendDelete(std::string& out, std::int64_t timeMs, std::uint64_t position, std::uint64_t length);
void appendInfo(std::string& out, std::int64_t timeMs, const RecordInfo& info);

// Why a record gives back no text at all.
enum class RecordFault {
    None,
    NotARecord,  // wrong magic: some other file
    UnknownVersion,
    CutHeader,
    DamagedHeader,  // checksum, lengths or values that cannot be
    CutBase,
    DamagedBase,
    TooLarge,
};
std::string describe(RecordFault fault);

struct RecoveredText {
    RecordInfo info;  // as of the last whole entry
    FileBasis basis;
    std::string text;
    std::int64_t lastChangeMs = 0;
    // The journal ends in a cut or damaged entry: the changes after the last
    // whole entry are lost.
    bool endLost = false;
};

// Rebuilds the text from a whole record file's bytes.
RecordFault readRecord(std::string_view bytes, RecoveredText& out);

// Records above this size are refused rather than read into memory.
constexpr std::uint64_t maxRecordBytes = std::uint64_t{2} << 30;

}  // namespace recovery
