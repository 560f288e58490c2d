// SPDX-License-Identifier: GPL-3.0-or-later
// Opening, saving and closing documents in real windows with the real editing control.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "app/MainWindow.h"
#include "common/IniFile.h"
#include "documents/Documents.h"
#include "documents/LoadBudget.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "framework/LongWork.h"
#include "support/ChildProcesses.h"
#include "support/CutOffSave.h"
#include "support/FileAttributes.h"
#include "support/OrvelFixture.h"

namespace documents {

namespace {

// Pairs of description and pattern, joined by bars: three pairs here. The choosers' filterIndex
// counts pairs from 0, so 0 is text, 1 is HTML and 2 is all files, as the Save As test below
// checks.
const char* const filters = "Text (*.txt)|*.txt|HTML (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*";

// The counter is an int because an 8-bit char could not reach 256 to end the loop. The first byte
// is NUL, so the result must be passed on by its size and not as a C string.
std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

// Another program holding the file: a child that takes a write lease on it,
// which makes every other open of the file wait for the lease to be given up,
// and keeps it until it is killed.
std::unique_ptr<testsupport::ChildProcess> holdLease(const std::string& path) {
    auto holder = std::make_unique<testsupport::ChildProcess>([path] {
        // Told when another open waits for the lease; it keeps the lease all the same.
        std::signal(SIGIO, SIG_IGN);
        // The kernel grants a write lease only while nobody else has the file open, so a caller
        // must have closed its own descriptors on the path before it calls holdLease().
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) {
            static const char failed[] = "no lease\n";
            // Exit code 1 means the lease was refused and the parent was told; 2 means that even
            // the message could not be written. The minus one leaves out the literal's terminating
            // NUL.
            return ::write(STDOUT_FILENO, failed, sizeof failed - 1) > 0 ? 1 : 2;
        }
        // Written with write() and not through stdio: the child goes straight into pause(), where
        // a buffered line would stay unsent and the parent would wait in vain.
        static const char leased[] = "leased\n";
        if (::write(STDOUT_FILENO, leased, sizeof leased - 1) < 0) return 3;
        for (;;) ::pause();
    });
    // Returning before the lease is held would let the test open the file first. This is an EXPECT
    // because gtest's fatal ASSERT macros need a function that returns void, and this one returns
    // the holder.
    EXPECT_TRUE(holder->waitForOutput("leased", std::chrono::seconds(10), "a lease on " + path));
    return holder;
}

}  // namespace

// Starts the whole editor before each test. The docs pointer belongs to the editor started in
// SetUp() and serves as a shorthand for documents(); a test that ended that editor would have to
// fetch it again.
class DocumentsTest : public testsupport::OrvelFixture {
protected:
    void SetUp() override {
        testsupport::OrvelFixture::SetUp();
        // A fatal failure in SetUp() makes gtest skip the test body, so the bodies can use docs
        // without looking for null.
        ASSERT_TRUE(startOrvel());
        docs = &documents();
    }
    // Puts a file into the test's own folder and returns its full path. The folder's path already
    // ends in a slash, so the name is simply appended; an existing file of that name gets the new
    // bytes.
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = folder.path() + name;
        testsupport::writeBytes(path, bytes);
        return path;
    }
    // Takes a window number such as 13, not an index into the collection, and the window must be
    // open, since the result is dereferenced at once.
    QString titleOf(int window) const { return windows().subWindowOf(window)->windowTitle(); }
    Documents* docs = nullptr;
};

// A new document takes the numbers after those of the last one in the list, and an empty list
// starts again at 13 and 226. With 13 and 14 open, closing 13 leaves 14 as the last, so the next
// is 15 with control 228; the hole at 13 is not filled.
TEST_F(DocumentsTest, NumbersFollowTheLastRecord) {
    const std::string a = file("a.txt", "a");
    docs->openDocument(a);
    docs->openDocument(a);  // an open file opens again in a new window
    EXPECT_EQ(documents().at(0).window(), 13);
    EXPECT_EQ(documents().at(0).numbers().control, 226);
    EXPECT_EQ(documents().at(1).window(), 14);
    EXPECT_EQ(documents().at(1).numbers().control, 227);
    docs->closeDocument(*documents().find(13));
    docs->newDocument();
    EXPECT_EQ(documents().at(1).window(), 15);
    EXPECT_EQ(documents().at(1).numbers().control, 228);
    EXPECT_TRUE(docs->closeAllDocuments());
    // The closed windows must have left the MDI area before the count at the end, which expects
    // the new window alone.
    testsupport::settle();
    docs->newDocument();
    EXPECT_EQ(documents().at(0).window(), 13);
    EXPECT_EQ(documents().at(0).numbers().control, 226);
    EXPECT_EQ(window().mdiArea()->subWindowList().size(), 1);
}

// A new document needs a name and yet is not modified: the two states are separate, and an
// untouched new window has nothing to ask about when it closes.
TEST_F(DocumentsTest, NewDocumentIsUntitledAndClean) {
    dispatch(framework::cmd::New);
    const Document& r = documents().at(0);
    EXPECT_EQ(r.fileName(), folder.path() + "Untitled.txt");
    EXPECT_TRUE(r.needsName());
    EXPECT_FALSE(modified(r));
    EXPECT_EQ(r.kind(), DocumentKind::Text);
    EXPECT_EQ(titleOf(13), "Untitled.txt");
    EXPECT_EQ(activeChild(), 13);
}

