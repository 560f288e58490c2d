// SPDX-License-Identifier: GPL-3.0-or-later
// Tests for record files on disk: the private folder, the writer, the journal and the scan at start.
#include "recovery/OrphanRecords.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/resource.h>
#include <chrono>
#include <fstream>
#include <iostream>
#include <random>
#include <set>

#include <fcntl.h>

#include "RecoveryTestSupport.h"
#include "common/OwnLinks.h"
#include "common/SafeFile.h"
#include "support/ChildProcesses.h"
#include "support/ScratchMounts.h"

namespace recovery {

using namespace std::string_literals;
using namespace recoverytest;
using recovery::FileState;
using recovery::OrphanRecords;
using recovery::RecordInfo;
using recovery::RecoveryWriter;

namespace {

// A failed ASSERT leaves only this helper: the test is marked as failed, but its caller goes on
// with the next line.
void writeFile(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(common::safefile::writeFileSafely(path, bytes.data(), bytes.size())) << path;
}

// The result of the read is dropped, so a file that cannot be read shows up only where the caller
// compares the bytes.
std::string readFile(const std::string& path) {
    std::string out;
    common::safefile::readWholeFile(path, out);
    return out;
}

// Looks at a link itself, not at what it points to. When the path is not there, the zeroed struct
// gives mode 0, which matches none of the modes the tests expect.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// A document editing session in a child process that ends without clean-up
// after its edits are on disk, leaving its record behind as a crash would.
struct Session {
    std::string folder;
    std::string page;  // the file the text is loaded from; "" for a new document
    RecordInfo info;
    // Called in the child once the text is loaded and the file's identity taken, but before the
    // first edit, so a change made here leaves the journal with an identity that no longer fits
    // the file.
    std::function<void()> afterLoad = [] {};  // e.g. another program changes the file
    std::uint64_t stepBytes = recovery::DocumentJournal::defaultStepBytes;
    std::uint64_t fileBaseFrom = recovery::DocumentJournal::defaultFileBaseFrom;
    // Any value but RLIM_INFINITY makes writes past that size fail in the child, which is how a
    // full disk is imitated.
    rlim_t fileSizeLimit = RLIM_INFINITY;
    bool unprivileged = false;
    std::string* failure = nullptr;          // where the writer's failure goes (a pipe would do as well)
    RecoveryWriter::BaseWay* way = nullptr;  // how the record's base was made

    // Gives true when the child made its edits and sent its whole report through the pipe. The
    // edits work on the child's copy of memory: whatever they assign to captured variables is lost
    // to the test, which learns of the child only through the pipe, this result and the files on
    // disk.
    bool run(const std::function<void(Typist&)>& edits) const {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        const bool ok = inChild(
            [&] {
                ::close(fds[0]);
                // With SIGXFSZ ignored, a write beyond the limit fails with EFBIG, "File too
                // large". Left at its default, the signal would end the child before the writer
                // could report anything.
                if (fileSizeLimit != RLIM_INFINITY) {
                    ::signal(SIGXFSZ, SIG_IGN);
                    const rlimit limit{fileSizeLimit, fileSizeLimit};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                }
                // Left to the operating system when the child ends, like a crash.
                auto* writer = new RecoveryWriter(folder, std::chrono::milliseconds(5));
                auto* text = new StringText;
                // The text is read before its identity is taken and before afterLoad runs; the
                // cases about a page changed between loading and the first edit rest on this
                // order.
                if (!page.empty()) common::safefile::readWholeFile(page, text->bytes);
                auto* journal = new recovery::DocumentJournal(*writer, *text, info, stepBytes, fileBaseFrom);
                journal->markSaved(info, !page.empty(), page.empty() ? std::nullopt : recovery::identityOfFile(page));
                afterLoad();
                Typist typist{*text, *journal, writer};
                edits(typist);
                // Everything typed has to be on disk before the child ends, because no destructor
                // runs to write the rest.
                typist.flush();
                // The way of the base first, then the failure.
                const std::string why = std::to_string(static_cast<int>(writer->baseWay(journal->recordId()))) +
                                        writer->takeFailure().value_or("");
                return ::write(fds[1], why.data(), why.size()) == static_cast<ssize_t>(why.size());
            },
            unprivileged);
        ::close(fds[1]);
        // The parent has closed its own writing end just above; were it still open, the loop below
        // would wait for an end of file that never comes.
        std::string why;
        char buf[512];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) why.append(buf, static_cast<std::size_t>(n));
        ::close(fds[0]);
        // The report begins with one digit for the way and goes on with the failure text, so
        // "2File too large" gives the way numbered 2 and the failure "File too large". This holds
        // as long as the enum's values stay below 10.
        if (way && !why.empty()) *way = static_cast<RecoveryWriter::BaseWay>(why[0] - '0');
        if (failure) *failure = why.empty() ? why : why.substr(1);
        return ok;
    }
};

// Gives each test a scratch folder with one saved page in it. The records' folder is only named
// here, not made, so that the tests also cover its creation.
class RecoveryFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder = dir / "state/orvel/recovery";
        page = dir / "site/page.htm";
        std::filesystem::create_directories(dir / "site");
        // The page holds a zero byte and a byte that is not valid UTF-8, so code that stops at a
        // terminator or decodes the text would lose bytes. The s suffix is needed: as a plain
        // literal the string would end at the zero.
        writeFile(page, "<P>saved\0\xff</P>"s);
        // As in a running editor: a save here replaces a page whose only
        // other name is a record's base.
        common::safefile::addOwnLinkFolder(folder);
    }
    // The registration is made outside the fixture's members and does not end with them, so it has
    // to be taken back with the same path.
    void TearDown() override { common::safefile::removeOwnLinkFolder(folder); }

    // Returns a session by value, so that a test can change its copy. The file name stands in it
    // twice, as the page to load and in the info; a test that moves the page has to set both.
    Session session() const { return Session{folder, page, RecordInfo{page, 1, false}}; }

    ScratchDir dir;
    std::string folder;
    std::string page;
};

