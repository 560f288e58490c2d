// SPDX-License-Identifier: GPL-3.0-or-later
// The record of published files: its text form, its journal, its private
// locked place on disk; the walk over a site folder and the digests it takes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "SiteFixture.h"
#include "common/SafeFile.h"
#include "ftp/Digests.h"
#include "site/PublishRecord.h"
#include "site/PublishScan.h"
#include "site/PublishTexts.h"
#include "support/ChildProcesses.h"

namespace site {

using namespace testsupport;
namespace fs = std::filesystem;
namespace pt = site::publishtexts;

namespace {

// Sixty-four characters is the one length the text form takes for a digest, and its hex letters
// must be lower case. The refusal rows below try 63 letters and upper case.
const std::string digestA(64, 'a');
const std::string digestB = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The record gets two published files and one begun upload, so that a text made from it holds both
// kinds of entry. Tests compare against a fresh sample() instead of keeping a copy.
PublishRecord sample() {
    PublishRecord r;
    r.server = "alice@ftp://127.0.0.1:2121";
    r.siteFolder = "/home/me/my site";
    r.remoteFolder = "/public_html";
    r.timesRefused = true;
    // Local times are in nanoseconds and the server's in whole seconds: 1577934245123456789 and
    // 1577934245 fall in the same second.
    r.files["index.htm"] = {17, 1577934245123456789, digestA, {true, 17, 1577934245}, true};
    // A server that told neither size nor time, and a time before 1970.
    r.files["img/logo.gif"] = {0, -5000000000, digestB, {true, -1, -1}, false};
    r.started["new.htm"] = {3, 42, digestB, ".orvel-0123456789ab.part"};
    return r;
}

// The link itself is looked at, not its target. A path that cannot be read gives 0, which matches
// none of the modes expected here. The mask keeps the set-id and sticky bits, so one of those
// would also fail a comparison with 0700.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The casts matter where char is signed: a byte such as 0xff would otherwise be negative and index
// before the table.
std::string hex(const std::string& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

}  // namespace

// "%41 stays as typed" would come back as "A stays as typed" if the percent sign itself were not
// escaped. The NUL path is given its length, since a plain literal would end at the NUL.
TEST(PublishRecordText, EveryPathComesBackByteForByte) {
    const std::vector<std::string> paths = {
        "index.htm",
        "a b/c d.htm",
        "100%.htm",
        "%41 stays as typed",
        "tab\there",
        "line\nend",
        "cr\rx",
        std::string("nul\0in", 6),
        "\x01\x1f\x7f",
        "caf\xc3\xa9.htm",
        "not utf-8 \xff\xfe.htm",
        "back\\slash",
    };
    PublishRecord r = sample();
    // index.htm is already in the sample and is overwritten, so there are 2 + 12 - 1 = 13 files.
    // The text then has 5 + 13 + 1 = 19 line ends, the last one for the begun upload.
    for (const auto& p : paths) r.files[p] = {1, 2, digestA, {false, -1, -1}, false};
    const std::string text = recordText(r);
    // One line per fact: no byte of a path can split a line or a field.
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), 5 + r.files.size() + 1);
    PublishRecord back;
    ASSERT_TRUE(parseRecord(text, back));
    EXPECT_EQ(back, r);
}