TEST_F(DocumentsTest, FilesLoadAndSaveBackByteForByte) {
    const struct {
        const char* name;
        // A std::string, so that NUL bytes count: the nul_bytes row gives its length, 6, because
        // the constructor from a plain literal would stop after the "a". In utf8_text the literal
        // is split before the "e", which is a hex digit and would otherwise be read as part of the
        // escape before it.
        std::string bytes;
    } rows[] = {
        {"empty", ""},
        {"nul_bytes", std::string("a\0b\0\0c", 6)},
        {"every_byte_value", allBytes()},
        {"invalid_utf8", "\xC3\x28 \xA0\xA1 \xF0\x28\x8C\x28"},
        {"cr_only", "one\rtwo\rthree"},
        {"mixed_line_ends", "a\r\nb\nc\rd\n\r"},
        {"no_final_line_end", "<P>last"},
        {"utf8_text", "gr\xC3\xB6\xC3\x9F"
                      "e \xE2\x82\xAC"},
    };
    for (const auto& row : rows) {
        const std::string path = file(std::string(row.name) + ".txt", row.bytes);
        ASSERT_TRUE(docs->openDocument(path)) << row.name;
        editor::EditorControl* ed = activeEditor();
        EXPECT_EQ(textOf(*ed), row.bytes) << row.name;
        EXPECT_FALSE(modified(*activeDocument())) << row.name;
        // Another program's bytes are replaced when the user says so.
        testsupport::writeBytes(path, "overwritten");
        // The answer is queued before the command, because the question comes up while dispatch()
        // runs. Save writes although the text is unmodified, which is how the loaded bytes get
        // back over "overwritten".
        prompter.answer(framework::Answer::Yes);
        dispatch(framework::cmd::Save);
        EXPECT_EQ(testsupport::readBytes(path), row.bytes) << row.name;
        ASSERT_FALSE(prompter.calls.empty());
        EXPECT_EQ(prompter.last().text, path + "\nThis file has been changed by another program. Save and replace it?");
    }
    EXPECT_TRUE(prompter.unscripted().empty());
}

// The kind follows from the extension, compared without regard to case, while the title keeps the
// name as the file has it and drops the folder.
TEST_F(DocumentsTest, HtmlExtensionInAnyCaseMakesAnHtmlDocument) {
    for (const char* name : {"a.htm", "b.HTML", "c.Htm"}) {
        docs->openDocument(file(name, "<P>"));
        EXPECT_EQ(activeDocument()->kind(), DocumentKind::Html) << name;
        EXPECT_EQ(titleOf(activeDocument()->window()).toStdString(), name);
    }
    docs->openDocument(file("d.txt", "<P>"));
    EXPECT_EQ(activeDocument()->kind(), DocumentKind::Text);
}

// The message says why, from the system's error; nothing opens.
TEST_F(DocumentsTest, UnreadableFileIsReportedWithWhyAndLeavesNoWindow) {
    // Mode 0 keeps out only a user whom permission bits bind; root would read the file and the
    // "Permission denied." row would fail.
    RUN_AS_UNPRIVILEGED_USER();
    const std::string sub = folder.path() + "sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    const std::string unreadable = file("unreadable.txt", "secret");
    ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
    const std::string held = file("held.txt", "held");
    const struct {
        const char* name;
        std::string path;
        // The last line of the message. The system gives the same error, ENOENT, for a missing
        // file and for a missing folder, so the first and third rows check that the program looks
        // at the folder to tell them apart.
        std::string why;
    } rows[] = {
        {"a missing file", folder.path() + "missing.txt", "No such file or directory."},
        {"a folder", sub, "Is a directory."},
        {"a file in a folder that is gone", folder.path() + "gone/page.htm", "The folder no longer exists."},
        {"a file I may not read", unreadable, "Permission denied."},
        {"a file another program holds", held, "The file is in use by another program."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<testsupport::ChildProcess> holder;
        // Taken inside the loop, so that the holder's child lasts for this row only and the other
        // rows meet no lease.
        if (row.path == held) holder = holdLease(held);
        prompter.calls.clear();
        prompter.answer(framework::Answer::Ok);
        EXPECT_FALSE(docs->openDocument(row.path));
        ASSERT_EQ(prompter.calls.size(), 1u);
        EXPECT_EQ(prompter.last().title, "Orvel3 Error");
        EXPECT_EQ(prompter.last().text, "Unable to load file\n" + row.path + "\n" + row.why);
        EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Error);
        EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::Ok);
    }
    EXPECT_TRUE(documents().empty());
    EXPECT_EQ(window().mdiArea()->subWindowList().size(), 0);
    // Failed opens are not noted as recent files, so the settings have not even gained the group.
    EXPECT_FALSE(common::ini::readIniFile(settings.settingsFile).hasGroup("Files"));
}

namespace {

// The user's Cancel, already given when the work starts: the work sees it at
// its first look.
class CancelledAtOnce final : public framework::LongWork {
public:
    void run(Kind kind, const std::string& fileName, Progress& progress, const std::function<void()>& work) override {
        kinds.push_back(kind);
        names.push_back(fileName);
        // Cancelling comes before work(), which then still runs, in the calling thread. It is up
        // to the work to look at the progress and stop; run() itself skips nothing.
        progress.cancel();
        work();
    }
    std::vector<Kind> kinds;
    std::vector<std::string> names;
};

}  // namespace

// Cancel during an open opens nothing and says nothing; Cancel during a save
// leaves the old file as it was (replaced or written in place) and the text
// unsaved, and says nothing either.
TEST_F(DocumentsTest, ACancelledOpenOpensNothingAndACancelledSaveChangesNothing) {
    // The line is exactly 40 bytes long with its line end, so the loop stops after 1048576 lines
    // at 41943040 bytes. A file of this size is opened through LongWork, as the recorded kind
    // shows below.
    std::string big;
    while (big.size() < (std::uint64_t{40} << 20)) big += "a log line of forty bytes, more or less\n";
    const std::string log = file("big.log", big);
    CancelledAtOnce cancel;
    docs->setLongWork(&cancel);
    prompter.calls.clear();
    EXPECT_EQ(docs->openDocument(log), nullptr);
    EXPECT_TRUE(prompter.calls.empty());
    EXPECT_TRUE(documents().empty());
    EXPECT_EQ(window().mdiArea()->subWindowList().size(), 0);
    EXPECT_FALSE(common::ini::readIniFile(settings.settingsFile).hasGroup("Files"));
    // Compared before the loop below, whose cancelled saves also go through this object and can
    // add to both lists.
    EXPECT_EQ(cancel.kinds, std::vector<framework::LongWork::Kind>{framework::LongWork::Kind::Opening});
    EXPECT_EQ(cancel.names, std::vector<std::string>{log});

    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "written in place" : "replaced");
        // Without the cancelling object the file opens in full, which the save under test needs.
        docs->setLongWork(nullptr);
        Document* d = docs->openDocument(log);
        ASSERT_NE(d, nullptr);
        // With a second hard link, putting a new file in place of the old one would leave the
        // other name with the old content. The save therefore writes into the existing file, the
        // second of the two ways tried here.
        if (inPlace) std::filesystem::create_hard_link(log, folder.path() + "other.log");
        // Gathers the folder's file names as a set, because a directory iterator gives no fixed
        // order. Comparing the sets before and after the save shows up a temporary file left
        // behind.
        const auto names = [this] {
            std::set<std::string> n;
            for (const auto& e : std::filesystem::directory_iterator(folder.path())) n.insert(e.path().filename());
            return n;
        };
        const std::set<std::string> before = names();
        d->insert(d->length(), "typed\n");
        docs->setLongWork(&cancel);
        prompter.calls.clear();
        EXPECT_FALSE(docs->saveDocument(*d));
        EXPECT_TRUE(prompter.calls.empty());
        EXPECT_EQ(testsupport::readBytes(log), big);
        EXPECT_EQ(names(), before) << "nothing left beside the file";
        EXPECT_TRUE(d->isModified());
        // The same document now saves normally, so the cancelled attempt left it usable. It also
        // takes the local cancel object out of docs, which outlives it.
        docs->setLongWork(nullptr);
        ASSERT_TRUE(docs->saveDocument(*d));
        EXPECT_EQ(testsupport::readBytes(log), big + "typed\n");
        // Gives the second round the same starting file. Removing other.log does no harm in the
        // first round, where it does not exist: std::filesystem::remove() then just returns false.
        testsupport::writeBytes(log, big);
        std::filesystem::remove(folder.path() + "other.log");
        docs->closeDocument(*d);
    }
}