TEST(RecoveryFolderPath, FollowsTheStateFolderRule) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // An absolute state folder is used, with or without a slash at its end; a relative, empty or
    // unset one falls back to .local/state under the home folder.
    const std::vector<Case> cases{
        {"/var/state", "/home/u", "/var/state/orvel/recovery"},
        {"/var/state/", "/home/u", "/var/state/orvel/recovery"},
        {"relative/state", "/home/u", "/home/u/.local/state/orvel/recovery"},
        {"", "/home/u", "/home/u/.local/state/orvel/recovery"},
        {nullptr, "/home/u", "/home/u/.local/state/orvel/recovery"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recovery::recoveryFolderPath(c.xdg, c.home), c.expected) << (c.xdg ? c.xdg : "(unset)");
}

TEST_F(RecoveryFiles, TheFolderIsPrivateOrSaysWhyNot) {
    struct Case {
        const char* what;
        // Runs in the test's own process and with its rights, before the child tries to open the
        // path.
        std::function<std::string()> prepare;  // gives the folder path to open
        bool unprivileged;
        std::string error;  // "" when the folder opens
    };
    const std::vector<Case> cases{
        {"made with every folder on the way", [&] { return dir / "a/b/recovery"; }, false, ""},
        {"an open folder is narrowed",
         [&] {
             std::filesystem::create_directories(dir / "wide");
             ::chmod((dir / "wide").c_str(), 0777);
             return dir / "wide";
         },
         false, ""},
        {"a file in its place",
         [&] {
             writeFile(dir / "file", "x");
             return dir / "file";
         },
         false, "is not a folder"},
        {"a symbolic link in its place",
         [&] {
             std::filesystem::create_directories(dir / "real");
             std::filesystem::create_symlink(dir / "real", dir / "link");
             return dir / "link";
         },
         false, "is not a folder"},
        {"a parent the user may not write",
         [&] {
             // Mode 0555 does not hold root back, so this case needs the unprivileged child to
             // meet the refusal when the tests run as root.
             std::filesystem::create_directories(dir / "locked");
             ::chmod((dir / "locked").c_str(), 0555);
             return dir / "locked/recovery";
         },
         true, "Permission denied"},
        {"another user's folder",
         [&] {
             std::filesystem::create_directories(dir / "theirs");
             if (::geteuid() == 0) ::chown((dir / "theirs").c_str(), kNobody, kNogroup);
             return dir / "theirs";
         },
         ::geteuid() != 0, "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.prepare();
        // As root the other-user case runs as root against nobody's folder,
        // otherwise as nobody against the caller's.
        const bool ok = inChild(
            [&] {
                const recovery::OpenedFolder opened = recovery::openRecoveryFolder(path, true);
                if (c.error.empty()) return opened.fd.valid() && opened.error.empty();
                // A refusal has to carry both the reason and the path, so that the message can be
                // understood without knowing what was opened.
                return !opened.fd.valid() && opened.error.find(c.error) != std::string::npos &&
                       opened.error.find(path) != std::string::npos;
            },
            c.unprivileged);
        EXPECT_TRUE(ok);
        if (c.error.empty()) {
            // Read from the disk after the child has ended. It covers the folder just made as well
            // as the one that was 0777 before it was opened.
            EXPECT_EQ(modeOf(path), 0700u);
        }
    }
    // The folders made on the way are as private as the last one; this one was made for
    // a/b/recovery in the first case.
    EXPECT_EQ(modeOf(dir / "a"), 0700u);
}

TEST_F(RecoveryFiles, UnsavedTextOutlivesItsProgramByteForByte) {
    const auto before = recovery::wallClockMs();
    ASSERT_TRUE(session().run([](Typist& t) {
        // Position 3 lies right after the opening tag. The three edits touch the middle, the start
        // and the end of the text, and the last one adds a UTF-8 lead byte with no continuation
        // byte after it, then a zero.
        t.insert(3, allByteValues());
        t.erase(0, 1);
        t.insert(t.text.bytes.size(), "\xc3(\0"s);
    }));
    // The same three edits in the same order on a plain string; another order would shift the
    // positions and give another text.
    std::string expected = "<P>saved\0\xff</P>"s;
    expected.insert(3, allByteValues());
    expected.erase(0, 1);
    expected += "\xc3(\0"s;

    OrphanRecords found(folder);
    ASSERT_EQ(found.records().size(), 1u);
    const recovery::FoundRecord& r = found.records()[0];
    EXPECT_EQ(r.content.text, expected);
    EXPECT_EQ(r.content.info, (RecordInfo{page, 1, false}));
    EXPECT_EQ(r.file, FileState::Unchanged);
    EXPECT_FALSE(r.content.endLost);
    // The time of the last change has to lie between the clock read before the session and the
    // clock now.
    EXPECT_GE(r.content.lastChangeMs, before);
    EXPECT_LE(r.content.lastChangeMs, recovery::wallClockMs());
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + "/" + r.name), 0600u);
    EXPECT_EQ(readFile(page), "<P>saved\0\xff</P>"s) << "the document file is never written";

    found.discard(0);
    EXPECT_EQ(filesIn(folder), 0u);
}

