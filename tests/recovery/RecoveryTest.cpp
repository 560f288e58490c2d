// SPDX-License-Identifier: GPL-3.0-or-later
// Recovery records in a running editor: kept while a document has unsaved changes, offered back at the next start.
#include <QMdiSubWindow>
#include <QTest>
#include <filesystem>
#include <set>

#include <sys/stat.h>

#include "app/Startup.h"
#include "common/SafeFile.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "documents/FileChanges.h"
#include "editor/Editor.h"
#include "framework/CommandIds.h"
#include "recovery/OrphanRecords.h"
#include "recovery/Recovery.h"
#include "support/ChildProcesses.h"
#include "support/DocumentFixture.h"
#include "support/OrvelFixture.h"
#include "support/ScratchMounts.h"

namespace recovery {

using namespace std::string_literals;

namespace {

// Holds 256 bytes, 0x00 to 0xFF in order. It starts with a NUL and holds bytes that are not valid
// UTF-8, so a record that cuts at the NUL or converts the text cannot give it back equal.
std::string allByteValues() {
    std::string s;
    // The counter is an int because a char could not reach 256 to end the loop.
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s;
}

// The texts of the records in `folder`, read as the next start would (also
// those a running program holds, which the next start would leave alone).
std::multiset<std::string> recordTexts(const std::string& folder) {
    // A multiset, so two records with equal text count as two and a duplicate record fails a
    // comparison.
    std::multiset<std::string> out;
    std::error_code ec;
    // With the error code a folder that does not exist yet yields no entries instead of an
    // exception, so "no folder" and "no records" look the same to the tests.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename();
        if (e.path().extension() == ".orvb" || name == "damaged") continue;
        recovery::RecoveredText text;
        // Supplies the text of a base kept beside the record under the name derived from the
        // record's own. The identity it is given is ignored, so a base that does not match its
        // record is not reported here.
        const auto readBase = [&](const recovery::BaseIdentity&, std::string& base) {
            base = testsupport::readBytes(folder + "/" + recovery::baseNameFor(name));
            return recovery::RecordFault::None;
        };
        // An unreadable record still adds an entry. A check for emptiness or for given texts then
        // fails and prints the path, where skipping the record would hide it.
        if (recovery::readRecord(testsupport::readBytes(e.path()), text, readBase) == recovery::RecordFault::None)
            out.insert(text.text);
        else
            out.insert("unreadable " + e.path().string());
    }
    return out;
}

// Counts every entry, records and separate bases alike, so 0 means that both are gone. A folder
// that does not exist also counts as 0.
std::size_t filesIn(const std::string& folder) {
    std::error_code ec;
    std::size_t n = 0;
    // Written out instead of a range-based for because the ++ of that loop throws on an error,
    // while increment(ec) reports it and ends the count.
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

// Equal inodes on one filesystem mean the same file under two names, which tells a linked base
// from a copy with the same bytes. Gives 0 when the path cannot be examined.
ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The number of names the file has: 1 for a page on its own, 2 while a base in the recovery folder
// is a hard link to it, 0 when stat fails.
nlink_t linksOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_nlink : 0;
}

// The inodes of the separate bases in `folder`.
std::set<ino_t> basesIn(const std::string& folder) {
    // A set is enough here: two bases that are links to one file would count once.
    std::set<ino_t> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".orvb") out.insert(inodeOf(e.path()));
    return out;
}

// Runs the pending journal steps of every document and waits until the writer has written them.
void flush(documents::Documents& documents, recovery::RecoveryKeeper& keeper) {
    testsupport::settle();
    // A document without a recording gives null and is passed over.
    for (documents::Document* d : documents.all())
        if (auto* rec = keeper.recordingOf(*d)) rec->settle();
    // Has to come last: the steps run above are what hands the writer its work, so waiting earlier
    // would miss the newest changes.
    keeper.writer().flush();
}

// Settles after the step, so that a check right after it sees what the undo set off as well.
void undo(documents::Document& d) {
    d.undo();
    testsupport::settle();
}