// A file the machine has no memory for, or with a line longer than the control
// can lay out, is refused with a message naming it and why; nothing opens and
// the recent files stay as they were.
TEST_F(DocumentsTest, AFileThatCannotFitIsRefusedAndOpensNothing) {
    // The page is 100000 + 1 + 6 + 1 = 100008 bytes long, the figure handed to bytesNeeded()
    // below, and its longest line has 100000.
    const std::string page = file("page.htm", std::string(100000, 'x') + "\n<P>end\n");
    const std::string longLine = file("minified.htm", std::string(loadbudget::longestLine + 1, 'x'));
    const std::string small = file("small.txt", "small");
    std::uint64_t free = 0;
    // The probe holds a reference to free, so each row sets the machine's memory by assigning to
    // that variable, without installing a new probe.
    availableMemory = [&free] { return std::optional<std::uint64_t>(free); };
    const struct {
        const char* name;
        std::string path;
        // The rows sit at the edges. Memory equal to the reserve leaves nothing even for five
        // bytes, and the second row is one byte short of the page's least need. UINT64_MAX rules
        // out memory as the reason, so the third refusal can come from the line length alone.
        std::uint64_t free;
        std::string why;
    } rows[] = {
        {"nothing to spare beside the reserve", small, loadbudget::reserve,
         "\nIt is too large for the memory of this machine."},
        {"short of what the page needs", page, loadbudget::reserve + loadbudget::bytesNeeded(100008) - 1,
         "\nIt is too large for the memory of this machine."},
        {"a line too long for the control", longLine, UINT64_MAX,
         "\nIt has a line longer than 32 MB, more than the editor can show."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        free = r.free;
        prompter.calls.clear();
        prompter.answer(framework::Answer::Ok);
        EXPECT_FALSE(docs->openDocument(r.path));
        ASSERT_EQ(prompter.calls.size(), 1u);
        EXPECT_EQ(prompter.last().title, "Orvel3 Error");
        EXPECT_EQ(prompter.last().text, "Unable to load file\n" + r.path + r.why);
        EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Error);
        EXPECT_TRUE(documents().empty());
        EXPECT_EQ(window().mdiArea()->subWindowList().size(), 0);
    }
    EXPECT_FALSE(common::ini::readIniFile(settings.settingsFile).hasGroup("Files"));
    // With just enough memory the page opens whole: its two line starts and
    // its longest line counted.
    free = loadbudget::reserve + loadbudget::bytesNeeded(100008, 100000, 2);
    EXPECT_TRUE(docs->openDocument(page));
    EXPECT_EQ(textOf(*activeEditor()), testsupport::readBytes(page));
}

