// SPDX-License-Identifier: GPL-3.0-or-later
// Tests for the record bytes: round trips, every cut length, and lying or damaged fields.
#include "recovery/RecordFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace recovery {

using namespace std::string_literals;

namespace {

using recovery::RecordFault;
using recovery::RecordHeader;
using recovery::RecoveredText;

// The counter is an int because an unsigned char would wrap from 255 to 0 and never end the loop.
// The result is 256 bytes long and includes NUL, newline and bytes that are not valid UTF-8; tests
// that compute offsets behind it count on that length.
std::string allByteValues() {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
}

// Sets no separate base, so a record built on this header carries its base bytes right behind it.
// The digest is that of "on disk", not of the bases the tests append, yet those records still read
// without a fault: the reader hands the basis back and does not hold the base against it.
RecordHeader sampleHeader() {
    RecordHeader h;
    h.info = {"/site/index.htm", 1, false};
    h.basis.madeOnFile = true;
    h.basis.digestKnown = true;
    h.basis.digest = recovery::digestOf("on disk");
    h.lastChangeMs = 1700000000123;
    return h;
}

// Overwrites in place, lowest byte first, and never grows the string, so at + width must lie
// within it. Writing 3 with width 4 gives the bytes 03 00 00 00. A width above 8 would shift by 64
// bits or more, which is undefined.
void putLE(std::string& bytes, std::size_t at, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Offsets of the header's fields, as the format lays them out.
constexpr std::size_t kNameLengthAt = 12, kKindAt = 16, kBaseLengthAt = 44, kFixed = 68;

// Rewrites the header's closing checksum after a field was changed on purpose.
void resealHeader(std::string& bytes, std::size_t nameLength) {
    // The name follows the fixed fields and the checksum follows the name. For the 15 bytes of
    // "/site/index.htm" the checksum covers bytes 0 to 82 and is stored at 83. Without this step a
    // changed field would be refused for its checksum, and the check on the field itself would go
    // untested.
    const std::size_t end = kFixed + nameLength;
    putLE(bytes, end, recovery::crc32(std::string_view(bytes).substr(0, end)), 4);
}

// Feeds the same 1000 bytes in pieces of several sizes, among them one below, at and above 32, so
// that bytes left over from one add must be joined correctly with the next. The last piece may be
// shorter, as substr stops at the end: 999 leaves a piece of 1.
TEST(Digest, PiecesGiveTheWholeDigestAndEveryChangeShows) {
    std::string text(1000, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 31 + i / 7);
    const recovery::Digest whole = recovery::digestOf(text);
    for (const std::size_t piece : {1u, 5u, 31u, 32u, 33u, 999u}) {
        recovery::DigestBuilder b;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            b.add(std::string_view(text).substr(at, piece));
            b.add(std::string_view());  // an empty piece with no bytes behind it changes nothing
        }
        EXPECT_EQ(b.finish(), whole) << "pieces of " << piece;
    }
    // Every prefix, and every single flipped bit of a stripe and a tail, digests differently.
    std::set<recovery::Digest> seen;
    // Gathers digests in a set, where two equal ones would count once. The prefixes of 0 to 70
    // bytes give 71 entries and the flips below give 8 * 40 = 320, so anything less than 391 means
    // a collision. The unchanged 40 bytes are already there as a prefix, so a flip that went
    // unnoticed would show too.
    for (std::size_t n = 0; n <= 70; ++n) seen.insert(recovery::digestOf(std::string_view(text).substr(0, n)));
    for (std::size_t bit = 0; bit < 8 * 40; ++bit) {
        std::string changed = text.substr(0, 40);
        changed[bit / 8] = static_cast<char>(changed[bit / 8] ^ (1 << (bit % 8)));
        seen.insert(recovery::digestOf(changed));
    }
    EXPECT_EQ(seen.size(), 71u + 8 * 40);
}

// Positions refer to the text as the earlier entries left it, not to the base. The 7 bytes grow to
// 263 with the insert and shrink to 262 with the delete, so the last insert at 1 + 256 + 5 = 262
// lands exactly at the end, which is a valid place.
TEST(RecordFormat, GivesBackEveryByteAfterInsertsDeletesAndARename) {
    // The s suffix keeps the bytes behind the NUL; a plain literal turned into a string would stop
    // after "ab".
    const std::string base = "ab\0cd\xff\xfe"s;
    std::string record = recovery::encodeHeader(sampleHeader(), base) + base;
    recovery::appendInsert(record, 1700000000200, 2, allByteValues());  // ab|<256>|\0cd..
    recovery::appendDelete(record, 1700000000300, 0, 1);                // drop 'a'
    recovery::appendInfo(record, 1700000000400, {"/site/renamed.html", 1, true});
    recovery::appendInsert(record, 1700000000500, 1 + 256 + 5, "\xc3(");  // at the end: invalid UTF-8

    RecoveredText out;
    ASSERT_EQ(recovery::readRecord(record, out), RecordFault::None);
    EXPECT_EQ(out.text, "b" + allByteValues() + "\0cd\xff\xfe"s + "\xc3(");
    EXPECT_EQ(out.info, (recovery::RecordInfo{"/site/renamed.html", 1, true}));
    EXPECT_EQ(out.basis, sampleHeader().basis);
    // The time comes from the last entry, not from the header, just as the file name above comes
    // from the rename. The basis has no such entry here and stays as the header gave it.
    EXPECT_EQ(out.lastChangeMs, 1700000000500);
    EXPECT_FALSE(out.endLost);
}

// The three records extend one another: an edit and a saving mark, then a rename, then a delete.
// The rename leaves the mark standing because it does not touch the text; the delete clears it,
// because the text is no longer the one that was saved.
TEST(RecordFormat, ASeparateBaseAndTheSavingMarkReadBack) {
    const std::string base = "on disk\0\xff"s;
    RecordHeader h = sampleHeader();
    h.basis.digestKnown = false;
    h.separateBase = recovery::BaseIdentity{2049, 123456789012, base.size(), 1700000000123456789};
    // No base bytes follow this header; the journal starts right after it, and the text can only
    // be rebuilt through the reader passed to readRecord.
    const std::string head = recovery::encodeHeader(h, {});
    std::string saved = head;
    recovery::appendInsert(saved, 1700000000200, 0, "new ");
    recovery::appendSaving(saved, 1700000000300, "/site/saved-as.htm", recovery::digestOf("new " + base));
    std::string editedAfter = saved;
    recovery::appendInfo(editedAfter, 1700000000350, {"/site/other.htm", 1, false});
    std::string editedAgain = editedAfter;
    recovery::appendDelete(editedAgain, 1700000000400, 0, 1);

    std::optional<recovery::BaseIdentity> asked;
    // Makes a reader that notes which base it was asked for and answers with a fixed fault and
    // fixed bytes. It writes to asked by reference, so asked must outlive it, while the fault and
    // the bytes are its own copies.
    const auto give = [&](recovery::RecordFault fault, std::string bytes) {
        return [&asked, fault, bytes](const recovery::BaseIdentity& id, std::string& out) {
            asked = id;
            out = bytes;
            return fault;
        };
    };
    struct Case {
        const char* what;
        const std::string* record;
        recovery::BaseReader reader;
        RecordFault fault;
        std::string text;  // when None
        bool saving;       // a saving mark with nothing after it
    };
    // The saving mark is expected even where the base cannot be had, so the journal is still
    // looked through when no text can be rebuilt. A reader that reports no fault is not enough
    // either: base + "x" is one byte longer than the size in the identity and counts as a changed
    // base.
    const std::vector<Case> cases{
        {"the base, the edit, the save", &saved, give(RecordFault::None, base), RecordFault::None, "new " + base, true},
        {"a rename after the save", &editedAfter, give(RecordFault::None, base), RecordFault::None, "new " + base,
         true},
        {"an edit after the save", &editedAgain, give(RecordFault::None, base), RecordFault::None, "ew " + base, false},
        {"the base file changed", &saved, give(RecordFault::ChangedBase, ""), RecordFault::ChangedBase, "", true},
        {"a base of another size", &saved, give(RecordFault::None, base + "x"), RecordFault::ChangedBase, "", true},
        {"no way to read the base", &saved, {}, RecordFault::MissingBase, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, or an identity noted in an earlier round would pass for a call
        // that this round never made.
        asked.reset();
        RecoveredText out;
        EXPECT_EQ(recovery::readRecord(*c.record, out, c.reader), c.fault);
        EXPECT_EQ(out.separateBase, h.separateBase);
        if (c.reader) EXPECT_EQ(asked, h.separateBase);
        EXPECT_EQ(out.saving.has_value(), c.saving);
        if (out.saving) {
            EXPECT_EQ(out.saving->fileName, "/site/saved-as.htm");
            EXPECT_EQ(out.saving->digest, recovery::digestOf("new " + base));
        }
        if (c.fault == RecordFault::None) {
            EXPECT_EQ(out.text, c.text);
            EXPECT_FALSE(out.endLost);
        }
    }

    // Records of the first version (no separate base, no saving mark) read as before.
    std::string first = recovery::encodeHeader(sampleHeader(), base) + base;
    recovery::appendInsert(first, 1700000000200, 0, "old ");
    // The version is the 4-byte field at offset 8. The header must be resealed after the change;
    // the entry already appended needs nothing, since its checksum covers only its own bytes.
    putLE(first, 8, 1, 4);
    resealHeader(first, sampleHeader().info.fileName.size());
    RecoveredText out;
    ASSERT_EQ(recovery::readRecord(first, out), RecordFault::None);
    EXPECT_EQ(out.text, "old " + base);
    // ... where a separate base cannot be.
    std::string firstSeparate = head;
    putLE(firstSeparate, 8, 1, 4);
    putLE(firstSeparate, head.size() - 4, recovery::crc32(std::string_view(head).substr(0, head.size() - 4)), 4);
    EXPECT_EQ(recovery::readRecord(firstSeparate, out, give(RecordFault::None, base)), RecordFault::DamagedHeader);
}

// Makes each random edit both on a plain string and as a journal entry, then expects the replay to
// give the same text. The fixed seed repeats the same edits in every run, so a failure can be
// reproduced.
TEST(RecordFormat, ReplayMatchesTheEditsOnAPlainString) {
    // Edits all over the text, so the gap of the rebuilt text moves both ways and grows.
    std::mt19937 random(7);
    std::string text(5000, 'x');
    std::string record = recovery::encodeHeader(RecordHeader{}, text) + text;
    for (int i = 0; i < 3000; ++i) {
        // The + 1 lets an insert fall at the very end. A delete needs at least one byte behind its
        // position, hence the extra test, and its length is cut to what is left: 3 bytes before
        // the end it removes at most 3.
        const std::uint64_t at = random() % (text.size() + 1);
        if (random() % 3 == 0 && at < text.size()) {
            const std::uint64_t n = std::min<std::uint64_t>(1 + random() % 40, text.size() - at);
            text.erase(at, n);
            recovery::appendDelete(record, i, at, n);
        } else {
            // Most inserts are 1 to 12 bytes; in every hundredth round an insert may reach 70000,
            // far more than the starting text, so that the rebuilt text must make room in one
            // large step.
            std::string bytes(1 + random() % (i % 100 == 0 ? 70000 : 12), '\0');
            for (char& c : bytes) c = static_cast<char>(random());
            text.insert(at, bytes);
            recovery::appendInsert(record, i, at, bytes);
        }
    }
    RecoveredText out;
    ASSERT_EQ(recovery::readRecord(record, out), RecordFault::None);
    EXPECT_EQ(out.text, text);
    EXPECT_FALSE(out.endLost);
}

// Cuts the record at each length short of the whole. Inside the header or the base nothing can be
// given back, and the fault says which was cut; from the end of the base on, the reader must
// succeed with the text of the last whole entry.
TEST(RecordFormat, ACutAtEveryLengthGivesBackTheLastWholeEntryOrNothing) {
    const std::string base = "base\0text"s;
    std::string record = recovery::encodeHeader(sampleHeader(), base);
    const std::size_t headerEnd = record.size();
    const std::size_t baseEnd = headerEnd + base.size();
    record += base;
    // The text after each whole entry, and where that entry ends.
    std::vector<std::pair<std::size_t, std::string>> states{{baseEnd, base}};
    recovery::appendInsert(record, 1, 4, "++");
    states.push_back({record.size(), "base++\0text"s});
    recovery::appendDelete(record, 2, 0, 2);
    states.push_back({record.size(), "se++\0text"s});
    recovery::appendInsert(record, 3, 9, "!");
    states.push_back({record.size(), "se++\0text!"s});

    for (std::size_t cut = 0; cut < record.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        RecoveredText out;
        const RecordFault fault = recovery::readRecord(std::string_view(record).substr(0, cut), out);
        if (cut < headerEnd) {
            EXPECT_EQ(fault, RecordFault::CutHeader);
        } else if (cut < baseEnd) {
            EXPECT_EQ(fault, RecordFault::CutBase);
        } else {
            ASSERT_EQ(fault, RecordFault::None);
            std::string expected;
            bool atBoundary = false;
            for (const auto& [end, text] : states) {
                // The states are in rising order of their ends, so the last one that fits wins. A
                // cut exactly at an entry's end looks like a record that simply stopped there, so
                // endLost is expected only between two ends.
                if (end <= cut) expected = text;
                atBoundary = atBoundary || end == cut;
            }
            EXPECT_EQ(out.text, expected);
            EXPECT_EQ(out.endLost, !atBoundary);
        }
    }
}

// Damage in the header or the base makes the whole record unusable, while damage in the journal
// only ends the replay there: the text so far comes back with endLost set. Both entries insert at
// 0, so the undamaged record reads "lost keep " and then the base, and losing the second leaves
// "keep ".
TEST(RecordFormat, RefusesOrStopsAtLyingAndDamagedFields) {
    const std::string base(1000, 'b');
    const std::string name = sampleHeader().info.fileName;
    std::string good = recovery::encodeHeader(sampleHeader(), base) + base;
    const std::size_t journalAt = good.size();
    recovery::appendInsert(good, 1, 0, "keep ");
    const std::size_t secondAt = good.size();
    recovery::appendInsert(good, 2, 0, "lost ");
    // Offsets within an entry: a type byte, an 8-byte field, the 8-byte position at 9 and the
    // 8-byte length at 17.
    constexpr std::size_t kEntryLengthAt = 1 + 8 + 8;
    constexpr std::size_t kEntryPositionAt = 1 + 8;

    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        RecordFault fault;
        bool endLost = false;   // when the fault is None
        std::string text = "";  // when the fault is None
    };
    const std::string kept = "keep " + base;
    // The later version is refused as such although its header is not resealed, so the version is
    // judged before the checksum. Cases marked "checksum fixed" are resealed so that only the
    // field itself can give them away.
    const std::vector<Case> cases{
        {"another program's file", [](std::string& r) { r[0] = 'X'; }, RecordFault::NotARecord},
        {"empty file", [](std::string& r) { r.clear(); }, RecordFault::CutHeader},
        {"a later version", [](std::string& r) { putLE(r, 8, 3, 4); }, RecordFault::UnknownVersion},
        {"name of 4 GB", [](std::string& r) { putLE(r, kNameLengthAt, 0xFFFFFFFF, 4); }, RecordFault::DamagedHeader},
        {"name longer than the file",
         [&](std::string& r) {
             // Leaves the header alone, 68 + 15 + 4 = 87 bytes. A name of 60000 is a length the
             // reader accepts, so the file looks cut short; 0xFFFFFFFF above is beyond what it
             // accepts and counts as damage instead.
             r.resize(kFixed + name.size() + 4);
             putLE(r, kNameLengthAt, 60000, 4);
         },
         RecordFault::CutHeader},
        {"flipped header byte", [](std::string& r) { r[kFixed] ^= 1; }, RecordFault::DamagedHeader},
        {"kind 7, checksum fixed",
         [&](std::string& r) {
             r[kKindAt] = 7;
             resealHeader(r, name.size());
         },
         RecordFault::DamagedHeader},
        {"base of 10 GB in a 1 KB file",
         [&](std::string& r) {
             // The checksum is made right again, so the header is believed and the fault must come
             // from comparing the base length with the bytes really there.
             putLE(r, kBaseLengthAt, std::uint64_t{10} << 30, 8);
             resealHeader(r, name.size());
         },
         RecordFault::CutBase},
        {"flipped base byte", [&](std::string& r) { r[journalAt - 10] ^= 0x40; }, RecordFault::DamagedBase},
        {"entry of 10 GB", [&](std::string& r) { putLE(r, secondAt + kEntryLengthAt, std::uint64_t{10} << 30, 8); },
         RecordFault::None, true, kept},
        {"entry checksum wrong", [&](std::string& r) { r.back() ^= 1; }, RecordFault::None, true, kept},
        {"entry position beyond the text, checksum fixed",
         [&](std::string& r) {
             // After the first entry the text has 1005 bytes, so 5000 lies outside it. The entry's
             // checksum fills its last 4 bytes and covers everything from its type byte up to
             // there.
             putLE(r, secondAt + kEntryPositionAt, 5000, 8);
             const std::size_t payloadEnd = r.size() - 4;
             putLE(r, payloadEnd, recovery::crc32(std::string_view(r).substr(secondAt, payloadEnd - secondAt)), 4);
         },
         RecordFault::None, true, kept},
        {"unknown entry type, checksum fixed",
         [&](std::string& r) {
             r[secondAt] = 'Z';
             const std::size_t payloadEnd = r.size() - 4;
             putLE(r, payloadEnd, recovery::crc32(std::string_view(r).substr(secondAt, payloadEnd - secondAt)), 4);
         },
         RecordFault::None, true, kept},
        {"garbage after the last entry", [](std::string& r) { r += "xyz"; }, RecordFault::None, true, "lost " + kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy, so the offsets taken from the good record hold for every
        // one.
        std::string record = good;
        c.damage(record);
        RecoveredText out;
        EXPECT_EQ(recovery::readRecord(record, out), c.fault);
        if (c.fault == RecordFault::None) {
            EXPECT_EQ(out.endLost, c.endLost);
            EXPECT_EQ(out.text, c.text);
        }
    }
}

}  // namespace

}  // namespace recovery