TEST_F(RecoveryFiles, ALiveRecordIsNeitherOfferedNorTouched) {
    // The writer stays alive past the scan below, and that sets this record apart from one left by
    // a session that has ended.
    RecoveryWriter writer(folder, std::chrono::milliseconds(5));
    StringText text;
    text.bytes = readFile(page);
    recovery::DocumentJournal journal(writer, text, {page, 1, false});
    journal.markSaved({page, 1, false}, true, recovery::identityOfFile(page));
    Typist typist{text, journal};
    typist.insert(0, "live ");
    typist.settle();
    writer.flush();
    ASSERT_EQ(filesIn(folder), 1u);
    // Taking the first entry is sound because the count of exactly one has just been asserted;
    // dereferencing the iterator of an empty folder would be undefined.
    const auto entry = *std::filesystem::directory_iterator(folder);
    const std::string bytes = readFile(entry.path());

    {
        // The scan of a second copy of the program: the record is locked.
        OrphanRecords found(folder);
        EXPECT_TRUE(found.records().empty());
        EXPECT_TRUE(found.unreadable().empty());
        // Nothing was offered, so even a request to discard everything must leave the live record
        // alone; the comparison after the block checks its bytes.
        found.discardAll();
    }
    EXPECT_EQ(readFile(entry.path()), bytes);
}

TEST_F(RecoveryFiles, SavingUndoingAndClosingRemoveTheRecord) {
    RecoveryWriter writer(folder, std::chrono::milliseconds(5));
    StringText text;
    text.bytes = readFile(page);
    const RecordInfo info{page, 1, false};
    auto journal = std::make_unique<recovery::DocumentJournal>(writer, text, info);
    journal->markSaved(info, true, recovery::identityOfFile(page));
    Typist typist{text, *journal};
    // The files are counted only after the flush, since the writer may still have work waiting
    // before it. Each step starts from the count the step before it has checked.
    const auto recordsAfter = [&](const std::function<void()>& action) {
        action();
        typist.settle();
        writer.flush();
        return filesIn(folder);
    };
    EXPECT_EQ(recordsAfter([&] { typist.insert(0, "a"); }), 1u);
    EXPECT_EQ(recordsAfter([&] {
                  // The page is written first, so that the identity passed to markSaved is that of
                  // the saved file and not of the one it replaced.
                  writeFile(page, text.bytes);
                  journal->markSaved(info, true, recovery::identityOfFile(page));
              }),
              0u);
    EXPECT_EQ(recordsAfter([&] { typist.erase(0, 1); }), 1u);
    // No text is put back here: the call alone tells the journal that nothing is unsaved, and the
    // record goes.
    EXPECT_EQ(recordsAfter([&] { journal->markUnchanged(); }), 0u) << "undo back to the save point";
    EXPECT_EQ(recordsAfter([&] { typist.insert(2, "b"); }), 1u);
    // The typist holds a reference to this journal, so no edit may be made through it from here
    // on.
    journal.reset();
    writer.flush();
    EXPECT_EQ(filesIn(folder), 0u) << "document closed";
    EXPECT_FALSE(writer.takeFailure());
}

TEST_F(RecoveryFiles, TheFileOnDiskDecidesHowTheTextComesBack) {
    struct Case {
        const char* what;
        std::function<void(Session&)> setUp;
        std::function<void()> afterCrash;
        bool offered;
        // Looked at only when the record is offered; in the last case it is a mere filler.
        FileState state;
    };
    // In the third case the page gets its first bytes back after the crash and is still reported
    // as changed: equal bytes at the scan are not enough when the file had already changed before
    // the first edit. In the last case the page equals the recovered text, so there is nothing
    // left to offer.
    const std::vector<Case> cases{
        {"file as it was", [](Session&) {}, [] {}, true, FileState::Unchanged},
        {"file changed after the record began", [](Session&) {}, [&] { writeFile(page, "changed"); }, true,
         FileState::Changed},
        {"file changed between loading and the first edit",
         [&](Session& s) { s.afterLoad = [&] { writeFile(page, "changed"); }; },
         [&] { writeFile(page, "<P>saved\0\xff</P>"s); }, true, FileState::Changed},
        {"file deleted since", [](Session&) {}, [&] { std::filesystem::remove(page); }, true, FileState::Missing},
        {"new document", [](Session& s) { s.page.clear(); }, [] {}, true, FileState::NoFile},
        {"file already holds the unsaved text", [](Session&) {}, [&] { writeFile(page, "edit <P>saved\0\xff</P>"s); },
         false, FileState::NoFile},
    };
    // Each case runs with both kinds of base, since the state reported for the file must not
    // depend on where the base is kept. A threshold of 0 lets a page of any size serve as its own
    // base.
    for (const bool fileBase : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fileBase ? ", the file as base" : ", a copy as base"));
            // The round before may have changed or deleted the page, so it is written again.
            writeFile(page, "<P>saved\0\xff</P>"s);
            Session s = session();
            if (fileBase) s.fileBaseFrom = 0;
            c.setUp(s);
            ASSERT_TRUE(s.run([](Typist& t) { t.insert(0, "edit "); }));
            c.afterCrash();
            const std::string onDisk = readFile(page);
            {
                OrphanRecords found(folder);
                ASSERT_EQ(found.records().size(), c.offered ? 1u : 0u);
                if (c.offered) {
                    EXPECT_EQ(found.records()[0].file, c.state);
                    // A new document starts from an empty text, so only the inserted word comes
                    // back.
                    EXPECT_EQ(found.records()[0].content.text, s.page.empty() ? "edit " : "edit <P>saved\0\xff</P>"s);
                    found.discardAll();
                }
            }
            EXPECT_EQ(filesIn(folder), 0u) << "an outdated record is deleted, others on request";
            EXPECT_EQ(readFile(page), onDisk);
        }
}