// Under an address-space limit (ulimit -v) a file the process has no room for
// is refused with the memory message, as one the machine has no memory for
// is, instead of ending the program; a small file still opens. So it is when
// the estimate of free memory is wrong (here the machine's own figure, which
// knows nothing of the limit) and the control itself runs out of room.
TEST_F(DocumentsTest, AFileBeyondTheAddressSpaceLimitIsRefused) {
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer reserves its shadow memory up front and ends the
    // program when new finds no room instead of throwing std::bad_alloc.
    GTEST_SKIP() << "an address-space limit cannot be tried under AddressSanitizer";
#endif
    // The run under the limit starts as this process is now, the editor running.
    const auto mapped = loadbudget::vmSizeFrom(testsupport::readBytes("/proc/self/status"));
    // Without the size now mapped there is nothing to set the limit from, so the test stops here.
    ASSERT_TRUE(mapped.has_value());
    const std::uint64_t room = 600 * loadbudget::MiB;
    // The limit is what this process has mapped already plus 600 MiB, divided by 1024 because
    // ulimit -v counts in KiB. A fixed limit could be too small for the editor to start at all.
    const testsupport::Rerun rerun = testsupport::rerunUnderAddressSpaceLimit((*mapped + room) / 1024);
    if (rerun == testsupport::Rerun::Skipped) GTEST_SKIP() << "skipped under the limit";
    // The first process ends here, once the rerun has done the work. The code below runs in the
    // process under the limit, which the check of addressSpaceLeft() confirms.
    if (rerun == testsupport::Rerun::Done) return;

    const auto left = loadbudget::addressSpaceLeft();
    ASSERT_TRUE(left.has_value()) << "not run under an address-space limit";
    // Half of what is left: the text, its styles and the rest need more than that.
    const std::uint64_t size = *left / 2;
    const auto machine = loadbudget::memAvailable();
    // On a machine this short of memory the refusal would come from the machine's own figure, and
    // the second row could not show an estimate that misses the limit.
    if (!machine || !loadbudget::fits(loadbudget::bytesNeeded(size), *machine))
        GTEST_SKIP() << "the machine itself has no room for a file of " << size << " bytes";
    const std::string big = folder.path() + "big.log";
    {
        std::ofstream out(big, std::ios::binary);
        // The file is written from one block used again and again, so that the test does not use
        // up the address space it is measuring. The short lines keep the refusal for overlong
        // lines out of the picture.
        const std::string lines = [] {
            std::string text;
            while (text.size() < loadbudget::MiB) text += std::string(79, 'x') + "\n";
            return text;
        }();
        // The count goes up by whole blocks, while the last write is cut to size - written, so the
        // file is exactly size bytes long even when size is no multiple of the block.
        for (std::uint64_t written = 0; written < size; written += lines.size())
            out.write(lines.data(),
                      static_cast<std::streamsize>(std::min<std::uint64_t>(lines.size(), size - written)));
        ASSERT_TRUE(out.good());
    }
    const std::string small = file("small.txt", "a small page");

    const struct {
        const char* name;
        // An empty probe leaves the estimate to the program. The second row supplies the machine's
        // free memory, which lets the load begin, so the refusal has to come from running out of
        // room on the way.
        Documents::MemoryProbe estimate;
    } rows[] = {
        {"the estimate counts the limit", {}},
        {"the estimate misses the limit", [] { return loadbudget::memAvailable(); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        availableMemory = r.estimate;
        prompter.calls.clear();
        prompter.files.push_back(big);
        prompter.answer(framework::Answer::Ok);
        dispatch(framework::cmd::Open);
        // Two calls are the file chooser and then the error message.
        ASSERT_EQ(prompter.calls.size(), 2u);
        EXPECT_EQ(prompter.last().title, "Orvel3 Error");
        EXPECT_EQ(prompter.last().text,
                  "Unable to load file\n" + big + "\nIt is too large for the memory of this machine.");
        EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Error);
        EXPECT_TRUE(documents().empty());

        // A small file opened in the same process right after the refusal shows that the failed
        // load left the program working and with room to spare.
        prompter.calls.clear();
        prompter.files.push_back(small);
        dispatch(framework::cmd::Open);
        EXPECT_EQ(prompter.calls.size(), 1u) << "only the chooser";
        ASSERT_NE(activeEditor(), nullptr);
        EXPECT_EQ(textOf(*activeEditor()), "a small page");
        docs->closeDocument(*activeDocument());
        testsupport::settle();
        ASSERT_TRUE(documents().empty());
    }
}

// The edit goes straight to the control and not through Document, as a key press would, so the
// modified state must come from the control's own notice.
TEST_F(DocumentsTest, TypingMarksModifiedButLoadingDoesNot) {
    docs->openDocument(file("a.txt", "abc"));
    EXPECT_FALSE(modified(*activeDocument()));
    editor::EditorControl* ed = activeEditor();
    ed->send(QsciScintillaBase::SCI_GOTOPOS, 3);
    ed->sendPointer(QsciScintillaBase::SCI_REPLACESEL, 0, "d");
    EXPECT_TRUE(modified(*activeDocument()));
}

// The modified state is the editor's save point: whatever saved or declared the
// text unchanged, the next edit counts again, and closing then asks.
TEST_F(DocumentsTest, AnEditAfterASaveOrANoIsAskedAboutOnClose) {
    const std::string path = file("a.txt", "abc");
    const struct {
        const char* name;
        std::function<void()> settle;  // makes the text count as unchanged
    } rows[] = {
        {"saved", [&] { dispatch(framework::cmd::Save); }},
        {"saved_twice",
         [&] {
             dispatch(framework::cmd::Save);
             dispatch(framework::cmd::Save);
         }},
        {"no_to_the_question",
         [&] {
             prompter.answer(framework::Answer::No);
             // Answering No writes nothing, but the text counts as unchanged from then on. The
             // second edit has to undo that, or closing would drop it without a question.
             docs->askSaveChanges(*activeDocument());
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        docs->openDocument(path);
        editor::EditorControl* ed = activeEditor();
        ed->sendPointer(QsciScintillaBase::SCI_REPLACESEL, 0, "1");
        r.settle();
        EXPECT_FALSE(modified(*activeDocument()));
        ed->sendPointer(QsciScintillaBase::SCI_REPLACESEL, 0, "2");
        EXPECT_TRUE(modified(*activeDocument()));
        prompter.calls.clear();
        prompter.answer(framework::Answer::Cancel);
        dispatch(framework::cmd::Close);
        ASSERT_EQ(prompter.calls.size(), 1u);
        EXPECT_EQ(prompter.last().text, "a.txt has changed.\nDo you wish to save changes?");
        EXPECT_EQ(docs->size(), 1u) << "Cancel keeps the window";
        // No closes the window without saving, so the next row can open the file afresh.
        prompter.answer(framework::Answer::No);
        dispatch(framework::cmd::Close);
        EXPECT_TRUE(docs->empty());
        // The rows that save have changed the file: the caret is at 0 after loading, so typing "1"
        // made it "1abc".
        testsupport::writeBytes(path, "abc");
    }
}

// Save on a document that needs a name goes through the Save File chooser. The chosen name then
// decides the rest: kind, title, recent entry and settings all follow from page.html.
TEST_F(DocumentsTest, SavingUntitledAsksForANameAndBecomesHtml) {
    dispatch(framework::cmd::New);
    setText(*activeEditor(), "<B>x</B>");
    const std::string target = folder.path() + "page.html";
    prompter.files.push_back(target);
    dispatch(framework::cmd::Save);
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().kind, "save");
    EXPECT_EQ(prompter.last().title, "Save File");
    EXPECT_EQ(prompter.last().text, folder.path() + "Untitled.txt");
    EXPECT_EQ(prompter.last().filters, filters);
    EXPECT_EQ(prompter.last().filterIndex, 0);
    const Document& r = documents().at(0);
    EXPECT_EQ(r.fileName(), target);
    EXPECT_EQ(r.kind(), DocumentKind::Html);
    EXPECT_FALSE(modified(r));
    EXPECT_FALSE(r.needsName());
    EXPECT_EQ(titleOf(13), "page.html");
    EXPECT_EQ(testsupport::readBytes(target), "<B>x</B>");
    // Recent entries count from 1, the newest first, and the entry is in the settings file as soon
    // as the save is done.
    EXPECT_EQ(documents().recent().entry(1), target);
    EXPECT_EQ(common::ini::readIniFile(settings.settingsFile).text("Files", "File1", ""), target);
}

// The proposed filter follows the extension, in any case: .TXT gives 0, .htm and .Html give 1, and
// anything else, or no extension, gives 2.
TEST_F(DocumentsTest, SaveAsProposesByExtensionAndCancelChangesNothing) {
    const struct {
        const char* name;
        int index;
    } rows[] = {{"a.TXT", 0}, {"b.htm", 1}, {"c.Html", 1}, {"d.css", 2}, {"noext", 2}};
    for (const auto& row : rows) {
        docs->openDocument(file(row.name, "x"));
        setText(*activeEditor(), "changed");
        prompter.calls.clear();
        // An empty name is how the scripted chooser reports Cancel.
        prompter.files.push_back("");
        dispatch(framework::cmd::SaveAs);
        ASSERT_EQ(prompter.calls.size(), 1u);
        EXPECT_EQ(prompter.last().filterIndex, row.index) << row.name;
        EXPECT_EQ(testsupport::readBytes(folder.path() + row.name), "x") << row.name;
        EXPECT_TRUE(modified(*activeDocument())) << row.name;
        // The file and the modified state are as before, but the document needs a name after the
        // cancelled chooser, although it was opened from a file.
        EXPECT_TRUE(activeDocument()->needsName()) << row.name;
    }
}

TEST_F(DocumentsTest, FailedSaveReportsAndKeepsTheRecordAndTheOldFile) {
    const std::string path = file("keep.txt", "old bytes");
    docs->openDocument(path);
    setText(*activeEditor(), "new bytes");
    const struct {
        const char* name;
        std::string target;
        // The text carries its own leading line break, so that an empty one gives a message of two
        // lines and no blank third.
        std::string why;  // the third line
    } rows[] = {
        {"missing_folder", folder.path() + "gone/x.txt", "\nThe folder no longer exists."},
        {"four_characters", "/a.t", ""},
        {"target_is_folder", folder.path(), "\nIs a directory."},
    };
    for (const auto& row : rows) {
        prompter.calls.clear();
        prompter.files.push_back(row.target);
        prompter.answer(framework::Answer::Ok);
        dispatch(framework::cmd::SaveAs);
        ASSERT_EQ(prompter.calls.size(), 2u) << row.name;
        EXPECT_EQ(prompter.last().title, "Orvel3 Error");
        EXPECT_EQ(prompter.last().text, "Unable to save file\n" + row.target + row.why);
        EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Error);
        const Document& r = *activeDocument();
        // The document takes the chosen name even though the save failed. It stays modified and in
        // need of a name, so the failed target does not count as settled; the next row starts from
        // this state.
        EXPECT_EQ(r.fileName(), row.target);
        EXPECT_TRUE(modified(r));
        EXPECT_TRUE(r.needsName());
    }
    EXPECT_EQ(testsupport::readBytes(path), "old bytes");
}

// A file that is gone is no other program's change to ask about: the save creates it without a
// question, even though the text is unmodified.
TEST_F(DocumentsTest, SaveOntoAVanishedFileCreatesItAgain) {
    const std::string path = file("vanish.txt", "v");
    docs->openDocument(path);
    std::remove(path.c_str());
    dispatch(framework::cmd::Save);
    EXPECT_TRUE(prompter.calls.empty());
    EXPECT_EQ(testsupport::readBytes(path), "v");
}

// Documents are saved in the order of the list, so the question about a.txt comes first and the
// chooser for the untitled one second. The unmodified a.txt is written too, which puts "a" back
// over the change on disk.
TEST_F(DocumentsTest, SaveAllSavesEveryDocumentAndAsksForUntitledNames) {
    const std::string a = file("a.txt", "a");
    docs->openDocument(a);
    dispatch(framework::cmd::New);
    setText(*activeEditor(), "new");
    prompter.files.push_back(folder.path() + "n.txt");
    testsupport::writeBytes(a, "changed on disk");
    prompter.answer(framework::Answer::Yes);  // replace it
    dispatch(framework::cmd::SaveAll);
    EXPECT_EQ(testsupport::readBytes(a), "a");
    EXPECT_EQ(testsupport::readBytes(folder.path() + "n.txt"), "new");
    ASSERT_EQ(prompter.calls.size(), 2u);
    EXPECT_EQ(prompter.calls[0].text, a + "\nThis file has been changed by another program. Save and replace it?");
}

TEST_F(DocumentsTest, CloseAsksAboutChangesAndFollowsTheAnswer) {
    const std::string path = file("a.txt", "a");
    const struct {
        const char* name;
        framework::Answer answer;
        bool stillOpen;
        std::string onDisk;
    } rows[] = {
        {"cancel_keeps_it", framework::Answer::Cancel, true, "a"},
        {"no_closes_unsaved", framework::Answer::No, false, "a"},
        {"yes_saves_and_closes", framework::Answer::Yes, false, "changed"},
    };
    for (const auto& row : rows) {
        testsupport::writeBytes(path, "a");
        docs->openDocument(path);
        setText(*activeEditor(), "changed");
        prompter.calls.clear();
        prompter.answers.push_back({row.answer});
        dispatch(framework::cmd::Close);
        ASSERT_EQ(prompter.calls.size(), 1u) << row.name;
        EXPECT_EQ(prompter.last().title, "Orvel v 3");
        EXPECT_EQ(prompter.last().text, "a.txt has changed.\nDo you wish to save changes?");
        EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Question);
        EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::YesNoCancel);
        EXPECT_EQ(documents().size() == 1, row.stillOpen) << row.name;
        EXPECT_EQ(testsupport::readBytes(path), row.onDisk) << row.name;
        // After Cancel the document is still open and this No lets it close. In the other rows
        // nothing asks, so the unused answer is cleared before it can reach the next row's
        // question.
        prompter.answers.push_back({framework::Answer::No});
        docs->closeAllDocuments();
        prompter.answers.clear();
        testsupport::settle();
    }
}