TEST(PublishRecordText, TextsItDidNotWriteAreNoRecord) {
    const std::string good = recordText(sample());
    const std::string head = "orvel publish record 1\n";
    // A file line carries eight fields after its keyword and a started line five; the rows on
    // missing and extra fields are one off from that. 99999999999999999999 is above the largest
    // 64-bit number, 18446744073709551615. The control byte's literal is in two parts because
    // "\x01b" would be read as one hex escape.
    const struct {
        const char* what;
        std::string text;
    } rows[] = {
        {"empty", ""},
        {"another form", "orvel publish record 2\n"},
        {"no line end at the end", good.substr(0, good.size() - 1)},
        {"a short digest", head + "file\ta\t1\t2\t" + std::string(63, 'a') + "\t1\t1\t1\t1\n"},
        {"an upper-case digest", head + "file\ta\t1\t2\t" + std::string(64, 'A') + "\t1\t1\t1\t1\n"},
        {"a size that is no number", head + "file\ta\tx\t2\t" + digestA + "\t1\t1\t1\t1\n"},
        {"a negative local size", head + "file\ta\t-1\t2\t" + digestA + "\t1\t1\t1\t1\n"},
        {"a number too large", head + "file\ta\t99999999999999999999\t2\t" + digestA + "\t1\t1\t1\t1\n"},
        {"a field missing", head + "file\ta\t1\t2\t" + digestA + "\t1\t1\t1\n"},
        {"a field too many", head + "started\ta\t1\t2\t" + digestA + "\tx\ty\n"},
        {"a field missing from a begun upload", head + "started\ta\t1\t2\t" + digestA + "\n"},
        {"an escape it never writes", head + "gone\t%G1\n"},
        {"an escape cut off", head + "gone\tabc%4\n"},
        {"a raw control byte", head + "gone\ta\x01"
                                      "b\n"},
        {"an empty path", head + "gone\t\n"},
        {"a flag that is neither", head + "file\ta\t1\t2\t" + digestA + "\t2\t1\t1\t1\n"},
        {"an unknown line", head + "upload\ta\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Starting from a filled record shows up a parser that clears or half fills its output
        // before it refuses the text.
        PublishRecord out = sample();
        EXPECT_FALSE(parseRecord(row.text, out));
        EXPECT_EQ(out, sample()) << "a refused text leaves the record as it was";
    }
}

// The journal's lines meet entries the sample already has: index.htm is published and begun again,
// new.htm was begun and is now published, and the logo is removed.
TEST(PublishRecordText, TheJournalReplaysInOrderAndDropsATornLine) {
    PublishRecord r = sample();
    const PublishedFile done{3, 43, digestA, {true, 3, 99}, true};
    std::string journal = startedLine("index.htm", {5, 7, digestB, ".orvel-00000000000b.part"}) +
                          publishedLine("new.htm", done) + goneLine("img/logo.gif") + timesLine(false) +
                          // The record's own facts never come from a journal.
                          "server\tsomeone else\n" + "file\tbroken\n";
    const std::string torn = publishedLine("torn.htm", done);
    // The cut takes the line end with it. What remains may still look much like a file line, so
    // the missing line end has to count against it.
    journal += torn.substr(0, torn.size() - 3);
    applyJournal(journal, r);
    EXPECT_EQ(r.server, sample().server);
    EXPECT_FALSE(r.timesRefused);
    EXPECT_EQ(r.files.count("img/logo.gif"), 0u);
    EXPECT_EQ(r.files.at("new.htm"), done);
    EXPECT_EQ(r.started.count("new.htm"), 0u) << "a published file is no longer begun";
    EXPECT_EQ(r.started.at("index.htm"), (StartedUpload{5, 7, digestB, ".orvel-00000000000b.part"}));
    // Beginning a new upload leaves the last published state in place, so index.htm stands in both
    // maps until that upload is done.
    EXPECT_EQ(r.files.at("index.htm"), sample().files.at("index.htm"));
    EXPECT_EQ(r.files.count("torn.htm"), 0u);
    // Replaying a journal over the record it already went into changes nothing.
    PublishRecord again = r;
    applyJournal(journal, again);
    EXPECT_EQ(again, r);
}

// A state folder counts only if it is an absolute path; a relative, empty or unset one falls back
// to the home folder. The double slash in the last row is kept as it comes, since the system reads
// it as one.
TEST(PublishRecordText, TheFolderFollowsTheDesktopsRules) {
    const struct {
        const char* state;
        const char* home;
        std::string folder;
    } rows[] = {
        {"/state", "/home/me", "/state/orvel/publish"},
        {"/state/", "/home/me", "/state/orvel/publish"},
        {"relative/state", "/home/me", "/home/me/.local/state/orvel/publish"},
        {"", "/home/me", "/home/me/.local/state/orvel/publish"},
        {nullptr, "/home/me/", "/home/me//.local/state/orvel/publish"},
    };
    for (const auto& row : rows) EXPECT_EQ(publishRecordFolder(row.state, row.home), row.folder) << row.home;
}

// The blocks stand for separate runs. A store that leaves its scope without save() leaves on disk
// what a killed program would, and gives up its lock so that the next block can open. The two
// paths are kept outside because later steps change the files directly.
TEST(PublishRecordStoreTest, KeepsItsFilesPrivateLockedAndThroughAKill) {
    TempFolder tmp;
    const std::string folder = tmp.path() + "state/orvel/publish";
    // The mode is then set with chmod because that of a newly made folder depends on the umask.
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    const PublishedFile file{4, 5, digestA, {true, 4, 6}, true};
    std::string recordPath, journalPath;
    {
        PublishRecordStore store(folder, "alice@ftp://h:21", "/site");
        ASSERT_EQ(store.open(), PublishRecordStore::Opened::Ready) << store.why();
        recordPath = store.recordPath();
        journalPath = store.journalPath();
        EXPECT_EQ(modeOf(folder), 0700u) << "a wider folder is narrowed";
        EXPECT_EQ(modeOf(journalPath), 0600u);
        // Another program publishing the same folder to the same account waits its turn.
        PublishRecordStore other(folder, "alice@ftp://h:21", "/site");
        // Both stores live in one process, where fcntl record locks would not conflict with each
        // other. The lock therefore has to work between two opens of the same process too.
        EXPECT_EQ(other.open(), PublishRecordStore::Opened::Busy);
        // Another folder or account has a record of its own.
        PublishRecordStore elsewhere(folder, "alice@ftp://h:21", "/other site");
        EXPECT_EQ(elsewhere.open(), PublishRecordStore::Opened::Ready);
        EXPECT_NE(elsewhere.recordPath(), recordPath);

        // The begun entry for a.htm is followed by its published one, while b.htm stays begun. The
        // next open has to tell the two apart from the journal alone.
        EXPECT_TRUE(store.noteStarted("a.htm", {4, 5, digestA, "p"}));
        EXPECT_TRUE(store.notePublished("a.htm", file));
        EXPECT_TRUE(store.noteStarted("b.htm", {9, 9, digestB, ""}));
        // Killed now: only the journal holds what was done.
    }
    // Opening and noting touch only the journal; the record file first appears with save().
    EXPECT_FALSE(fileExists(recordPath));
    {
        PublishRecordStore store(folder, "alice@ftp://h:21", "/site");
        ASSERT_EQ(store.open(), PublishRecordStore::Opened::Ready);
        EXPECT_EQ(store.record().files.at("a.htm"), file);
        EXPECT_EQ(store.record().started.count("b.htm"), 1u);
        // The journal is still short here, but there is no record file yet, so this save has to
        // write one.
        ASSERT_TRUE(store.save());
        EXPECT_EQ(modeOf(recordPath), 0600u);
        EXPECT_EQ(readBytes(journalPath), "") << "the record holds it all now";
        // This goes into the journal just emptied and is not saved, so the next open must take
        // a.htm out of the record by replaying it.
        EXPECT_TRUE(store.noteGone("a.htm"));
    }
    // A line cut off by a kill does not swallow the next one written.
    {
        const int fd = ::open(journalPath.c_str(), O_WRONLY | O_APPEND);
        // Twenty bytes end well before the 64-character digest does, so the piece has no line end.
        const std::string torn = publishedLine("c.htm", file).substr(0, 20);
        ASSERT_EQ(::write(fd, torn.data(), torn.size()), static_cast<ssize_t>(torn.size()));
        ::close(fd);
        PublishRecordStore store(folder, "alice@ftp://h:21", "/site");
        ASSERT_EQ(store.open(), PublishRecordStore::Opened::Ready);
        EXPECT_EQ(store.record().files.count("a.htm"), 0u);
        // Written straight behind the torn piece, this line would join it into one unreadable line
        // and d.htm would be lost. The next block checks that d.htm is there and c.htm is not.
        EXPECT_TRUE(store.notePublished("d.htm", file));
    }
    PublishRecord foreign;
    {
        PublishRecordStore store(folder, "alice@ftp://h:21", "/site");
        ASSERT_EQ(store.open(), PublishRecordStore::Opened::Ready);
        EXPECT_EQ(store.record().files.count("d.htm"), 1u);
        EXPECT_EQ(store.record().files.count("c.htm"), 0u);
        foreign = store.record();
    }
    // A record of another account that came out under the same name counts as none.
    foreign.server = "bob@ftp://h:21";
    const std::string text = recordText(foreign);
    ASSERT_TRUE(common::safefile::writeFileSafely(recordPath, text.data(), text.size()));
    // The journal still holds the line that published d.htm. Left there, it would be replayed into
    // the fresh record and the list of files would not be empty.
    ASSERT_EQ(::truncate(journalPath.c_str(), 0), 0);
    PublishRecordStore fresh(folder, "alice@ftp://h:21", "/site");
    ASSERT_EQ(fresh.open(), PublishRecordStore::Opened::Ready);
    EXPECT_TRUE(fresh.record().files.empty());
}

TEST(PublishRecordStoreTest, TheRecordIsWrittenWholeOnlyWhenNewOrWhenTheJournalIsLong) {
    TempFolder tmp;
    const std::string folder = tmp.path() + "publish";
    const PublishedFile file{4, 5, digestA, {true, 4, 6}, true};
    // The store comes back by pointer so that each block's end closes it and frees the lock for
    // the next open. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    auto open = [&] {
        auto store = std::make_unique<PublishRecordStore>(folder, "a@ftp://h:21", "/site");
        EXPECT_EQ(store->open(), PublishRecordStore::Opened::Ready);
        return store;
    };
    std::string recordPath, journalPath;
    {
        auto store = open();
        recordPath = store->recordPath();
        journalPath = store->journalPath();
        // The remote folder is set before anything is noted, since changing it drops the files
        // recorded so far. Setting the same folder again, as the next block does, keeps them.
        store->setRemoteFolder("/public_html");
        store->notePublished("a.htm", file);
        ASSERT_TRUE(store->save());
    }
    const std::string first = readBytes(recordPath);
    EXPECT_EQ(readBytes(journalPath), "");
    {
        auto store = open();
        store->setRemoteFolder("/public_html");
        store->notePublished("b.htm", file);
        // Only the size and time of an entry already recorded are replaced; a path without an
        // entry is turned down with false.
        EXPECT_TRUE(store->noteTouched("a.htm", 40, 50));
        EXPECT_FALSE(store->noteTouched("never.htm", 1, 1));
        ASSERT_TRUE(store->save());
        EXPECT_EQ(readBytes(recordPath), first) << "a short journal stays the record's tail";
    }
    {
        auto store = open();
        EXPECT_EQ(store->record().files.count("b.htm"), 1u);
        EXPECT_EQ(store->record().files.at("a.htm").size, 40u);
        EXPECT_EQ(store->record().files.at("a.htm").modifiedNs, 50);
        // The journal's size is read from disk after each note, so the loop relies on every note
        // reaching the file at once. It ends when the journal has reached the limit, where save()
        // must fold it into the record.
        for (int i = 0; readBytes(journalPath).size() < PublishRecordStore::journalLimit; ++i)
            store->notePublished("page" + std::to_string(i) + ".htm", file);
        ASSERT_TRUE(store->save());
        EXPECT_EQ(readBytes(journalPath), "");
        PublishRecord whole;
        ASSERT_TRUE(parseRecord(readBytes(recordPath), whole));
        EXPECT_EQ(whole, store->record());
        // The login lands in another folder: what was published went elsewhere.
        store->setRemoteFolder("/elsewhere");
        EXPECT_TRUE(store->record().files.empty());
        // The journal was emptied by the save before, so its length gives no reason to write the
        // record again. The changed folder must, because the check below reads the record file
        // without the journal.
        ASSERT_TRUE(store->save());
    }
    PublishRecord moved;
    ASSERT_TRUE(parseRecord(readBytes(recordPath), moved));
    EXPECT_EQ(moved.remoteFolder, "/elsewhere");
    EXPECT_TRUE(moved.files.empty());
}