// The keeper on documents without windows.
class RecoveryOnDocumentsTest : public testsupport::DocumentFixture {
protected:
    // The fixture's own SetUp goes first, since the folder, the documents and the prompter used
    // below come from it. The recovery folder is only named here, not created.
    void SetUp() override {
        testsupport::DocumentFixture::SetUp();
        recoveryFolder = folder.path() + "state/orvel/recovery";
        site = folder.path() + "site/";
        std::filesystem::create_directories(site);
        keeper = recovery::installRecovery(*documents, prompter, recoveryFolder);
    }
    // Records whose text is still its file's take the file as their base
    // whatever its size.
    void fileBaseForAll() {
        // The old keeper has to go before the call: in a plain assignment the new one would be
        // installed first, and for a moment two keepers would serve the same documents and folder.
        keeper.reset();
        // With these options even the 12 bytes of "<P>saved</P>" are linked instead of copied,
        // which the inode checks rely on.
        keeper = recovery::installRecovery(*documents, prompter, recoveryFolder, {std::chrono::milliseconds(250), 0});
    }
    // The keeper was installed on the fixture's documents and prompter, so it is destroyed before
    // the fixture takes them down.
    void TearDown() override {
        keeper.reset();
        testsupport::DocumentFixture::TearDown();
    }
    // Writes the file and returns its full path. A second call with the same name writes that file
    // again, which a test that loops relies on.
    std::string file(const std::string& name, const std::string& bytes) {
        testsupport::writeBytes(site + name, bytes);
        return site + name;
    }
    // The member hides the free function of the same name, so the call has to be qualified or it
    // would look for a member with two parameters.
    void flush() { recovery::flush(*documents, *keeper); }
    std::multiset<std::string> recordTexts() const { return recovery::recordTexts(recoveryFolder); }

    // Has no slash at the end, unlike `site`: the helpers add one before a file name, while names
    // are appended to `site` directly.
    std::string recoveryFolder;
    std::string site;
    std::unique_ptr<recovery::RecoveryKeeper> keeper;
};

// Runs the whole program. SetUp only prepares folders and settings; a test first leaves its
// records and scripts the answers, then calls startOrvel, because the question about recovery is
// asked during the start.
class RecoveryTest : public testsupport::OrvelFixture {
protected:
    void SetUp() override {
        testsupport::OrvelFixture::SetUp();
        settings.recoveryFolder = folder.path() + "state/orvel/recovery";
        site = folder.path() + "site/";
        std::filesystem::create_directories(site);
    }

    std::string file(const std::string& name, const std::string& bytes) {
        testsupport::writeBytes(site + name, bytes);
        return site + name;
    }

    // Needs a started program, since it goes through `orvel`; not to be called before startOrvel
    // or after orvel.reset().
    void flush() { recovery::flush(documents(), *orvel->recovery()); }
    std::multiset<std::string> recordTexts() const { return recovery::recordTexts(settings.recoveryFolder); }

    // A record as a program that ended would have left it: made on `base`,
    // with one insertion at the start.
    void leaveRecord(const std::string& name, const recovery::RecordInfo& info, const std::string& base,
                     const std::string& inserted, bool madeOnFile = true) {
        recovery::RecordHeader h;
        h.info = info;
        // A record made on a file carries the digest of the text it started from, and the start
        // can compare that with the file as it is now. Without a file the digest is marked as not
        // known.
        h.basis.madeOnFile = madeOnFile;
        h.basis.digestKnown = madeOnFile;
        h.basis.digest = recovery::digestOf(base);
        h.lastChangeMs = 1766400000000;  // 2025-12-22
        // The base follows the header inside the record itself, so these records need no separate
        // base file beside them.
        std::string bytes = recovery::encodeHeader(h, base) + base;
        // One insertion at position 0, dated a second after the header's time. With the base
        // "saved" and the insertion "unsaved " the record reads back as "unsaved saved".
        recovery::appendInsert(bytes, 1766400001000, 0, inserted);
        std::filesystem::create_directories(settings.recoveryFolder);
        const std::string path = settings.recoveryFolder + "/" + name + ".orvr";
        testsupport::writeBytes(path, bytes);
        ::chmod(path.c_str(), 0600);
    }

    documents::Document& editorOf(std::size_t i) const { return documents().at(i); }

    std::string site;
};