// Yes leads to the chooser, and cancelling that must call off the close as well; otherwise the
// text would be lost after the user asked to keep it.
TEST_F(DocumentsTest, YesWithACancelledSaveKeepsTheUntitledWindow) {
    dispatch(framework::cmd::New);
    setText(*activeEditor(), "x");
    prompter.answers.push_back({framework::Answer::Yes});
    prompter.files.push_back("");
    dispatch(framework::cmd::Close);
    EXPECT_EQ(documents().size(), 1u);
    EXPECT_TRUE(modified(documents().at(0)));
}

// All questions come before any window closes. The No to the first document only marks it
// unmodified, and the Cancel to the second then stops the closing, so both windows are still
// there.
TEST_F(DocumentsTest, CloseAllStopsAtCancelAfterEarlierAnswersTookEffect) {
    dispatch(framework::cmd::New);
    setText(*activeEditor(), "1");
    dispatch(framework::cmd::New);
    setText(*activeEditor(), "2");
    prompter.answers.push_back({framework::Answer::No});
    prompter.answers.push_back({framework::Answer::Cancel});
    dispatch(framework::cmd::CloseAll);
    ASSERT_EQ(documents().size(), 2u);
    EXPECT_FALSE(modified(documents().at(0)));
    EXPECT_TRUE(modified(documents().at(1)));
    EXPECT_EQ(window().mdiArea()->subWindowList().size(), 2);
}