TEST(PublishRecordStoreTest, AFolderThatCannotBeMadeIsTold) {
    TempFolder tmp;
    // An ordinary file takes the place of a parent folder, so the folders below it cannot be made.
    // This fails for root as well, which a folder without write permission would not.
    writeBytes(tmp.path() + "state", "a file where the folder would go");
    PublishRecordStore store(tmp.path() + "state/orvel/publish", "a@ftp://h:21", "/site");
    EXPECT_EQ(store.open(), PublishRecordStore::Opened::Unusable);
    EXPECT_NE(store.why().find("is not a folder"), std::string::npos) << store.why();
    PublishRecordStore homeless("", "a@ftp://h:21", "/site");
    EXPECT_EQ(homeless.open(), PublishRecordStore::Opened::Unusable);
}

// A file counts as unchanged when both its size and its time match the record. The digest is left
// empty then, to tell the caller that the recorded one still holds.
TEST(PublishScanTest, OnlyFilesChangedSinceTheirRecordAreRead) {
    sitetest::SiteFolderFixture site;
    site.write("same.htm", "unchanged bytes");
    site.write("touched.htm", "touched");
    site.write("new.htm", "brand new");
    site.write("sub/changed.htm", "changed");
    // Where the records are kept, should that be inside the site: never walked.
    site.write("state/orvel/publish/0123.record", "record");
    std::map<std::string, PublishedFile> published;
    auto stateOf = [&](const std::string& path) {
        struct stat st {};
        ::stat(site.path(path).c_str(), &st);
        return std::pair<std::uint64_t, std::int64_t>(st.st_size,
                                                      st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec);
    };
    const auto same = stateOf("same.htm");
    published["same.htm"] = {same.first, same.second, digestA, {}, false};
    const auto touched = stateOf("touched.htm");
    // The size agrees and the time is off by a single nanosecond, which is enough for the file to
    // be read. A comparison in whole seconds would miss it.
    published["touched.htm"] = {touched.first, touched.second + 1, digestA, {}, false};
    published["sub/changed.htm"] = {1, 1, digestA, {}, false};

    std::atomic<bool> cancel{false};
    ScanProgress progress;
    const LocalScan scan =
        scanSiteFolder(site.root(), published, cancel, &progress, {site.path("state/orvel/publish")});
    ASSERT_TRUE(scan.error.empty());
    EXPECT_TRUE(scan.refused.empty());
    // Five files were written; the one in the excluded folder is missing from the count.
    ASSERT_EQ(scan.files.size(), 4u);
    std::map<std::string, std::string> digests;
    for (const auto& f : scan.files) digests[f.path] = f.sha256;
    EXPECT_EQ(digests.at("same.htm"), "") << "not read";
    EXPECT_EQ(digests.at("touched.htm"), hex(ftp::digest::sha256("touched")));
    EXPECT_EQ(digests.at("new.htm"), hex(ftp::digest::sha256("brand new")));
    EXPECT_EQ(digests.at("sub/changed.htm"), hex(ftp::digest::sha256("changed")));
    // The bytes are those of touched.htm, new.htm and sub/changed.htm, 23 together. The 15 bytes
    // of same.htm are not among them, though the file itself is counted on the next line.
    EXPECT_EQ(progress.bytesRead.load(), 7u + 9u + 7u);
    EXPECT_EQ(progress.files.load(), 4u);
    // The files come sorted by path: new.htm, same.htm, sub/changed.htm, touched.htm. The map
    // above would hide a wrong order, so the list itself is checked.
    EXPECT_EQ(scan.files[1].path, "same.htm");
    EXPECT_EQ(scan.files[2].path, "sub/changed.htm");

    // Cancelled, the walk ends without reading on.
    cancel.store(true);
    EXPECT_TRUE(scanSiteFolder(site.root(), {}, cancel).cancelled);
}

