// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and reading recovery records; the journal is replayed through a gap buffer.
#include "recovery/RecordFormat.h"

#include <algorithm>
#include <cstring>

namespace recovery {

namespace {

// Encodes recovery records as bytes and rebuilds a text from them. A record is a header closed by
// a CRC, then the base text unless that is a separate file, then journal entries that each carry
// their own CRC. readRecord checks the header, takes the base from the record or through the
// caller's BaseReader, and replays the entries in order on a gap buffer. A fault in header or base
// is returned as an error, while one in the journal only ends the replay with endLost set and
// keeps the text rebuilt so far.
constexpr char kMagic[8] = {'O', 'R', 'V', 'E', 'L', 'R', 'C', 'V'};
// Version 2 added the separate base and the saving entry; version 1 records
// are read as before.
constexpr std::uint32_t kVersion = 2;
// Where the header's fields lie: magic, version, name length, kind, flags,
// two spare bytes, time, file digest, base length, base digest, then the name
// and, with a separate base, its device, inode and modification time.
constexpr std::size_t kVersionAt = 8, kNameLengthAt = 12, kKindAt = 16, kFlagsAt = 17, kTimeAt = 20, kFileDigestAt = 28,
                      kBaseLengthAt = 44, kBaseDigestAt = 52, kFixedHeader = 68;
// Checked before the header's CRC, because the name's length decides where that CRC lies.
constexpr std::uint32_t kMaxName = 1u << 16;
constexpr std::size_t kSeparateBaseFields = 3 * 8;
// type, time, position, length.
constexpr std::size_t kEntryHead = 1 + 8 + 8 + 8;
constexpr std::size_t kCrc = 4;

// Bits of the one byte at kFlagsAt: a text made on a file whose digest is known has 2 | 4 = 6.
// readRecord refuses a header with a bit its version does not know.
constexpr unsigned char kNeedsName = 1, kMadeOnFile = 2, kDigestKnown = 4, kSeparateBase = 8;
// The first byte of a journal entry; any other value ends the replay there.
constexpr char kInsert = 'I', kDelete = 'D', kInfo = 'N', kSaving = 'S';

// Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Starts at the last byte, which is the highest. Without the cast to unsigned char, a byte from
// 0x80 up could be sign-extended and set all the bits above it.
std::uint64_t getLE(const char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

void putDigest(std::string& out, const Digest& d) { out.append(reinterpret_cast<const char*>(d.data()), d.size()); }

Digest getDigest(const char* p) {
    Digest d{};
    std::memcpy(d.data(), p, d.size());
    return d;
}

// Covers everything from `from` to the present end, so it must come after the last field is
// appended.
void closeWithCrc(std::string& out, std::size_t from) { putU32(out, crc32(std::string_view(out).substr(from))); }

void appendEntry(std::string& out, char type, std::int64_t timeMs, std::uint64_t position, std::string_view payload,
                 std::uint64_t length) {
    // Earlier entries may already be in out; the CRC covers this entry alone. Inserting "abc" adds
    // 25 + 3 + 4 = 32 bytes.
    const std::size_t start = out.size();
    out.push_back(type);
    putU64(out, static_cast<std::uint64_t>(timeMs));
    putU64(out, position);
    putU64(out, length);
    out.append(payload);
    closeWithCrc(out, start);
}

// The text being rebuilt. Edits cluster (typing moves forward a byte at a
// time), so moving the gap costs about as much as the edits themselves.
class GapText {
public:
    // Takes the base's own buffer, so a base of a gigabyte is not held twice.
    explicit GapText(std::string base) : buf_(std::move(base)) {
        // The gap opens at the end of the base, so nothing has to be moved until the first edit.
        gapStart_ = buf_.size();
        buf_.resize(buf_.size() + kSpare);
        gapEnd_ = buf_.size();
    }

    std::uint64_t size() const { return buf_.size() - (gapEnd_ - gapStart_); }

    // pos counts text bytes, the gap left out, and must not exceed size(); replayJournal checks
    // that first. bytes must not point into buf_, which grow may reallocate.
    void insert(std::uint64_t pos, std::string_view bytes) {
        if (gapEnd_ - gapStart_ < bytes.size()) grow(bytes.size());
        moveGap(pos);
        std::memcpy(buf_.data() + gapStart_, bytes.data(), bytes.size());
        gapStart_ += bytes.size();
    }

    // With the gap moved to pos, the doomed bytes lie right behind it, and widening the gap
    // swallows them without copying. For "abcdef", erase(2, 3) puts the gap after "ab" and leaves
    // only "f" behind it. The range must lie within the text.
    void erase(std::uint64_t pos, std::uint64_t length) {
        moveGap(pos);
        gapEnd_ += length;
    }

    // Moving the gap to the end makes the text one run at the front, and the resize cuts the gap
    // off. The buffer is given away and the gap's bounds are not reset, so this is the last call
    // on the object.
    std::string take() {
        moveGap(size());
        buf_.resize(gapStart_);
        return std::move(buf_);
    }

private:
    static constexpr std::size_t kSpare = 1 << 16;

    void moveGap(std::uint64_t pos) {
        if (pos < gapStart_) {
            // The bytes between pos and the gap go to the gap's far end. With "abcdef" before the
            // gap and pos 2, the 4 bytes "cdef" move and the gap then starts at 2. The two ranges
            // overlap when n exceeds the gap, hence memmove.
            const std::size_t n = gapStart_ - pos;
            std::memmove(buf_.data() + gapEnd_ - n, buf_.data() + pos, n);
            gapStart_ -= n;
            gapEnd_ -= n;
        } else if (pos > gapStart_) {
            const std::size_t n = pos - gapStart_;
            std::memmove(buf_.data() + gapStart_, buf_.data() + gapEnd_, n);
            gapStart_ += n;
            gapEnd_ += n;
        }
    }

    void grow(std::size_t needed) {
        // Measured before the resize, since the text behind the gap has to end up at the new end
        // of the buffer.
        const std::size_t tail = buf_.size() - gapEnd_;
        // Growing by at least half keeps repeated insertions from copying the whole text each
        // time: a buffer of 100000 bytes that needs 10 more becomes 100000 + 50000 + 65536 =
        // 215536.
        const std::size_t newSize = buf_.size() + std::max(needed, buf_.size() / 2) + kSpare;
        buf_.resize(newSize);
        std::memmove(buf_.data() + newSize - tail, buf_.data() + gapEnd_, tail);
        gapEnd_ = newSize - tail;
    }

    std::string buf_;
    std::size_t gapStart_ = 0;
    std::size_t gapEnd_ = 0;
};

// Applies the journal that follows the base; stops at the first entry that is
// cut, fails its checksum or could not have been made on the text. Without a
// text it only looks for the saving mark.
void replayJournal(std::string_view journal, GapText* text, RecoveredText& out) {
    std::size_t at = 0;
    while (at < journal.size()) {
        const std::string_view rest = journal.substr(at);
        // Even an entry without payload takes 25 + 4 = 29 bytes; a shorter rest is an entry cut
        // off while being written or later.
        if (rest.size() < kEntryHead + kCrc) {
            out.endLost = true;
            return;
        }
        const char type = rest[0];
        const auto timeMs = static_cast<std::int64_t>(getLE(rest.data() + 1, 8));
        const std::uint64_t position = getLE(rest.data() + 9, 8);
        const std::uint64_t length = getLE(rest.data() + 17, 8);
        // A deletion's length counts bytes to take out of the text, not bytes that follow:
        // deleting 5000 bytes still takes a 29-byte entry.
        const std::uint64_t payload = type == kDelete ? 0 : length;
        // The check above keeps this subtraction from wrapping, and adding to payload instead
        // could overflow on a damaged length.
        if (payload > rest.size() - kEntryHead - kCrc) {
            out.endLost = true;
            return;
        }
        const std::size_t entrySize = kEntryHead + payload;
        if (getLE(rest.data() + entrySize, 4) != crc32(rest.substr(0, entrySize))) {
            out.endLost = true;
            return;
        }
        const std::string_view bytes = rest.substr(kEntryHead, payload);
        // An insertion may stand at size(), which appends. The deletion test subtracts position
        // only after checking it, so a huge length cannot wrap past the limit.
        if (type == kInsert && (!text || position <= text->size())) {
            if (text) text->insert(position, bytes);
            // An edit after a save means the saved file no longer holds the whole text, so the
            // mark goes; an info entry leaves it standing.
            out.saving.reset();
        } else if (type == kDelete && (!text || (position <= text->size() && length <= text->size() - position))) {
            if (text) text->erase(position, length);
            out.saving.reset();
        } else if (type == kSaving && bytes.size() >= 1 + std::tuple_size_v<Digest> &&
                   static_cast<unsigned char>(bytes[0]) <= 1) {
            // The payload is a flag byte, a digest and the file name. The digest's place is there
            // even when the flag is 0, so the name starts at the same offset either way.
            out.saving = SavingMark{std::string(bytes.substr(1 + std::tuple_size_v<Digest>)), std::nullopt};
            if (bytes[0] == 1) out.saving->digest = getDigest(bytes.data() + 1);
        } else if (type == kInfo && bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) <= 1 &&
                   static_cast<unsigned char>(bytes[1]) <= 1) {
            out.info.kind = static_cast<unsigned char>(bytes[0]);
            out.info.needsName = bytes[1] != 0;
            out.info.fileName = std::string(bytes.substr(2));
        } else {
            // The checksum matched but the entry does not fit. Later positions count on this edit
            // having been made, so replay cannot skip it and go on.
            out.endLost = true;
            return;
        }
        // Entries carry the time they were given, which may run backwards; the latest one, the
        // header's included, is kept.
        out.lastChangeMs = std::max(out.lastChangeMs, timeMs);
        at += entrySize + kCrc;
    }
}

}  // namespace

// Returns the header alone. base is only measured and digested here, and its bytes must follow the
// header directly in the record, before any entry; with a separate base it is not used at all.
std::string encodeHeader(const RecordHeader& header, std::string_view base) {
    std::string out(kMagic, sizeof kMagic);
    putU32(out, kVersion);
    putU32(out, static_cast<std::uint32_t>(header.info.fileName.size()));
    out.push_back(static_cast<char>(header.info.kind));
    unsigned char flags = 0;
    if (header.info.needsName) flags |= kNeedsName;
    if (header.basis.madeOnFile) flags |= kMadeOnFile;
    if (header.basis.digestKnown) flags |= kDigestKnown;
    if (header.separateBase) flags |= kSeparateBase;
    out.push_back(static_cast<char>(flags));
    // The spare bytes bring the time to its offset: 8 + 4 + 4 + 1 + 1 + 2 = 20.
    out.append(2, '\0');
    putU64(out, static_cast<std::uint64_t>(header.lastChangeMs));
    putDigest(out, header.basis.digest);
    if (const auto& b = header.separateBase) {
        putU64(out, b->size);
        // Fills the digest's place so that the name still starts at 68; readRecord does not
        // compare it for a separate base.
        putDigest(out, Digest{});
    } else {
        putU64(out, base.size());
        putDigest(out, digestOf(base));
    }
    out.append(header.info.fileName);
    if (const auto& b = header.separateBase) {
        putU64(out, b->device);
        putU64(out, b->inode);
        putU64(out, static_cast<std::uint64_t>(b->modifiedNs));
    }
    closeWithCrc(out, 0);
    return out;
}

void appendInsert(std::string& out, std::int64_t timeMs, std::uint64_t position, std::string_view bytes) {
    appendEntry(out, kInsert, timeMs, position, bytes, bytes.size());
}

void appendDelete(std::string& out, std::int64_t timeMs, std::uint64_t position, std::uint64_t length) {
    // Only the length of the removed range is recorded, not its bytes, so a deletion can be
    // replayed but not undone from the journal.
    appendEntry(out, kDelete, timeMs, position, {}, length);
}

void appendInfo(std::string& out, std::int64_t timeMs, const RecordInfo& info) {
    std::string payload;
    payload.push_back(static_cast<char>(info.kind));
    payload.push_back(info.needsName ? 1 : 0);
    payload.append(info.fileName);
    appendEntry(out, kInfo, timeMs, 0, payload, payload.size());
}

void appendSaving(std::string& out, std::int64_t timeMs, const std::string& fileName,
                  const std::optional<Digest>& digest) {
    // The flag tells a missing digest from the zero bytes that then fill its place.
    std::string payload(1, digest ? 1 : 0);
    putDigest(payload, digest.value_or(Digest{}));
    payload.append(fileName);
    appendEntry(out, kSaving, timeMs, 0, payload, payload.size());
}

std::string describe(RecordFault fault) {
    switch (fault) {
    case RecordFault::None:
        return "no fault";
    case RecordFault::NotARecord:
        return "not a recovery record";
    case RecordFault::UnknownVersion:
        return "a record of an unknown version";
    case RecordFault::CutHeader:
        return "the record's header is cut short";
    case RecordFault::DamagedHeader:
        return "the record's header is damaged";
    case RecordFault::CutBase:
        return "the record's copy of the text is cut short";
    case RecordFault::DamagedBase:
        return "the record's copy of the text is damaged";
    case RecordFault::TooLarge:
        return "the record is too large to read";
    case RecordFault::MissingBase:
        return "the record's copy of the text is missing";
    case RecordFault::ChangedBase:
        return "the record's copy of the text was changed by another program";
    }
    // Reached only by a value outside the enumeration; with no default case, a compiler can warn
    // when a new fault has no text.
    return "unknown fault";
}

RecordFault readRecord(std::string_view bytes, RecoveredText& out, const BaseReader& readBase) {
    // Cleared first, so an early return leaves nothing of an earlier record behind.
    out = RecoveredText{};
    if (bytes.size() > maxRecordBytes) return RecordFault::TooLarge;
    // Too short for the magic: "ORV" is the start of a record and counts as cut, "abc" is no
    // record at all.
    if (bytes.size() < sizeof kMagic)
        return std::memcmp(bytes.data(), kMagic, bytes.size()) == 0 ? RecordFault::CutHeader : RecordFault::NotARecord;
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return RecordFault::NotARecord;
    if (bytes.size() < kFixedHeader) return RecordFault::CutHeader;
    const char* p = bytes.data();
    const std::uint64_t version = getLE(p + kVersionAt, 4);
    if (version != 1 && version != kVersion) return RecordFault::UnknownVersion;
    const std::uint64_t nameLength = getLE(p + kNameLengthAt, 4);
    if (nameLength > kMaxName) return RecordFault::DamagedHeader;
    const auto kind = static_cast<unsigned char>(p[kKindAt]);
    const auto flags = static_cast<unsigned char>(p[kFlagsAt]);
    // Version 1 had no separate base, so that bit in a version 1 header counts as damage.
    const unsigned char known = kNeedsName | kMadeOnFile | kDigestKnown | (version >= 2 ? kSeparateBase : 0);
    const bool separate = (flags & kSeparateBase) != 0;
    // The size follows from fields not yet checked; if one is damaged, the CRC is looked for in
    // the wrong place and the header is refused. A 10-byte name gives 68 + 10 + 4 = 82 bytes, or
    // 106 with a separate base.
    const std::size_t headerSize = kFixedHeader + nameLength + (separate ? kSeparateBaseFields : 0) + kCrc;
    if (bytes.size() < headerSize) return RecordFault::CutHeader;
    if (getLE(p + headerSize - kCrc, 4) != crc32(bytes.substr(0, headerSize - kCrc))) return RecordFault::DamagedHeader;
    if (kind > 1 || (flags & ~known) != 0) return RecordFault::DamagedHeader;
    // From here on out is filled, even if the base then fails: a caller can still see the name and
    // the saving mark.
    out.info.kind = kind;
    out.info.needsName = (flags & kNeedsName) != 0;
    out.info.fileName = std::string(bytes.substr(kFixedHeader, nameLength));
    out.basis.madeOnFile = (flags & kMadeOnFile) != 0;
    out.basis.digestKnown = (flags & kDigestKnown) != 0;
    out.basis.digest = getDigest(p + kFileDigestAt);
    out.lastChangeMs = static_cast<std::int64_t>(getLE(p + kTimeAt, 8));
    const std::uint64_t baseLength = getLE(p + kBaseLengthAt, 8);

    std::string base;
    std::size_t journalAt = headerSize;
    if (separate) {
        const char* b = p + kFixedHeader + nameLength;
        BaseIdentity identity;
        identity.device = getLE(b, 8);
        identity.inode = getLE(b + 8, 8);
        identity.size = baseLength;
        identity.modifiedNs = static_cast<std::int64_t>(getLE(b + 16, 8));
        out.separateBase = identity;
        // The size limit is applied before the reader is called, so an oversized base is never
        // loaded.
        if (baseLength > maxRecordBytes) return RecordFault::TooLarge;
        RecordFault fault = readBase ? readBase(identity, base) : RecordFault::MissingBase;
        // The journal's positions only fit a base of the recorded length, so the size is checked
        // here whatever the reader reported.
        if (fault == RecordFault::None && base.size() != baseLength) fault = RecordFault::ChangedBase;
        if (fault != RecordFault::None) {
            // Whether the text was saved can still be told.
            replayJournal(bytes.substr(journalAt), nullptr, out);
            return fault;
        }
    } else {
        // Written as a subtraction, which cannot wrap after the header size check, because a huge
        // baseLength could overflow a sum.
        if (baseLength > bytes.size() - headerSize) return RecordFault::CutBase;
        const std::string_view inside = bytes.substr(headerSize, baseLength);
        if (digestOf(inside) != getDigest(p + kBaseDigestAt)) return RecordFault::DamagedBase;
        base = std::string(inside);
        // An inline base sits between header and journal; with a separate one the journal starts
        // right at headerSize.
        journalAt += baseLength;
    }

    GapText text(std::move(base));
    replayJournal(bytes.substr(journalAt), &text, out);
    out.text = text.take();
    // A journal that broke off still counts as success; endLost in out tells the caller that the
    // last edits may be absent.
    return RecordFault::None;
}

}  // namespace recovery