TEST_F(DocumentsTest, ChildCloseBoxAsksLikeClose) {
    docs->openDocument(file("a.txt", "a"));
    setText(*activeEditor(), "b");
    prompter.answers.push_back({framework::Answer::Cancel});
    // Closes the window itself and not through the command, the way the close box does. The
    // question must stand on this path too, and Cancel must keep the window from closing.
    windows().subWindowOf(13)->close();
    testsupport::settle();
    EXPECT_EQ(documents().size(), 1u);
    EXPECT_EQ(prompter.calls.size(), 1u);
    prompter.answers.push_back({framework::Answer::No});
    windows().subWindowOf(13)->close();
    testsupport::settle();
    EXPECT_TRUE(documents().empty());
    EXPECT_EQ(window().mdiArea()->subWindowList().size(), 0);
}

// Eleven opens for ten entries: entry n is paths[11 - n], so entry 1 is the eleventh file, entry
// 10 is the second, and the first has dropped out.
TEST_F(DocumentsTest, RecentFilesTrackOpensAndAreWrittenTogether) {
    std::vector<std::string> paths;
    for (int i = 1; i <= 11; ++i) paths.push_back(file("f" + std::to_string(i) + ".txt", "x"));
    for (const auto& p : paths) docs->openDocument(p);
    // Newest first; the first file dropped off the end.
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(documents().recent().entry(n), paths[static_cast<std::size_t>(11 - n)]);
    // Reads the settings from disk while the editor is running. The "?" default stands out against
    // any path, so a key that was not written fails the comparison.
    const common::ini::IniDocument d = common::ini::readIniFile(settings.settingsFile);
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(d.text("Files", "File" + std::to_string(n), "?"), documents().recent().entry(n));
    EXPECT_EQ(window().action(framework::cmd::recentCommandOf(1))->text().toStdString(), "1 - " + paths[10]);
    EXPECT_EQ(window().action(framework::cmd::recentCommandOf(10))->text().toStdString(), "10 - " + paths[1]);
}

TEST_F(DocumentsTest, RecentCommandActivatesAnOpenWindowOrOpensTheFile) {
    const std::string a = file("a.txt", "a");
    const std::string b = file("b.txt", "b");
    docs->openDocument(a);
    docs->openDocument(b);
    dispatch(framework::cmd::recentCommandOf(2));  // a.txt is open: its window comes forward
    EXPECT_EQ(activeChild(), 13);
    EXPECT_EQ(documents().size(), 2u);
    // Bringing an open window forward does not reorder the list: b.txt is still the newest.
    // Opening the file again, below, does move it to the top.
    EXPECT_EQ(documents().recent().entry(1), b);
    docs->closeDocument(*documents().find(13));
    dispatch(framework::cmd::recentCommandOf(2));  // now it opens again and moves to the top
    EXPECT_EQ(documents().size(), 2u);
    EXPECT_EQ(documents().recent().entry(1), a);
    dispatch(framework::cmd::recentCommandOf(5));  // an empty entry does nothing
    EXPECT_EQ(documents().size(), 2u);
    EXPECT_TRUE(prompter.calls.empty());
}

// A failed open leaves the recent list alone, so the entry can work again once the file is back.
TEST_F(DocumentsTest, RecentEntryOfAVanishedFileReportsAndStays) {
    const std::string a = file("a.txt", "a");
    docs->openDocument(a);
    docs->closeAllDocuments();
    std::remove(a.c_str());
    prompter.answer(framework::Answer::Ok);
    dispatch(framework::cmd::recentCommandOf(1));
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().text, "Unable to load file\n" + a + "\nNo such file or directory.");
    EXPECT_EQ(documents().recent().entry(1), a);
}

TEST_F(DocumentsTest, RecentPathsDifferingInCaseAreDifferentFiles) {
    const std::string upper = file("A.txt", "upper");
    const std::string lower = file("a.txt", "lower");
    docs->openDocument(upper);
    // Notes the path without opening it, so that A.txt is the one open document. A lookup that
    // ignored case would bring its window forward instead of opening a.txt.
    documents().recent().note(lower);
    dispatch(framework::cmd::recentCommandOf(1));
    ASSERT_EQ(documents().size(), 2u);
    EXPECT_EQ(textOf(*activeEditor()), "lower");
}

TEST_F(DocumentsTest, OpenCommandStartsInTheDocumentFolder) {
    const std::string a = file("a.txt", "a");
    prompter.files.push_back(a);
    dispatch(framework::cmd::Open);
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().title, "Open File");
    // The chooser starts with the folder and a pattern in place of a file name. The second,
    // cancelled chooser below opens nothing.
    EXPECT_EQ(prompter.last().text, folder.path() + "*.txt");
    EXPECT_EQ(prompter.last().filters, filters);
    EXPECT_EQ(prompter.last().filterIndex, 0);
    EXPECT_EQ(documents().size(), 1u);
    prompter.files.push_back("");
    dispatch(framework::cmd::Open);
    EXPECT_EQ(documents().size(), 1u);
}

