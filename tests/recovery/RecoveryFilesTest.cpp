// SPDX-License-Identifier: GPL-3.0-or-later
// Tests for record files on disk: the private folder, the writer, the journal and the scan at start.
#include "recovery/OrphanRecords.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/resource.h>
#include <chrono>
#include <fstream>

#include <fcntl.h>

#include "RecoveryTestSupport.h"
#include "common/SafeFile.h"

namespace recovery {

using namespace std::string_literals;
using namespace recoverytest;
using recovery::FileState;
using recovery::OrphanRecords;
using recovery::RecordInfo;
using recovery::RecoveryWriter;

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(common::safefile::writeFileSafely(path, bytes.data(), bytes.size())) << path;
}

std::string readFile(const std::string& path) {
    std::string out;
    common::safefile::readWholeFile(path, out);
    return out;
}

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
    std::function<void()> afterLoad = [] {};  // e.g. another program changes the file
    std::uint64_t stepBytes = recovery::DocumentJournal::defaultStepBytes;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    bool unprivileged = false;
    std::string* failure = nullptr;  // where the writer's failure goes (a pipe would do as well)

    bool run(const std::function<void(Typist&)>& edits) const {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        const bool ok = inChild(
            [&] {
                ::close(fds[0]);
                if (fileSizeLimit != RLIM_INFINITY) {
                    ::signal(SIGXFSZ, SIG_IGN);
                    const rlimit limit{fileSizeLimit, fileSizeLimit};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                }
                // Left to the operating system when the child ends, like a crash.
                auto* writer = new RecoveryWriter(folder, std::chrono::milliseconds(5));
                auto* text = new StringText;
                if (!page.empty()) common::safefile::readWholeFile(page, text->bytes);
                auto* journal = new recovery::DocumentJournal(*writer, *text, info, stepBytes);
                journal->markSaved(info, !page.empty(), page.empty() ? std::nullopt : recovery::identityOfFile(page));
                afterLoad();
                Typist typist{*text, *journal};
                edits(typist);
                typist.settle();
                writer->flush();
                const std::string why = writer->takeFailure().value_or("");
                return ::write(fds[1], why.data(), why.size()) == static_cast<ssize_t>(why.size());
            },
            unprivileged);
        ::close(fds[1]);
        std::string why;
        char buf[512];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) why.append(buf, static_cast<std::size_t>(n));
        ::close(fds[0]);
        if (failure) *failure = why;
        return ok;
    }
};

class RecoveryFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder = dir / "state/orvel/recovery";
        page = dir / "site/page.htm";
        std::filesystem::create_directories(dir / "site");
        writeFile(page, "<P>saved\0\xff</P>"s);
    }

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
                return !opened.fd.valid() && opened.error.find(c.error) != std::string::npos &&
                       opened.error.find(path) != std::string::npos;
            },
            c.unprivileged);
        EXPECT_TRUE(ok);
        if (c.error.empty()) {
            EXPECT_EQ(modeOf(path), 0700u);
        }
    }
    EXPECT_EQ(modeOf(dir / "a"), 0700u);
}

TEST_F(RecoveryFiles, UnsavedTextOutlivesItsProgramByteForByte) {
    const auto before = recovery::wallClockMs();
    ASSERT_TRUE(session().run([](Typist& t) {
        t.insert(3, allByteValues());
        t.erase(0, 1);
        t.insert(t.text.bytes.size(), "\xc3(\0"s);
    }));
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
    EXPECT_GE(r.content.lastChangeMs, before);
    EXPECT_LE(r.content.lastChangeMs, recovery::wallClockMs());
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + "/" + r.name), 0600u);
    EXPECT_EQ(readFile(page), "<P>saved\0\xff</P>"s) << "the document file is never written";

    found.discard(0);
    EXPECT_EQ(filesIn(folder), 0u);
}

TEST_F(RecoveryFiles, ALiveRecordIsNeitherOfferedNorTouched) {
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
    const auto entry = *std::filesystem::directory_iterator(folder);
    const std::string bytes = readFile(entry.path());

    {
        // The scan of a second copy of the program: the record is locked.
        OrphanRecords found(folder);
        EXPECT_TRUE(found.records().empty());
        EXPECT_TRUE(found.unreadable().empty());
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
    const auto recordsAfter = [&](const std::function<void()>& action) {
        action();
        typist.settle();
        writer.flush();
        return filesIn(folder);
    };
    EXPECT_EQ(recordsAfter([&] { typist.insert(0, "a"); }), 1u);
    EXPECT_EQ(recordsAfter([&] {
                  writeFile(page, text.bytes);
                  journal->markSaved(info, true, recovery::identityOfFile(page));
              }),
              0u);
    EXPECT_EQ(recordsAfter([&] { typist.erase(0, 1); }), 1u);
    EXPECT_EQ(recordsAfter([&] { journal->markUnchanged(); }), 0u) << "undo back to the save point";
    EXPECT_EQ(recordsAfter([&] { typist.insert(2, "b"); }), 1u);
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
        FileState state;
    };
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(page, "<P>saved\0\xff</P>"s);
        Session s = session();
        c.setUp(s);
        ASSERT_TRUE(s.run([](Typist& t) { t.insert(0, "edit "); }));
        c.afterCrash();
        const std::string onDisk = readFile(page);
        {
            OrphanRecords found(folder);
            ASSERT_EQ(found.records().size(), c.offered ? 1u : 0u);
            if (c.offered) {
                EXPECT_EQ(found.records()[0].file, c.state);
                EXPECT_EQ(found.records()[0].content.text, s.page.empty() ? "edit " : "edit <P>saved\0\xff</P>"s);
                found.discardAll();
            }
        }
        EXPECT_EQ(filesIn(folder), 0u) << "an outdated record is deleted, others on request";
        EXPECT_EQ(readFile(page), onDisk);
    }
}