TEST_F(RecoveryOnDocumentsTest, ARecordIsKeptWhileTextIsUnsavedAndGoesWithSaveUndoAndNo) {
    const std::string page = file("page.htm", "<P>saved</P>");
    ASSERT_TRUE(documents->openDocument(page));
    documents::Document& d = documents->at(0);
    editor::EditorControl& ed = d.control();
    EXPECT_EQ(ed.send(QsciScintillaBase::SCI_GETMODEVENTMASK),
              QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE)
        << "only the notifications the accessibility support ignores";
    flush();
    EXPECT_TRUE(recordTexts().empty()) << "no record for a document just opened";
    // A file that fails to load leaves no document, so nothing to record.
    prompter.answer(framework::Answer::Ok);
    // The Ok scripted above answers the error box of this failed load.
    EXPECT_FALSE(documents->openDocument(site + "missing.htm"));
    EXPECT_EQ(documents->size(), 1u);

    // Real key presses, a deletion, a replacement through a target, undo and redo.
    ed.send(QsciScintillaBase::SCI_DOCUMENTEND);
    // Typed at the end, then one character is removed: "<P>saved</P>abc" becomes "<P>saved</P>ab".
    QTest::keyClicks(&ed, "abc");
    QTest::keyClick(&ed, Qt::Key_Backspace);
    // The target is the first three bytes, "<P>". The length 4 is passed explicitly because the
    // replacement begins with a NUL and would otherwise count as empty.
    ed.send(QsciScintillaBase::SCI_SETTARGETRANGE, 0, 3);
    ed.sendPointer(QsciScintillaBase::SCI_REPLACETARGET, 4, "\0\xff\xc3("s.data());
    // Undo takes back the replacement and redo puts it in again, so the record has to follow both
    // directions to end with the text in the editor.
    undo(d);
    d.redo();
    flush();
    EXPECT_EQ(recordTexts(), (std::multiset<std::string>{d.text()}));
    EXPECT_EQ(d.text(), "\0\xff\xc3(saved</P>ab"s);
    EXPECT_EQ(std::filesystem::directory_iterator(site)->path(), page) << "nothing is written beside the document";

    EXPECT_TRUE(documents->saveDocument(d));
    flush();
    EXPECT_TRUE(recordTexts().empty()) << "saved";

    QTest::keyClicks(&ed, "x");
    flush();
    EXPECT_EQ(recordTexts().size(), 1u);
    // Takes back the "x", which brings the document to its save point without a save; the record
    // has to go in this case too.
    undo(d);
    flush();
    EXPECT_TRUE(recordTexts().empty()) << "undone to the save point";

    QTest::keyClicks(&ed, "y");
    documents::Document& added = documents->newDocument();
    QTest::keyClicks(&added.control(), "new");
    flush();
    EXPECT_EQ(recordTexts().size(), 2u);
    // One No for each of the two modified documents, scripted before the close asks.
    prompter.answer(framework::Answer::No);
    prompter.answer(framework::Answer::No);
    EXPECT_TRUE(documents->closeAllDocuments());
    flush();
    EXPECT_TRUE(recordTexts().empty()) << "No to the save question on Close All";
    // Still the bytes of the earlier save: the "y" answered with No never reached the file.
    EXPECT_EQ(testsupport::readBytes(page), "\0\xff\xc3(saved</P>ab"s);
}