// With no document there is nothing to ask and nothing to record, so not even the settings file
// comes into being.
TEST_F(DocumentsTest, CommandsWithoutADocumentDoNothing) {
    for (int id : {framework::cmd::Save, framework::cmd::SaveAs, framework::cmd::Close, framework::cmd::Cut,
                   framework::cmd::Copy, framework::cmd::Paste, framework::cmd::SelectAll, framework::cmd::Undo,
                   framework::cmd::Redo, framework::cmd::SaveAll, framework::cmd::CloseAll})
        dispatch(id);
    EXPECT_TRUE(prompter.calls.empty());
    EXPECT_FALSE(testsupport::fileExists(settings.settingsFile));
}

TEST_F(DocumentsTest, SaveIsRefusedWhereTheFileMayNotBeWritten) {
    RUN_AS_UNPRIVILEGED_USER();
    const struct {
        const char* name;
        bool existing;  // false: a new document saved under a new name
        mode_t fileMode;
        // A folder of mode 0555 takes no new, renamed or removed entries, but an existing file in
        // it can still be written if its own mode allows. So the third row can succeed only in
        // place. In the first row the folder would allow a replacement, and the save must still
        // respect the file's read-only mode.
        mode_t folderMode;
        bool saved;
        std::string why;
    } rows[] = {
        {"a read-only file", true, 0444, 0755, false, "Permission denied."},
        {"a read-only file in a read-only folder", true, 0444, 0555, false, "Permission denied."},
        {"a writable file in a read-only folder, written in place", true, 0644, 0555, true, ""},
        {"a new file in a read-only folder", false, 0, 0555, false, "You may not write to this folder."},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string sub = folder.path() + "case" + std::to_string(n++) + "/";
        ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
        const std::string path = sub + "page.htm";
        struct stat before {};
        if (row.existing) {
            testsupport::writeBytes(path, "old page");
            ASSERT_EQ(chmod(path.c_str(), row.fileMode), 0);
            ASSERT_EQ(stat(path.c_str(), &before), 0);
            ASSERT_TRUE(docs->openDocument(path));
        } else {
            docs->newDocument();
            prompter.files.push_back(path);
        }
        // Restricted after the file was made and opened, so that the save is the step that meets
        // it. The folder is opened up again right after the save, for the checks and the clean-up.
        ASSERT_EQ(chmod(sub.c_str(), row.folderMode), 0);
        testsupport::settle();
        setText(*activeEditor(), "new page");
        if (!row.saved) prompter.answer(framework::Answer::Ok);

        dispatch(framework::cmd::Save);

        chmod(sub.c_str(), 0755);
        const Document& r = *activeDocument();
        if (!row.existing) {
            EXPECT_FALSE(testsupport::fileExists(path));
        } else {
            struct stat after {};
            ASSERT_EQ(stat(path.c_str(), &after), 0);
            // The same inode and mode show that no new file was put in place of the old one,
            // whether the save was refused or went through in place.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
        if (row.saved) {
            EXPECT_TRUE(prompter.calls.empty());
            EXPECT_FALSE(modified(r));
            EXPECT_EQ(testsupport::readBytes(path), "new page");
        } else {
            // A new document brings up the name chooser before the error, hence two calls; an
            // existing file brings the error alone.
            ASSERT_EQ(prompter.calls.size(), row.existing ? 1u : 2u);
            EXPECT_EQ(prompter.last().title, "Orvel3 Error");
            EXPECT_EQ(prompter.last().text, "Unable to save file\n" + path + "\n" + row.why);
            EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Error);
            EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::Ok);
            EXPECT_TRUE(modified(r));
            if (row.existing) {
                chmod(path.c_str(), 0644);
                EXPECT_EQ(testsupport::readBytes(path), "old page");
            }
        }
        prompter.calls.clear();
    }
}

