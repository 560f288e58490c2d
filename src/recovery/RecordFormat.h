// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a recovery record: a header, a base copy of the text and an append-only journal of edits.
//
// A record starts with a fixed header (magic, version, the document's name and
// kind, the digest of the file the text was made on, the time of the last
// change, the length and digest of the base copy) closed by a CRC-32, then the
// base copy, then journal entries appended one after another. Every entry
// carries its own CRC-32, so a record cut or torn in the middle of an entry
// gives back the text up to the last whole entry. All integers are little-endian.
//
// The base copy may instead be a file of its own beside the record (the
// document's file linked, cloned or copied there while the text was still the
// file's): the header then names that file's identity in place of the base's
// digest, and the record holds only the journal. Reading such a record first
// checks that the base file still has that identity.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/Digest.h"

namespace recovery {

using common::crc32;
using common::Digest;
using common::DigestBuilder;
using common::digestOf;
using common::digestOfFile;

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

// The identity of a base kept in a file of its own: while the file has it,
// it holds the bytes it held when the record began.
struct BaseIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const BaseIdentity&) const = default;
};

struct RecordHeader {
    RecordInfo info;
    FileBasis basis;
    std::int64_t lastChangeMs = 0;  // wall-clock time of the last change the base holds
    // Set when the base is the file beside the record rather than the bytes
    // after the header.
    std::optional<BaseIdentity> separateBase;
};

// The header that goes before `base` in a record file; with a separate base,
// `base` is empty and nothing follows the header but the journal.
std::string encodeHeader(const RecordHeader& header, std::string_view base);

// Journal entries, appended to `out`. Times are wall-clock milliseconds.
void appendInsert(std::string& out, std::int64_t timeMs, std::uint64_t position, std::string_view bytes);
void appendDelete(std::string& out, std::int64_t timeMs, std::uint64_t position, std::uint64_t length);
void appendInfo(std::string& out, std::int64_t timeMs, const RecordInfo& info);
// The text is about to be written to fileName, and these are its bytes'
// digest (when it was taken): once the file holds them, nothing in the record
// is unsaved.
void appendSaving(std::string& out, std::int64_t timeMs, const std::string& fileName,
                  const std::optional<Digest>& digest);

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
    MissingBase,  // the separate base file is not there, or not a plain file
    ChangedBase,  // the separate base file was written since
};
std::string describe(RecordFault fault);

// A save the record saw begin, with no change after it.
struct SavingMark {
    std::string fileName;
    // Of the saved bytes; without it the record's own text tells what was saved.
    std::optional<Digest> digest;
    bool operator==(const SavingMark&) const = default;
};

struct RecoveredText {
    RecordInfo info;  // as of the last whole entry
    FileBasis basis;
    std::string text;
    std::int64_t lastChangeMs = 0;
    // The journal ends in a cut or damaged entry: the changes after the last
    // whole entry are lost.
    bool endLost = false;
    // The last entry that changes anything is a save of the text: when that
    // file now holds the digest, the text was saved.
    std::optional<SavingMark> saving;
    // The base was a file of its own (its identity), not part of the record.
    std::optional<BaseIdentity> separateBase;
};

// Reads the separate base whose identity the header gives into `base`; None,
// or why it cannot be had.
using BaseReader = std::function<RecordFault(const BaseIdentity& identity, std::string& base)>;

// Rebuilds the text from a whole record file's bytes; a record with a separate
// base gets it from readBase (without one, such a record is MissingBase). When
// the separate base cannot be had, `saving` still tells whether the text was
// being saved.
RecordFault readRecord(std::string_view bytes, RecoveredText& out, const BaseReader& readBase = {});

// Records above this size, and texts whose separate base is larger, are
// refused rather than read into memory.
constexpr std::uint64_t maxRecordBytes = std::uint64_t{2} << 30;

}  // namespace recovery