TEST_F(RecoveryOnDocumentsTest, TheFileIsTheBaseUntilASaveReplacesIt) {
    fileBaseForAll();
    const std::string page = file("page.htm", "<P>saved</P>");
    ASSERT_TRUE(documents->openDocument(page));
    documents::Document& d = documents->at(0);
    // Kept from before the save, because afterwards the path leads to another file.
    const ino_t loaded = inodeOf(page);
    d.setCaret(d.length());
    QTest::keyClicks(&d.control(), "x");
    flush();
    EXPECT_EQ(recordTexts(), (std::multiset<std::string>{"<P>saved</P>x"}));
    EXPECT_EQ(basesIn(recoveryFolder), (std::set<ino_t>{loaded})) << "the page's file itself, linked";
    // One name is the page's own, the other is the base in the recovery folder.
    EXPECT_EQ(linksOf(page), 2u);
    // Back at the save point and changed again: the link went and comes back.
    undo(d);
    flush();
    EXPECT_EQ(filesIn(recoveryFolder), 0u);
    EXPECT_EQ(linksOf(page), 1u);
    d.setCaret(d.length());
    QTest::keyClicks(&d.control(), "x");
    flush();
    EXPECT_EQ(basesIn(recoveryFolder), (std::set<ino_t>{loaded})) << "linked again, not copied";

    // The save replaces the page by a new file: the old bytes were the link's only.
    EXPECT_TRUE(documents->saveDocument(d));
    flush();
    EXPECT_EQ(testsupport::readBytes(page), "<P>saved</P>x");
    // A new inode shows that the page was replaced, not rewritten. Rewriting would have changed
    // the linked base along with the page and spoiled the record made on it.
    EXPECT_NE(inodeOf(page), loaded);
    EXPECT_EQ(linksOf(page), 1u);
    EXPECT_EQ(filesIn(recoveryFolder), 0u) << "record and base went with the save";
    QTest::keyClicks(&d.control(), "y");
    flush();
    EXPECT_EQ(basesIn(recoveryFolder), (std::set<ino_t>{inodeOf(page)})) << "the saved file is the next base";

    // A page the user keeps under two names is saved in place: its base is a copy.
    const std::string shared = file("shared.htm", "<P>two names</P>");
    std::filesystem::create_hard_link(shared, site + "other-name.htm");
    ASSERT_TRUE(documents->openDocument(shared));
    documents::Document& two = documents->at(1);
    QTest::keyClicks(&two.control(), "z");
    flush();
    const std::set<ino_t> bases = basesIn(recoveryFolder);
    // One base is the link to the first page, still open with its unsaved "y"; the other belongs
    // to the page with two names.
    EXPECT_EQ(bases.size(), 2u);
    // A save in place writes into this very inode, so a link to it would change under the record.
    // Hence the copy.
    EXPECT_FALSE(bases.count(inodeOf(shared)));
    EXPECT_EQ(recordTexts(), (std::multiset<std::string>{"<P>saved</P>xy", "z<P>two names</P>"}));
    const ino_t sharedInode = inodeOf(shared);
    EXPECT_TRUE(documents->saveDocument(two));
    // The same inode after the save: the file was written in place, and so the other name shows
    // the new text too.
    EXPECT_EQ(inodeOf(shared), sharedInode);
    EXPECT_EQ(testsupport::readBytes(site + "other-name.htm"), "z<P>two names</P>");
    // Drops the first page's unsaved state without writing it, so that its record and base go as
    // well and the folder can be empty.
    d.markSaved();
    flush();
    EXPECT_EQ(filesIn(recoveryFolder), 0u);
}

// Another program put a new file in the page's place and the user took it:
// the new file is the base of what is typed after, as after a save.
TEST_F(RecoveryOnDocumentsTest, AReloadedFileIsTheBaseOfWhatIsTypedAfter) {
    fileBaseForAll();
    const std::string page = file("page.htm", "<P>saved</P>");
    ASSERT_TRUE(documents->openDocument(page));
    documents::Document& d = documents->at(0);
    file("theirs.htm", "<P>their own, longer</P>");
    // The rename puts a different file, with an inode of its own, under the page's name. Writing
    // new bytes into the old file would not test this.
    std::filesystem::rename(site + "theirs.htm", page);
    ASSERT_TRUE(documents->fileChanges().reload(d));
    ASSERT_EQ(d.text(), "<P>their own, longer</P>");
    flush();
    EXPECT_EQ(filesIn(recoveryFolder), 0u) << "the text is the file's";
    d.setCaret(d.length());
    QTest::keyClicks(&d.control(), "x");
    flush();
    EXPECT_EQ(recordTexts(), (std::multiset<std::string>{"<P>their own, longer</P>x"}));
    // The base must be the inode now under the page's name; the one loaded at first no longer has
    // that name.
    EXPECT_EQ(basesIn(recoveryFolder), (std::set<ino_t>{inodeOf(page)})) << "the new file itself, linked";
}