TEST_F(DocumentsTest, SaveOntoAFullDiskIsRefusedAndTheOldFileStays) {
    // The sizes work together. With 20 KiB free, neither a new file of 120 KiB nor growing the old
    // one from 40 to 120 KiB fits. The order of the rows counts too: the second ends with two
    // pages of 120 KiB, 240 of 256, while replacing through a temporary file there would need 120
    // + 40 + 120 = 280.
    testsupport::SmallFileSystem disk(256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const std::string old(40 * 1024, 'o');
    const std::string fresh(120 * 1024, 'n');
    const struct {
        const char* name;
        bool secondLink;
    } rows[] = {
        {"replaced through a temporary file", false},
        {"written in place: a second hard link", true},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = disk.path() + "page" + std::to_string(n++) + ".htm";
        testsupport::writeBytes(path, old);
        if (row.secondLink) {
            ASSERT_EQ(link(path.c_str(), (path + ".other").c_str()), 0);
        }
        ASSERT_TRUE(docs->openDocument(path));
        testsupport::settle();
        setText(*activeEditor(), fresh);
        // Filled after the file is open and before the save, so that the save is what runs out of
        // room.
        ASSERT_TRUE(disk.fillLeaving(20 * 1024));
        prompter.answer(framework::Answer::Ok);

        dispatch(framework::cmd::Save);

        ASSERT_EQ(prompter.calls.size(), 1u);
        EXPECT_EQ(prompter.last().text, "Unable to save file\n" + path + "\nThe disk is full.");
        // This holds for the in-place row too, so a save that cannot finish must not leave the
        // file cut short or half new.
        EXPECT_EQ(testsupport::readBytes(path), old);
        EXPECT_TRUE(modified(*activeDocument()));

        // With room again the same save goes through.
        std::remove((disk.path() + "filler").c_str());
        prompter.calls.clear();
        dispatch(framework::cmd::Save);
        EXPECT_TRUE(prompter.calls.empty());
        EXPECT_EQ(testsupport::readBytes(path), fresh);
        EXPECT_FALSE(modified(*activeDocument()));
    }
}

// Causes that need root to set up: a read-only file system, a folder taken
// away, and a file another program holds while the save must write in place.
TEST_F(DocumentsTest, ASaveThatFailsSaysWhyAndKeepsTheOldFile) {
    testsupport::SmallFileSystem disk(256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const std::string readOnly = disk.path() + "page.htm";
    testsupport::writeBytes(readOnly, "old page");
    const std::string gone = folder.path() + "gone/";
    ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
    const std::string held = file("held.htm", "old page");
    // A second name makes the save write in place, which opens the file.
    ASSERT_EQ(link(held.c_str(), (held + ".other").c_str()), 0);
    // Declared before the rows because the last cause fills it in. That lease can be granted after
    // the file was opened only if loading has left no descriptor open on it.
    std::unique_ptr<testsupport::ChildProcess> holder;
    const struct {
        const char* name;
        std::string path;
        std::function<void()> cause;  // after the file was opened
        std::string why;
    } rows[] = {
        {"a read-only file system", readOnly, [&] { ASSERT_TRUE(disk.makeReadOnly()); },
         "The file system is read-only."},
        {"a folder taken away", gone + "page.htm", [&] { std::filesystem::remove_all(gone); },
         "The folder no longer exists."},
        {"a file another program holds", held, [&] { holder = holdLease(held); },
         "The file is in use by another program."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Only the page in the folder still to be taken away is missing at this point; the other
        // two exist already.
        if (!testsupport::fileExists(row.path)) testsupport::writeBytes(row.path, "old page");
        ASSERT_TRUE(docs->openDocument(row.path));
        testsupport::settle();
        setText(*activeEditor(), "new page");
        // The cause comes after the load and the edit, so opening succeeds and the save alone
        // meets the trouble.
        row.cause();
        prompter.calls.clear();
        prompter.answer(framework::Answer::Ok);

        dispatch(framework::cmd::Save);

        ASSERT_EQ(prompter.calls.size(), 1u);
        EXPECT_EQ(prompter.last().title, "Orvel3 Error");
        EXPECT_EQ(prompter.last().text, "Unable to save file\n" + row.path + "\n" + row.why);
        EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Error);
        EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::Ok);
        EXPECT_TRUE(modified(*activeDocument()));
        holder.reset();  // a read would wait for the lease otherwise
        // The page whose folder was removed is gone with it, so there are no old bytes to compare.
        if (testsupport::fileExists(row.path)) {
            EXPECT_EQ(testsupport::readBytes(row.path), "old page");
        }
    }
}

// A file with an entry for another user in its access control list (group
// r--, mask rw-, mode 0664) and a user attribute keeps both through Save, and
// its owning group gains no write access.
TEST_F(DocumentsTest, SaveKeepsTheAccessControlListAndAttributes) {
    // Declared out here because the attributes may need a mounted file system of their own, which
    // has to last until the end of the test.
    std::unique_ptr<testsupport::SmallFileSystem> tmpfs;
    std::string why;
    const std::string base = testsupport::folderTakingAttributes(folder.path(), tmpfs, why);
    if (base.empty()) GTEST_SKIP() << why;
    const std::string path = base + "page.htm";
    testsupport::writeBytes(path, "old page");
    // The mode is set before the list: on a file with an access control list, chmod changes the
    // mask in place of the owning group's entry.
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    testsupport::shellOutput("setfacl -m u:nobody:rw,g::r,m::rw '" + path + "'");
    ASSERT_EQ(setxattr(path.c_str(), "user.orvel.origin", "site", 4, 0), 0);
    const std::string acl = testsupport::aclOf(path);
    // Makes sure the starting state is the telling one: the group's own entry is r--, while the
    // mode shows the mask, rw-, as 0664. A save that copied the mode alone would give the group
    // write access.
    ASSERT_NE(acl.find("group::r--"), std::string::npos) << acl;
    const auto attributes = testsupport::extendedAttributesOf(path);
    ASSERT_TRUE(docs->openDocument(path));
    testsupport::settle();
    setText(*activeEditor(), "new page");

    dispatch(framework::cmd::Save);

    EXPECT_TRUE(prompter.calls.empty());
    EXPECT_EQ(testsupport::readBytes(path), "new page");
    EXPECT_EQ(testsupport::aclOf(path), acl);
    EXPECT_EQ(testsupport::extendedAttributesOf(path), attributes);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t{0664});
}

// Start-up after a save was cut off: the editor is started by each test.
class CutOffSaveTest : public testsupport::OrvelFixture {};

TEST_F(CutOffSaveTest, ACutOffSaveIsToldOnceAtTheNextStart) {
    std::string old;
    for (int i = 0; i < 50; ++i) old += "<p>paragraph " + std::to_string(i) + " of the old page</p>\n";
    const std::string page = folder.path() + "page.htm";
    testsupport::writeBytes(page, old);
    // A second name makes the save write in place.
    ASSERT_EQ(link(page.c_str(), (folder.path() + "same-page.htm").c_str()), 0);
    const auto save = testsupport::startSaveCutOffMidWrite(page, 8000, 4000, false);
    ASSERT_TRUE(save->waitForEnd(std::chrono::seconds(10), "the save cut off by the file size limit"));
    // Ended by a signal in mid-write, not by an error it could report; the next check confirms
    // that the page had already been damaged.
    ASSERT_TRUE(save->killed()) << save->output();
    ASSERT_NE(testsupport::readBytes(page), old);
    std::string copy;
    for (const auto& entry : std::filesystem::directory_iterator(cacheHome.path() + "orvel")) {
        const std::string name = entry.path().filename().string();
        // The copy's name is eight characters, a hyphen and the page's name. The length is checked
        // first because substr(8) throws on a name shorter than eight.
        if (name.size() > 9 && name.substr(8) == "-page.htm") copy = entry.path().string();
    }
    ASSERT_FALSE(copy.empty()) << "no copy of the old page was kept";

    // Queued before the start, because the message comes up while startOrvel() runs.
    prompter.answer(framework::Answer::Ok);
    ASSERT_TRUE(startOrvel());
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().title, "Orvel v3");
    EXPECT_EQ(prompter.last().text, "Saving " + page + " did not finish.\nIts old content is kept in\n" + copy);
    EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Information);
    EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::Ok);
    EXPECT_EQ(testsupport::readBytes(copy), old);

    // Ends the first editor before the second start. The cache folder stays, so the second start
    // finds the same copy and must know that it has been told of.
    orvel.reset();
    testsupport::settle();
    prompter.calls.clear();
    ASSERT_TRUE(startOrvel());
    EXPECT_TRUE(prompter.calls.empty()) << "told once only";
    EXPECT_EQ(testsupport::readBytes(copy), old) << "the copy stays for the user";
}

}  // namespace documents