TEST_F(RecoveryFiles, TheBaseIsCopiedInStepsWhileEditsGoOn) {
    // A text of many steps with its gap in the middle; edits land before, inside
    // and after the part already copied, between steps.
    std::string start(300000, '\0');
    for (std::size_t i = 0; i < start.size(); ++i) start[i] = static_cast<char>(i * 7 + i / 251);
    writeFile(page, start);
    Session s = session();
    s.stepBytes = 10000;
    int crossings = -1;
    std::string expected = start;
    const auto edits = [&](Typist& t) {
        t.text.gapAt = 150000;
        std::uint64_t seed = 1;
        for (int i = 0; i < 200; ++i) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            const std::uint64_t at = (seed >> 33) % (t.text.bytes.size() + 1);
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
        t.erase(0, 5u << 20);
        t.insert(t.text.bytes.size(), "tail");
    }));
    OrphanRecords found(folder);
    ASSERT_EQ(found.records().size(), 1u);
    EXPECT_EQ(found.records()[0].content.text, std::string(1 << 20, '0') + "<P>saved\0\xff</P>tail"s);
    EXPECT_EQ(filesIn(folder), 1u);
    const auto size = std::filesystem::file_size(std::filesystem::directory_iterator(folder)->path());
    EXPECT_LT(size, 3u << 20) << "the old journal went with the old base";
}

TEST_F(RecoveryFiles, BadRecordsAreSkippedAndTheOthersStillOffered) {
    // Two crashed sessions on the same file, and one whose journal is cut.
    ASSERT_TRUE(session().run([](Typist& t) {
        t.insert(0, "first");
        t.settle();
        t.insert(5, " ");
    }));
    ASSERT_TRUE(session().run([](Typist& t) { t.insert(0, "second "); }));
    std::map<std::string, std::string> good;  // path -> record bytes
    for (const auto& e : std::filesystem::directory_iterator(folder)) good[e.path()] = readFile(e.path());
    ASSERT_EQ(good.size(), 2u);
    std::string sample;
    for (const auto& [path, bytes] : good)
        if (bytes.find("second") == std::string::npos) sample = bytes;
    writeFile(folder + "/cutjournal.orvr", sample.substr(0, sample.size() - 3));
    ::chmod((folder + "/cutjournal.orvr").c_str(), 0600);

    std::filesystem::create_directory(folder + "/folder.orvr");
    ASSERT_EQ(::mkfifo((folder + "/fifo.orvr").c_str(), 0600), 0);
    writeFile(dir / "elsewhere.orvr", sample);
    std::filesystem::create_symlink(dir / "elsewhere.orvr", folder + "/link.orvr");
    writeFile(folder + "/cutheader.orvr", sample.substr(0, 40));
    writeFile(folder + "/foreign.orvr", "not a record at all");
    // A whole header whose base is said to be longer than the file.
    writeFile(folder + "/lying.orvr", recovery::encodeHeader({}, std::string(5000, 'x')) + std::string(1000, 'x'));
    writeFile(folder + "/notes.txt", "left alone");
    const std::size_t filesBefore = filesIn(folder);

    OrphanRecords found(folder);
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
    for (const auto& u : found.unreadable()) reasons[u.name] = u.reason;
    EXPECT_EQ(reasons, (std::map<std::string, std::string>{
                           {"cutheader.orvr", "the record's header is cut short"},
                           {"fifo.orvr", "is not a regular file"},
                           {"folder.orvr", "is a folder"},
                           {"foreign.orvr", "not a recovery record"},
                           {"link.orvr", "is a symbolic link"},
                           {"lying.orvr", "the record's copy of the text is cut short"},
                       }));
    found.keepAll();
    EXPECT_EQ(filesIn(folder), filesBefore) << "nothing deleted that was not asked for";
    EXPECT_EQ(readFile(page), saved);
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
        if (s.unprivileged) ::chmod(page.c_str(), 0644);
        ASSERT_TRUE(s.run([](Typist& t) {
            t.insert(0, std::string(100000, 'x'));
            t.settle();
            t.insert(0, "more");
        }));
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
        EXPECT_NE(failure.find(dir / "state"), std::string::npos) << failure;
    }
}

}  // namespace

}  // namespace recovery