TEST_F(RecoveryOnDocumentsTest, BeforeTheFileIsReplacedTheRecordHoldsWhatIsSaved) {
    // The copy comes first because fileBaseForAll replaces the keeper for good; in the other order
    // both passes would use the file as base.
    for (const bool fileBase : {false, true}) {
        SCOPED_TRACE(fileBase ? "the file as base" : "a copy as base");
        if (fileBase) fileBaseForAll();
        const std::string page = file("page.htm", "<P>saved</P>");
        ASSERT_TRUE(documents->openDocument(page));
        documents::Document& d = documents->at(0);
        QTest::keyClicks(&d.control(), "typed ");
        flush();
        // Steps run, the writer still gathering: the last keys are not on disk yet.
        QTest::keyClicks(&d.control(), "just now ");
        // Only settles and does not wait for the writer, unlike flush(). The save itself then has
        // to see to it that "just now " is on disk.
        testsupport::settle();
        d.setFileName(site + "saved-as.htm");
        std::vector<recovery::RecoveredText> atSave;
        // The signal comes from within saveDocument, before the new file is written, so the
        // handler sees the folder as a crash at that moment would leave it. Checks on what it
        // collected follow after the save.
        QObject::connect(&d, &documents::Document::aboutToSave, &d, [&] {
            recovery::OrphanRecords seen(recoveryFolder);  // held by the running keeper: not offered
            EXPECT_TRUE(seen.records().empty());
            for (const auto& e : std::filesystem::directory_iterator(recoveryFolder)) {
                // The folder also holds a separate base when the file is the base; only records
                // are read here.
                if (e.path().extension() != ".orvr") continue;
                recovery::RecoveredText text;
                const auto readBase = [&](const recovery::BaseIdentity&, std::string& base) {
                    base = testsupport::readBytes(recoveryFolder + "/" + recovery::baseNameFor(e.path().filename()));
                    return recovery::RecordFault::None;
                };
                EXPECT_EQ(recovery::readRecord(testsupport::readBytes(e.path()), text, readBase),
                          recovery::RecordFault::None);
                atSave.push_back(text);
            }
        });
        EXPECT_TRUE(documents->saveDocument(d));
        // Stops the test unless exactly one record was seen, as the lines below index the first
        // one.
        ASSERT_EQ(atSave.size(), 1u);
        EXPECT_EQ(atSave[0].text, "typed just now <P>saved</P>");
        EXPECT_EQ(atSave[0].info.fileName, site + "saved-as.htm");
        // An assertion, because the lines after it dereference the value. It names the file about
        // to be written and the digest of its coming content.
        ASSERT_TRUE(atSave[0].saving);
        EXPECT_EQ(atSave[0].saving->fileName, site + "saved-as.htm");
        EXPECT_EQ(atSave[0].saving->digest, recovery::digestOf("typed just now <P>saved</P>"));
        EXPECT_EQ(testsupport::readBytes(site + "saved-as.htm"), "typed just now <P>saved</P>");
        flush();
        EXPECT_EQ(filesIn(recoveryFolder), 0u);
        // Leaves no document open, so that the next pass finds its own at index 0.
        EXPECT_TRUE(documents->closeDocument(d));
    }
}

// A state folder on a small tmpfs that fills up and empties again.
TEST_F(RecoveryOnDocumentsTest, AFailureIsToldOncePerEpisodeAndRecordingIsTriedAgain) {
    RUN_WITH_OWN_MOUNTS();
    const std::string state = folder.path() + "state";
    // 256 << 10 is 262144 bytes, small enough to fill quickly.
    const auto mount = testsupport::ScratchMount::tmpfs(state, 256 << 10);
    ASSERT_TRUE(mount.mounted()) << mount.why();
    // Created after the mount, which would hide a folder made earlier, and before the filler takes
    // the space, so that the failure comes from writing a record and not from making the folder.
    std::filesystem::create_directories(recoveryFolder);
    const std::string filler = state + "/filler";
    ASSERT_TRUE(testsupport::fillUp(filler));
    // The second line names the recovery folder and gives the system's own text for a full device.
    const std::string told =
        "Unsaved changes cannot be kept for recovery\n" + recoveryFolder + ": No space left on device";
    const auto boxes = [&] { return prompter.calls.size(); };

    documents::Document& a = documents->newDocument();
    // Only one answer is scripted, so a second box during this episode would fail the test.
    prompter.answer(framework::Answer::Ok);
    QTest::keyClicks(&a.control(), "first");
    flush();
    // flush() waits for the writer; settling once more lets the box that follows from its failure
    // appear before the boxes are counted.
    testsupport::settle();
    ASSERT_EQ(boxes(), 1u);
    EXPECT_EQ(prompter.calls[0].title, "Orvel3 Error");
    EXPECT_EQ(prompter.calls[0].text, told);
    EXPECT_EQ(prompter.calls[0].icon, framework::MessageIcon::Error);
    QTest::keyClicks(&a.control(), " still full");
    flush();
    testsupport::settle();
    EXPECT_EQ(boxes(), 1u) << "the same episode";
    EXPECT_TRUE(recordTexts().empty());

    // Space returns: the next change writes the whole record.
    std::filesystem::remove(filler);
    QTest::keyClicks(&a.control(), ", room again");
    flush();
    testsupport::settle();
    // The text typed while the device was full is in the record too, so the retry did not write
    // just the latest change.
    EXPECT_EQ(recordTexts(), (std::multiset<std::string>{"first still full, room again"}));
    EXPECT_EQ(boxes(), 1u);

    // Full once more: a new document's failure is a new episode.
    ASSERT_TRUE(testsupport::fillUp(filler));
    // The successful record in between ended the first episode, which is why this failure may be
    // told again.
    documents::Document& b = documents->newDocument();
    prompter.answer(framework::Answer::Ok);
    QTest::keyClicks(&b.control(), "second document, typed while the state folder is full");
    flush();
    testsupport::settle();
    ASSERT_EQ(boxes(), 2u) << "told again after recording had worked";
    EXPECT_EQ(prompter.calls[1].text, told);
    std::filesystem::remove(filler);
    // Removing the filler starts nothing by itself; each document gets a change, and both records
    // must then hold the full text.
    QTest::keyClicks(&b.control(), "!");
    QTest::keyClicks(&a.control(), "!");
    flush();
    testsupport::settle();
    EXPECT_EQ(recordTexts(), (std::multiset<std::string>{"first still full, room again!",
                                                         "second document, typed while the state folder is full!"}));
    EXPECT_EQ(boxes(), 2u);
    a.markSaved();
    b.markSaved();
}