// Records as a program that was killed during or just after a save leaves
// them: the base, an edit, the saving mark (with the saved bytes' digest or,
// for a large text, without), perhaps an edit after it.
TEST_F(RecoveryFiles, ASavingMarkRetiresARecordWhoseFileHoldsTheSavedText) {
    const std::string base = "<P>saved\0\xff</P>"s, text = "edit " + base;
    struct Case {
        const char* what;
        bool withDigest;
        bool separateBase;  // a base file that is not there any more
        bool editAfter;
        std::string onDisk;
        bool offered;
        // The record is moved aside as unreadable, which is neither an offer nor a quiet deletion.
        bool damaged;
    };
    // The file's bytes are compared with the text as it was at the saving mark. With a digest in
    // the mark this works even when the base is gone; without one the text has to be rebuilt from
    // the base, so the last case can only be moved aside. An edit after the mark is unsaved
    // whatever the file holds, so that record is still offered.
    const std::vector<Case> cases{
        {"the file holds the saved bytes", true, false, false, text, false, false},
        {"the file holds the saved text, no digest", false, false, false, text, false, false},
        {"the save did not go through", true, false, false, base, true, false},
        {"the save did not go through, no digest", false, false, false, base, true, false},
        {"an edit after the save", true, false, true, text, true, false},
        {"the saved file holds it, the base is gone", true, true, false, text, false, false},
        {"the base is gone, no digest", false, true, false, text, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        std::filesystem::create_directories(folder);
        writeFile(page, c.onDisk);
        recovery::RecordHeader h;
        h.info = {page, 1, false};
        h.basis = {true, true, recovery::digestOf(base)};
        // The header names a base file that is never written to the folder, and the record then
        // carries no text of its own: both the base given to encodeHeader and the bytes after the
        // header are empty.
        if (c.separateBase) {
            h.basis.digestKnown = false;
            h.separateBase = recovery::BaseIdentity{1, 2, base.size(), 3};
        }
        std::string record = recovery::encodeHeader(h, c.separateBase ? "" : base) + (c.separateBase ? "" : base);
        recovery::appendInsert(record, 1, 0, "edit ");
        recovery::appendSaving(record, 2, page, c.withDigest ? std::optional(recovery::digestOf(text)) : std::nullopt);
        if (c.editAfter) recovery::appendInsert(record, 3, 0, "more ");
        writeFile(folder + "/r.orvr", record);
        ::chmod((folder + "/r.orvr").c_str(), 0600);
        OrphanRecords found(folder);
        EXPECT_EQ(found.records().size(), c.offered ? 1u : 0u);
        EXPECT_EQ(found.movedCount(), c.damaged ? 1u : 0u);
        // The state is measured against the base, not the saved text: in the case with an edit
        // after the save the page holds "edit " and the base, so it counts as changed.
        if (c.offered) EXPECT_EQ(found.records()[0].file, c.onDisk == base ? FileState::Unchanged : FileState::Changed);
        found.keepAll();
        // keepAll leaves offered records where they are; retired ones are deleted and damaged ones
        // moved by then, so the file is there exactly when it was offered.
        EXPECT_EQ(std::filesystem::exists(folder + "/r.orvr"), c.offered);
    }
}

// Gives 0 when the path cannot be looked up, so two paths that are not there would compare as
// equal; the tests make sure that the base exists first.
ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Appends to the file where it is, as a logger or `echo >>` would.
void appendInPlace(const std::string& path, const std::string& bytes) {
    // Opening without O_CREAT or O_TRUNC keeps the inode and its bytes. A record's base that is a
    // hard link to the page therefore gets the appended bytes too, which it would not if a new
    // file took the page's place.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// The record's separate base in `folder`, "" when there is none.
std::string separateBaseIn(const std::string& folder) {
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".orvb") return e.path();
    return {};
}

TEST_F(RecoveryFiles, TheDocumentsFileIsTheBaseWhileTheTextIsStillItsFile) {
    const std::string saved = "<P>saved\0\xff</P>"s;
    using Way = RecoveryWriter::BaseWay;
    struct Case {
        const char* what;
        std::function<void(Session&)> setUp;
        std::function<void(Typist&)> edits;
        Way way;  // of the record's base when the session ended
        FileState state;
        std::string text;
    };
    // The flush between the two inserts has the base made from the first edit alone; the second
    // edit then meets a record that already exists.
    const auto edit = [](Typist& t) {
        t.insert(0, "edit ");
        t.flush();
        t.insert(t.text.bytes.size(), "!");
    };
    // A link is taken only while the page has one name and still is the file that was loaded. A
    // second name leads to a copy of the file, and a page that no longer matches leads to a copy
    // of the text held in memory, stored in the record itself.
    const std::vector<Case> cases{
        {"a page of one name: linked", [](Session&) {}, edit, Way::Link, FileState::Unchanged, "edit " + saved + "!"},
        {"a page with a second name of the user's: copied",
         [&](Session&) { std::filesystem::create_hard_link(page, dir / "site/other-name.htm"); }, edit, Way::FileCopy,
         FileState::Unchanged, "edit " + saved + "!"},
        {"a page changed between loading and the first edit: the text is copied",
         [&](Session& s) { s.afterLoad = [&] { writeFile(page, "changed"); }; }, edit, Way::Inline, FileState::Changed,
         "edit " + saved + "!"},
        {"a linked page written into by another program: the text is copied", [](Session&) {},
         [&](Typist& t) {
             // The first flush has linked the page, so the append reaches the base as well. The
             // next edit has to bring the record over to a copy of the text, without the appended
             // bytes, or the unsaved text could not be rebuilt.
             t.insert(0, "edit ");
             t.flush();
             appendInPlace(page, " appended");
             t.insert(t.text.bytes.size(), "!");
         },
         Way::Inline, FileState::Changed, "edit " + saved + "!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // The name made by the second case has to go, or the page of a later case could have two
        // names and would not be linked.
        std::filesystem::remove(dir / "site/other-name.htm", ec);
        writeFile(page, saved);
        Session s = session();
        s.fileBaseFrom = 0;
        // No case expects None, so a session that reports no way cannot pass by accident.
        Way way = Way::None;
        s.way = &way;
        c.setUp(s);
        ASSERT_TRUE(s.run(c.edits));
        EXPECT_EQ(way, c.way);
        const std::string base = separateBaseIn(folder);
        EXPECT_EQ(!base.empty(), c.way == Way::Link || c.way == Way::FileCopy) << "a base beside the record";
        if (!base.empty()) {
            EXPECT_EQ(readFile(base), saved);
            // A linked base is the page's own inode and shares its mode; narrowing it would change
            // the user's file. A copy is a new file and gets 0600.
            EXPECT_EQ(modeOf(base), c.way == Way::Link ? modeOf(page) : 0600u);
            EXPECT_EQ(inodeOf(base) == inodeOf(page), c.way == Way::Link);
        }
        {
            OrphanRecords found(folder);
            ASSERT_EQ(found.records().size(), 1u);
            EXPECT_EQ(found.records()[0].content.text, c.text);
            EXPECT_EQ(found.records()[0].file, c.state);
            EXPECT_TRUE(found.unreadable().empty());
            found.discardAll();
        }
        EXPECT_EQ(filesIn(folder), 0u) << "the base goes with its record";
        struct stat st {};
        ::stat(page.c_str(), &st);
        // Once the base is discarded, a linked page is back to one name. The copied page keeps
        // two, its own and the user's, and so shows that only the record's files were removed.
        EXPECT_EQ(st.st_nlink, c.way == Way::FileCopy ? 2u : 1u);
    }
}

TEST_F(RecoveryFiles, ABaseThatCannotBeUsedMovesItsRecordAside) {
    const std::string saved = "<P>saved\0\xff</P>"s;
    struct Case {
        const char* what;
        std::function<void(const std::string& base)> afterCrash;
        std::string reason;
    };
    // The base is a link to the page here, so appending to the page changes the base too. In the
    // last case the link leads to exactly the right bytes and is refused all the same, with the
    // reason given for a base that is not there.
    const std::vector<Case> cases{
        {"the linked page written into since", [&](const std::string&) { appendInPlace(page, "more"); },
         "the record's copy of the text was changed by another program"},
        {"the base deleted", [](const std::string& base) { std::filesystem::remove(base); },
         "the record's copy of the text is missing"},
        {"a link in the base's place",
         [&](const std::string& base) {
             writeFile(dir / "look-alike", saved);
             std::filesystem::remove(base);
             std::filesystem::create_symlink(dir / "look-alike", base);
         },
         "the record's copy of the text is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Also clears the damaged folder of the case before, whose files would otherwise be
        // counted again.
        std::filesystem::remove_all(folder, ec);
        writeFile(page, saved);
        Session s = session();
        s.fileBaseFrom = 0;
        ASSERT_TRUE(s.run([](Typist& t) { t.insert(0, "edit "); }));
        const std::string base = separateBaseIn(folder);
        ASSERT_FALSE(base.empty());
        c.afterCrash(base);
        const std::string onDisk = readFile(page);
        {
            OrphanRecords found(folder);
            EXPECT_TRUE(found.records().empty());
            ASSERT_EQ(found.unreadable().size(), 1u);
            EXPECT_EQ(found.unreadable()[0].reason, c.reason);
            EXPECT_EQ(found.movedCount(), 1u);
        }
        std::set<std::string> moved;
        for (const auto& e : std::filesystem::directory_iterator(folder + "/damaged"))
            moved.insert(e.path().filename());
        // A record and its base share their name up to the extension: x.orvb belongs to x.orvr.
        const std::string record = std::filesystem::path(base).stem().string() + ".orvr";
        if (std::filesystem::is_symlink(folder + "/damaged/" + std::filesystem::path(base).filename().string()))
            EXPECT_EQ(readFile(dir / "look-alike"), saved) << "the link moved, what it points to untouched";
        EXPECT_TRUE(moved.count(record));
        // A count of one means that neither the record nor its base was left beside the damaged
        // folder.
        EXPECT_EQ(filesIn(folder), 1u) << "only the damaged folder is left";
        EXPECT_EQ(readFile(page), onDisk);
    }
}

// On file systems of the test's own: the records' folder on another file
// system than the page (the page is copied there, in several steps when it
// is large), and both on one that clones files.
TEST_F(RecoveryFiles, AFileElsewhereIsCopiedAndOneThatClonesIsCloned) {
    RUN_WITH_OWN_MOUNTS();
    using Way = RecoveryWriter::BaseWay;
    struct Case {
        const char* what;
        std::uint64_t pageBytes;
        Way way;
    };
    const std::vector<Case> cases{
        {"the folder on a tmpfs", 100000, Way::FileCopy},
        {"the folder on a tmpfs, a page of several copy steps", std::uint64_t{150} << 20, Way::FileCopy},
        {"page and folder on XFS", 100000, Way::Clone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool xfs = c.way == Way::Clone;
        // An optional, because the kind of mount is chosen in the loop; it is destroyed at the end
        // of each round, before the next case mounts its own.
        std::optional<testsupport::ScratchMount> mount;
        if (xfs)
            mount.emplace(testsupport::ScratchMount::xfs(dir / "xfs", dir / "xfs.img"));
        else
            mount.emplace(testsupport::ScratchMount::tmpfs(dir / "state", std::uint64_t{200} << 20));
        // XFS may not be available where the tests run, so that case is left out with a note. A
        // tmpfs that cannot be mounted fails the test.
        if (!mount->mounted()) {
            if (xfs) {
                std::cout << "[ NOTE     ] " << c.what << " left out: " << mount->why() << "\n";
                continue;
            }
            FAIL() << mount->why();
        }
        Session s = session();
        if (xfs) {
            // Both paths have to lie on the XFS mount, since a clone cannot cross file systems. In
            // the other cases the mount covers only the state folder, and the page stays outside
            // it.
            s.folder = dir / "xfs/state/recovery";
            s.page = dir / "xfs/page.htm";
            s.info.fileName = s.page;
        }
        std::string start(c.pageBytes, '\0');
        // Letters in a field of zeros, 4093 bytes apart: 'a' at 0, 'l' at 4093. Within blocks of
        // 4096 bytes each letter sits three bytes earlier than the one before, so a block that was
        // lost or copied to the wrong place changes the digest.
        for (std::size_t i = 0; i < start.size(); i += 4093) start[i] = static_cast<char>('a' + i % 26);
        writeFile(s.page, start);
        s.fileBaseFrom = 0;
        Way way = Way::None;
        s.way = &way;
        ASSERT_TRUE(s.run([](Typist& t) {
            t.insert(1, "edit");
            t.flush();
            t.erase(0, 1);
        }));
        EXPECT_EQ(way, c.way);
        const std::string base = separateBaseIn(s.folder);
        ASSERT_FALSE(base.empty());
        EXPECT_NE(inodeOf(base), inodeOf(s.page));
        // The base is a file of its own: nothing done to the page reaches it.
        appendInPlace(s.page, "written in place");
        OrphanRecords found(s.folder);
        ASSERT_EQ(found.records().size(), 1u);
        std::string expected = start;
        expected.insert(1, "edit");
        expected.erase(0, 1);
        // Comparing digests keeps a failure from printing texts of up to 150 MiB.
        EXPECT_EQ(recovery::digestOf(found.records()[0].content.text), recovery::digestOf(expected));
        // The page was appended to after the session, which makes it a changed file but leaves the
        // base, and so the text, intact.
        EXPECT_EQ(found.records()[0].file, FileState::Changed);
        found.discardAll();
        EXPECT_EQ(filesIn(s.folder), 0u);
        std::filesystem::remove(s.page);
    }
}

TEST_F(RecoveryFiles, TheBaseIsCopiedInStepsWhileEditsGoOn) {
    // A text of many steps with its gap in the middle; edits land before, inside
    // and after the part already copied, between steps.
    std::string start(300000, '\0');
    // The second term keeps the bytes from repeating every 256 positions: byte 0 is 0, while byte
    // 256 is 1792 + 1, which is 1 once cut to a char. A step copied from the wrong offset would
    // show.
    for (std::size_t i = 0; i < start.size(); ++i) start[i] = static_cast<char>(i * 7 + i / 251);
    writeFile(page, start);
    Session s = session();
    // At 10000 bytes a step, the 300000 bytes take about thirty steps, so many of the 200 edits
    // fall while the base is still being copied.
    s.stepBytes = 10000;
    int crossings = -1;
    std::string expected = start;
    const auto edits = [&](Typist& t) {
        t.text.gapAt = 150000;
        // A fixed seed, so that both runs below make the same edits; the product wraps around in
        // unsigned arithmetic. The choices depend on nothing but the seed and the length of the
        // text.
        std::uint64_t seed = 1;
        for (int i = 0; i < 200; ++i) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            // The added 1 lets an insert fall at the very end of the text.
            const std::uint64_t at = (seed >> 33) % (t.text.bytes.size() + 1);
            // An erase takes 1 to 50 bytes, so it is made only where 50 are left after the
            // position. Without that room the turn becomes an insert of 1 to 30 bytes.
            if (i % 3 == 0 && at + 50 <= t.text.bytes.size())
                t.erase(at, 1 + (seed >> 20) % 50);
            else
                t.insert(at, std::string(1 + (seed >> 24) % 30, static_cast<char>('a' + i % 26)));
            t.journal.step();
        }
        t.settle();
        crossings = t.text.crossings;
    };
    // The same edits on a plain string give the text to expect.
    {
        // Has a folder of its own, so that the scan at the end does not find this run's record
        // too. This run stays in the test's process because the crossings and the expected text
        // could not come back from a child.
        recovery::RecoveryWriter writer(dir / "scratch", std::chrono::milliseconds(5));
        StringText text;
        text.bytes = start;
        recovery::DocumentJournal journal(writer, text, {});
        Typist t{text, journal};
        edits(t);
        expected = text.bytes;
        EXPECT_EQ(crossings, 0) << "copying moves no text in the store";
    }
    ASSERT_TRUE(s.run(edits));
    OrphanRecords found(folder);
    ASSERT_EQ(found.records().size(), 1u);
    EXPECT_EQ(found.records()[0].content.text, expected);
}

TEST_F(RecoveryFiles, ALongJournalIsReplacedByAFreshBase) {
    ASSERT_TRUE(session().run([](Typist& t) {
        // Past the text's size plus 4 MiB of journal: the record starts again.
        for (int i = 0; i < 6; ++i) {
            t.insert(0, std::string(1 << 20, static_cast<char>('0' + i)));
            t.journal.step();
        }
        // The inserts all went to the front, so the text runs from the '5' block down to the '0'
        // block and then the page. Erasing 5 MiB takes '5' to '1' and leaves one MiB of '0'.
        t.erase(0, 5u << 20);
        t.insert(t.text.bytes.size(), "tail");
    }));
    OrphanRecords found(folder);
    ASSERT_EQ(found.records().size(), 1u);
    EXPECT_EQ(found.records()[0].content.text, std::string(1 << 20, '0') + "<P>saved\0\xff</P>tail"s);
    EXPECT_EQ(filesIn(folder), 1u);
    const auto size = std::filesystem::file_size(std::filesystem::directory_iterator(folder)->path());
    // The six inserts alone come to 6 MiB, whether they lie in the journal or in a base made along
    // the way. Only a base made after the erase, when little more than 1 MiB of text is left, can
    // bring the record below 3 MiB.
    EXPECT_LT(size, 3u << 20) << "the old journal went with the old base";
}

TEST_F(RecoveryFiles, BadRecordsAreMovedAsideOnceAndTheOthersStillOffered) {
    // Two crashed sessions on the same file, and one whose journal is cut.
    ASSERT_TRUE(session().run([](Typist& t) {
        t.insert(0, "first");
        t.settle();
        // A second entry after the first has settled; it is the one lost when the journal is cut
        // below.
        t.insert(5, " ");
    }));
    ASSERT_TRUE(session().run([](Typist& t) { t.insert(0, "second "); }));
    std::map<std::string, std::string> good;  // path -> record bytes
    for (const auto& e : std::filesystem::directory_iterator(folder)) good[e.path()] = readFile(e.path());
    ASSERT_EQ(good.size(), 2u);
    std::string sample;
    // Takes the record of the first session by its text, since the map is ordered by path and does
    // not tell which session wrote which file.
    for (const auto& [path, bytes] : good)
        if (bytes.find("second") == std::string::npos) sample = bytes;
    const auto privateFile = [&](const std::string& name, const std::string& bytes) {
        writeFile(folder + "/" + name, bytes);
        ::chmod((folder + "/" + name).c_str(), 0600);
    };
    // Three bytes short, the last entry is no longer whole. Its space is lost, and the record
    // still gives "first" and the saved text.
    privateFile("cutjournal.orvr", sample.substr(0, sample.size() - 3));

    std::filesystem::create_directory(folder + "/folder.orvr");
    ASSERT_EQ(::mkfifo((folder + "/fifo.orvr").c_str(), 0600), 0);
    writeFile(dir / "elsewhere.orvr", sample);
    std::filesystem::create_symlink(dir / "elsewhere.orvr", folder + "/link.orvr");
    // Shorter than the header's fixed part of 68 bytes.
    privateFile("cutheader.orvr", sample.substr(0, 40));
    privateFile("foreign.orvr", "not a record at all");
    privateFile("empty.orvr", "");
    // Random bytes over the middle of the base copy, which follows the
    // header's 68 fixed bytes, the name and the checksum.
    std::string scrambled = sample;
    std::mt19937 random(11);
    const std::size_t baseAt = 68 + page.size() + 4;
    // Replaces bytes 2 to 7 of the base, the ">saved" in it, and leaves its length alone, so the
    // header still fits and only a check of the content can find the damage. The fixed seed gives
    // the same bytes on every run.
    for (std::size_t i = 2; i < 8; ++i) scrambled[baseAt + i] = static_cast<char>(random());
    privateFile("scrambled.orvr", scrambled);
    // A whole header whose base is said to be longer than the file.
    privateFile("lying.orvr", recovery::encodeHeader({}, std::string(5000, 'x')) + std::string(1000, 'x'));
    // Without the record extension it is not a record at all, so it must be neither reported nor
    // moved.
    privateFile("notes.txt", "left alone");

    const std::map<std::string, std::string> expectedReasons{
        {"cutheader.orvr", "the record's header is cut short"},
        {"empty.orvr", "the record's header is cut short"},
        {"fifo.orvr", "is not a regular file"},
        {"folder.orvr", "is a folder"},
        {"foreign.orvr", "not a recovery record"},
        {"link.orvr", "is a symbolic link"},
        {"lying.orvr", "the record's copy of the text is cut short"},
        {"scrambled.orvr", "the record's copy of the text is damaged"},
    };
    const std::string damaged = folder + "/damaged";
    {
        OrphanRecords found(folder);
        // A multiset, because the order of the records found is not part of what is tested and
        // equal texts must not fall together.
        std::multiset<std::string> texts;
        int endLost = 0;
        for (const auto& r : found.records()) {
            texts.insert(r.content.text);
            endLost += r.content.endLost;
        }
        const std::string saved = "<P>saved\0\xff</P>"s;
        EXPECT_EQ(texts, (std::multiset<std::string>{"first " + saved, "second " + saved, "first" + saved}));
        EXPECT_EQ(endLost, 1) << "the cut journal gives back its text up to the last whole entry";
        std::map<std::string, std::string> reasons;
        for (const auto& u : found.unreadable()) {
            reasons[u.name] = u.reason;
            EXPECT_EQ(u.movedTo, damaged + "/" + u.name);
        }
        EXPECT_EQ(reasons, expectedReasons);
        EXPECT_EQ(found.movedCount(), expectedReasons.size());
        EXPECT_EQ(found.damagedFolder(), damaged);
        // Leaves the three good records for the second scan below.
        found.keepAll();
    }
    EXPECT_EQ(modeOf(damaged), 0700u);
    std::set<std::string> moved, left;
    for (const auto& e : std::filesystem::directory_iterator(damaged)) moved.insert(e.path().filename());
    for (const auto& e : std::filesystem::directory_iterator(folder)) left.insert(e.path().filename());
    std::set<std::string> badNames;
    for (const auto& [name, reason] : expectedReasons) badNames.insert(name);
    EXPECT_EQ(moved, badNames) << "each moved as it was, none lost";
    EXPECT_EQ(left.size(), 5u) << "the three good records, the notes and the damaged folder";
    EXPECT_TRUE(left.count("notes.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(damaged + "/link.orvr")) << "the link moved, not what it points to";
    // The link's target has to read as before: it was moved as a link, not copied or resolved.
    EXPECT_EQ(std::filesystem::read_symlink(damaged + "/link.orvr"), dir / "elsewhere.orvr");
    EXPECT_EQ(readFile(dir / "elsewhere.orvr"), sample);
    EXPECT_EQ(readFile(damaged + "/scrambled.orvr"), scrambled);

    // Met once: the next start finds only the good records. A new bad record
    // of a name already in the damaged folder goes beside the first.
    privateFile("empty.orvr", "");
    // The files moved by the first scan lie in the damaged folder, which is not searched again, so
    // the new empty record is the only one reported. Its name is taken there, so it becomes
    // empty-2.orvr and overwrites nothing.
    OrphanRecords again(folder);
    EXPECT_EQ(again.records().size(), 3u);
    ASSERT_EQ(again.unreadable().size(), 1u);
    EXPECT_EQ(again.unreadable()[0].movedTo, damaged + "/empty-2.orvr");
    EXPECT_EQ(readFile(page), "<P>saved\0\xff</P>"s);
}

TEST_F(RecoveryFiles, ALinkInTheDamagedFoldersPlaceIsNotFollowed) {
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(dir / "outside");
    std::filesystem::create_directory_symlink(dir / "outside", folder + "/damaged");
    writeFile(folder + "/bad.orvr", "not a record");
    ::chmod((folder + "/bad.orvr").c_str(), 0600);
    {
        OrphanRecords found(folder);
        ASSERT_EQ(found.unreadable().size(), 1u);
        // The record is still reported as unreadable, but an empty destination says that it stayed
        // where it was.
        EXPECT_EQ(found.unreadable()[0].movedTo, "");
        EXPECT_EQ(found.movedCount(), 0u);
    }
    EXPECT_EQ(filesIn(dir / "outside"), 0u) << "nothing moved out of the folder";
    EXPECT_EQ(readFile(folder + "/bad.orvr"), "not a record");
}

TEST_F(RecoveryFiles, AFolderOrDiskThatFailsIsReportedWithItsReason) {
    struct Case {
        const char* what;
        std::function<void(Session&)> setUp;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"a file where the folder should be",
         [&](Session&) {
             std::filesystem::create_directories(dir / "state");
             writeFile(dir / "state/orvel", "x");
         },
         "is not a folder"},
        {"a folder the user may not make",
         [&](Session& s) {
             std::filesystem::create_directories(dir / "state/orvel");
             ::chmod((dir / "state").c_str(), 0755);
             ::chmod((dir / "state/orvel").c_str(), 0555);
             // Root would get past the 0555 folder, so the child gives up its rights. An ordinary
             // user is held back already, and the child can keep the user it has.
             s.unprivileged = ::geteuid() == 0;
         },
         "Permission denied"},
        {"a full disk", [](Session& s) { s.fileSizeLimit = 4096; }, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        std::filesystem::remove_all(dir / "state", ec);
        std::string failure;
        Session s = session();
        s.failure = &failure;
        c.setUp(s);
        // The child that runs as another user still has to read the page it loads.
        if (s.unprivileged) ::chmod(page.c_str(), 0644);
        ASSERT_TRUE(s.run([](Typist& t) {
            // 100000 bytes are far beyond the 4096 allowed in the last case, so the record cannot
            // fit.
            t.insert(0, std::string(100000, 'x'));
            t.settle();
            // Another edit after the failure: the session has to go on without ending early, and
            // the reason must still be there to take at its end.
            t.insert(0, "more");
        }));
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
        // The message also has to name a path below the state folder, so that it tells where the
        // trouble is.
        EXPECT_NE(failure.find(dir / "state"), std::string::npos) << failure;
    }
}

}  // namespace

}  // namespace recovery