TEST(PublishScanTest, UnreadableFilesAndFoldersGetALine) {
    sitetest::SiteFolderFixture site;
    testsupport::handOver(site.root());
    // As an unprivileged user, so that the files it may not read stay unread.
    testsupport::runUnprivileged([&] {
        site.write("ok.htm", "ok");
        site.write("locked.htm", "secret");
        ASSERT_EQ(::chmod(site.path("locked.htm").c_str(), 0), 0);
        site.write("closed/page.htm", "inside");
        // With mode 0 the folder cannot be listed, so it gets one line and the page inside gets
        // none. The mode is given back further down, as the folder could not be emptied without
        // it.
        ASSERT_EQ(::chmod(site.path("closed").c_str(), 0), 0);
        std::atomic<bool> cancel{false};
        const LocalScan scan = scanSiteFolder(site.root(), {}, cancel);
        std::vector<std::string> refused;
        for (const auto& r : scan.refused) refused.push_back(r.path + ": " + r.why);
        EXPECT_EQ(refused, (std::vector<std::string>{"closed: " + pt::folderCannotRead("Permission denied"),
                                                     "locked.htm: " + pt::cannotRead("Permission denied")}));
        ASSERT_EQ(scan.files.size(), 1u);
        EXPECT_EQ(scan.files[0].path, "ok.htm");
        ::chmod(site.path("closed").c_str(), 0700);
        // A site folder that is missing altogether is an error of the whole scan, not a refused
        // entry.
        EXPECT_FALSE(scanSiteFolder(site.path("missing"), {}, cancel).error.empty());
    });
}

// SHA-256 works on blocks of 64 bytes and adds at least 9 bytes of padding. So 55 bytes still fit
// one block and 56 need a second, as 119 fit two and 120 need a third.
TEST(Sha256Pieces, AnySplitGivesTheWholeDigest) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += static_cast<char>(i * 7);
    for (std::size_t length : {0, 1, 55, 56, 63, 64, 65, 119, 120, 128, 300}) {
        // This only shows that pieces and whole agree with each other; the published digest at the
        // end ties both to the standard.
        const std::string whole = ftp::digest::sha256(text.substr(0, length));
        // Short texts are cut at every place, longer ones at every 13th byte to save time. A cut
        // at 0 or at the full length also feeds in an empty piece.
        for (std::size_t cut = 0; cut <= length; cut += (length > 64 ? 13 : 1)) {
            ftp::digest::Sha256 pieces;
            pieces.add(std::string_view(text).substr(0, cut));
            pieces.add(std::string_view(text).substr(cut, length - cut));
            EXPECT_EQ(pieces.finish(), whole) << length << " cut at " << cut;
        }
    }
    // FIPS 180-4's two-block message.
    EXPECT_EQ(hex(ftp::digest::sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace site