TEST_F(RecoveryTest, YesGivesBackEveryTextUnderItsNameAndKindMarkedModified) {
    const std::string saved = "<P>on disk</P>";
    const std::string page = file("page.htm", saved);
    const std::string other = file("other.txt", "plain");
    // In the braces come the file name, the kind (1 turns out as HTML below) and whether the
    // document still needs a name.
    leaveRecord("a", {page, 1, false}, saved, allByteValues());
    // Made on no file: the base is empty and the whole text is the insertion. The s suffix keeps
    // what follows the NUL.
    leaveRecord("b", {folder.path() + "Untitled.txt", 1, true}, "", "<B>new\0page"s, false);
    // The file is a .txt but the record says HTML, so the kind has to come from the record and not
    // from the name.
    leaveRecord("c", {other, 1, false}, "plain", "was text, now html: ");
    leaveRecord("d", {page, 1, false}, saved, "a second record of the page: ");
    prompter.answer(framework::Answer::Yes);
    ASSERT_TRUE(startOrvel({page}));
    ASSERT_EQ(prompter.calls.size(), 1u);
    const testsupport::PromptCall& q = prompter.calls[0];
    EXPECT_EQ(q.title, "Recover Unsaved Changes");
    EXPECT_EQ(q.icon, framework::MessageIcon::Question);
    EXPECT_EQ(q.buttons, framework::MessageButtons::YesNoCancel);
    // Searched for in part, since the time after "(changed " is not fixed by the test.
    EXPECT_NE(q.text.find(page + " (changed "), std::string::npos) << q.text;
    EXPECT_NE(q.text.find("\nUntitled (changed "), std::string::npos) << q.text;
    EXPECT_NE(q.text.find(other + " (changed "), std::string::npos) << q.text;

    // The file named on the command line opened first and took its text as one Undo step.
    ASSERT_EQ(documents().size(), 4u);
    documents::Document& opened = documents().at(0);
    EXPECT_EQ(opened.fileName(), page);
    EXPECT_EQ(textOf(editorOf(0)), allByteValues() + saved);
    EXPECT_TRUE(modified(opened));
    // A single undo has to remove all 256 inserted bytes at once.
    undo(documents().at(0));
    EXPECT_EQ(textOf(editorOf(0)), saved);
    EXPECT_FALSE(modified(opened)) << "Undo shows the file as saved";

    // The others in windows of their own, in the order they were changed.
    const documents::Document& untitled = documents().at(1);
    EXPECT_EQ(untitled.fileName(), folder.path() + "Untitled.txt");
    EXPECT_TRUE(untitled.needsName());
    EXPECT_EQ(untitled.kind(), documents::DocumentKind::Html);
    EXPECT_TRUE(editorOf(1).control().colouredAsHtml());
    EXPECT_EQ(textOf(editorOf(1)), "<B>new\0page"s);
    const documents::Document& plain = documents().at(2);
    EXPECT_EQ(plain.fileName(), other);
    EXPECT_FALSE(plain.needsName());
    EXPECT_EQ(plain.kind(), documents::DocumentKind::Html);
    EXPECT_EQ(windows().subWindowOf(plain.window())->windowTitle(), "other.txt");
    EXPECT_EQ(textOf(editorOf(2)), "was text, now html: plain");
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(modified(documents().at(i)));
        undo(documents().at(i));
        EXPECT_TRUE(modified(documents().at(i))) << "Undo neither empties the window nor makes it saved";
    }
    EXPECT_EQ(textOf(editorOf(2)), "was text, now html: plain");
    // A second record of the same file gets a window of its own under the file's name.
    EXPECT_EQ(documents().at(3).fileName(), page);
    EXPECT_EQ(textOf(editorOf(3)), "a second record of the page: " + saved);

    // The files are untouched until saved; the old records made way for new ones.
    EXPECT_EQ(testsupport::readBytes(page), saved);
    EXPECT_EQ(testsupport::readBytes(other), "plain");
    flush();
    // Three texts, not four: the undo above brought the first page back to its saved state, so it
    // has no record any more.
    EXPECT_EQ(recordTexts(), (std::multiset<std::string>{"<B>new\0page"s, "was text, now html: plain",
                                                         "a second record of the page: " + saved}));
    prompter.answer(framework::Answer::No);
    EXPECT_TRUE(documents().closeDocument(documents().at(3)));
    testsupport::settle();
    EXPECT_TRUE(documents().saveDocument(documents().at(2)));
    EXPECT_EQ(testsupport::readBytes(other), "was text, now html: plain");
}

TEST_F(RecoveryTest, AFileChangedSinceGivesItsTextBackUntitled) {
    const std::string page = file("page.htm", "changed by another program");
    // The record's digest is that of "<P>as it was</P>", which the file no longer holds. Opening
    // the text under the page's name would let a plain save overwrite the other program's work.
    leaveRecord("a", {page, 1, false}, "<P>as it was</P>", "mine ");
    prompter.answer(framework::Answer::Yes);
    ASSERT_TRUE(startOrvel());
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_NE(prompter.calls[0].text.find(page + " (changed "), std::string::npos);
    EXPECT_NE(prompter.calls[0].text.find("its file has changed since, so the text opens as a new Untitled document"),
              std::string::npos)
        << prompter.calls[0].text;
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_EQ(documents().at(0).fileName(), settings.documentFolder + "Untitled.txt");
    EXPECT_TRUE(documents().at(0).needsName());
    EXPECT_EQ(documents().at(0).kind(), documents::DocumentKind::Html);
    // The old text comes from the base inside the record, so it can be rebuilt although the file
    // has changed.
    EXPECT_EQ(textOf(editorOf(0)), "mine <P>as it was</P>");
    EXPECT_EQ(testsupport::readBytes(page), "changed by another program");
}

TEST_F(RecoveryTest, NoDiscardsCancelKeepsAndAnEmptyFolderAsksNothing) {
    const std::string page = file("page.htm", "saved");
    // The pass with Cancel leaves its record behind; the next one writes a.orvr afresh and so
    // starts from the same state.
    for (const framework::Answer a : {framework::Answer::Cancel, framework::Answer::No}) {
        leaveRecord("a", {page, 0, false}, "saved", "unsaved ");
        const std::string before = testsupport::readBytes(settings.recoveryFolder + "/a.orvr");
        prompter.answer(a);
        ASSERT_TRUE(startOrvel());
        EXPECT_EQ(documents().size(), 0u);
        if (a == framework::Answer::Cancel)
            EXPECT_EQ(testsupport::readBytes(settings.recoveryFolder + "/a.orvr"), before) << "kept for the next start";
        else
            EXPECT_FALSE(testsupport::fileExists(settings.recoveryFolder + "/a.orvr"));
        // Ends the program, so that the next start in this test is a new one and meets the folder
        // as a user's next start would.
        orvel.reset();
        testsupport::settle();
    }
    EXPECT_EQ(prompter.calls.size(), 2u);
    ASSERT_TRUE(startOrvel()) << "nothing left: no question (the prompter fails an unscripted one)";
    EXPECT_EQ(testsupport::readBytes(page), "saved");
}

TEST_F(RecoveryTest, UnreadableRecordsAreMovedAsideAndToldOnce) {
    const std::string page = file("page.htm", "saved");
    const std::string records = settings.recoveryFolder, damaged = records + "/damaged";
    leaveRecord("good", {page, 0, false}, "saved", "unsaved ");
    const auto leave = [&](const std::string& name, const std::string& bytes) {
        testsupport::writeBytes(records + "/" + name, bytes);
        ::chmod((records + "/" + name).c_str(), 0600);
    };
    leave("garbage.orvr", "\x13\x9c random bytes \0\xff");
    leave("empty.orvr", "");
    // Opening a FIFO for reading normally blocks until a writer comes, so the start must recognise
    // that this is no regular file or it would hang here.
    ASSERT_EQ(::mkfifo((records + "/fifo.orvr").c_str(), 0600), 0);
    // The answers are used in order: Ok for the error box about the damaged records, then No for
    // the question about the good one.
    prompter.answer(framework::Answer::Ok);
    prompter.answer(framework::Answer::No);
    ASSERT_TRUE(startOrvel());
    ASSERT_EQ(prompter.calls.size(), 2u);
    EXPECT_EQ(prompter.calls[0].title, "Orvel3 Error");
    EXPECT_EQ(prompter.calls[0].text, "3 recovery records could not be read and were moved to\n" + damaged);
    EXPECT_EQ(prompter.calls[0].icon, framework::MessageIcon::Error);
    EXPECT_EQ(prompter.calls[0].buttons, framework::MessageButtons::Ok);
    EXPECT_EQ(prompter.calls[1].title, "Recover Unsaved Changes") << "the readable record is still offered";
    std::set<std::string> moved;
    for (const auto& e : std::filesystem::directory_iterator(damaged)) moved.insert(e.path().filename());
    // The entries keep their names when moved, and the FIFO is moved like the others.
    EXPECT_EQ(moved, (std::set<std::string>{"empty.orvr", "fifo.orvr", "garbage.orvr"}));
    orvel.reset();
    testsupport::settle();

    ASSERT_TRUE(startOrvel()) << "nothing met again: no box (the prompter fails an unscripted one)";
    orvel.reset();
    testsupport::settle();
    leave("cut.orvr", "ORVELRC");
    prompter.answer(framework::Answer::Ok);
    ASSERT_TRUE(startOrvel());
    // Calls add up over the starts: two from the first, none from the second and one from this
    // one, whose index is therefore 2.
    ASSERT_EQ(prompter.calls.size(), 3u);
    EXPECT_EQ(prompter.calls[2].text, "A recovery record could not be read and was moved to\n" + damaged);
    // Moved aside with its content unchanged.
    EXPECT_EQ(testsupport::readBytes(damaged + "/cut.orvr"), "ORVELRC");
    EXPECT_EQ(testsupport::readBytes(page), "saved");
}

TEST_F(RecoveryTest, AFolderThatCannotBeUsedIsSaidOnceAndEditingGoesOn) {
    std::filesystem::create_directories(folder.path() + "state");
    // With a plain file at state/orvel the folder state/orvel/recovery cannot be created below it.
    testsupport::writeBytes(folder.path() + "state/orvel", "a file where a folder should be");
    // No answer is scripted yet, so a box at the start would fail the test: the trouble is told
    // only when there is something to record.
    ASSERT_TRUE(startOrvel());
    // One answer for three documents, each of which has a change that cannot be recorded.
    prompter.answer(framework::Answer::Ok);
    for (int i = 0; i < 3; ++i) {
        documents().newDocument();
        QTest::keyClicks(activeEditor(), "typed");
        flush();
        testsupport::settle();
    }
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].title, "Orvel3 Error");
    // Names the path that is in the way, not the recovery folder below it.
    EXPECT_EQ(prompter.calls[0].text,
              "Unsaved changes cannot be kept for recovery\n" + folder.path() + "state/orvel is not a folder");
    EXPECT_EQ(textOf(*activeEditor()), "typed");
    // Clears the modified state of all three, so that none is left with unsaved text when the
    // fixture ends the program.
    for (std::size_t i = 0; i < 3; ++i) documents().at(i).markSaved();
}

}  // namespace

}  // namespace recovery
