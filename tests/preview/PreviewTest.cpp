// SPDX-License-Identifier: GPL-3.0-or-later
// Preview windows with the real web engine: the preview file, numbering, the button strip,
// navigation, Refresh View, External View and closing.
#include <sys/stat.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QOpenGLContext>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>

#include "app/MainWindow.h"
#include "common/BrowserView.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "preview/Preview.h"
#include "preview/PreviewWindow.h"
#include "support/OrvelFixture.h"

namespace preview {

namespace {

using common::browser::BrowserView;
using preview::PreviewWindow;

// The waits below end as soon as their condition holds, so this long limit costs time only when
// something fails.
constexpr int pageTimeoutMs = 20000;

// The process's memory map names the libraries loaded so far, so the engine's library shows up in
// it once something has loaded it.
bool webEngineMapped() {
    const std::string maps = testsupport::readBytes("/proc/self/maps");
    return maps.find("libQt6WebEngineCore") != std::string::npos;
}

// Paths are kept as bytes in the tests. They are decoded here by Qt's rule for file names, so that
// non-ASCII folder names compare equal to what the browser reports.
QString local(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Processes events until done() holds; false when it still does not after ms.
bool waitUntil(const std::function<bool()>& done, int ms) {
    // The condition is tested before the limit, so it gets one more try after the last wait: with
    // ms at 300 there are 30 waits and 31 tests. The count adds up the waits alone, not the time
    // done() itself takes.
    for (int waited = 0; !done(); waited += 10) {
        if (waited >= ms) return false;
        QTest::qWait(10);
    }
    return true;
}

// The page's text as the browser shows it now; empty when it does not answer in time.
QString pageText(BrowserView& b) {
    // The callback shares ownership of the result, because the answer may still come after this
    // function has given up waiting. The optional tells "no answer yet" from a page whose text is
    // empty.
    auto result = std::make_shared<std::optional<QString>>();
    b.readText([result](const QString& t) { *result = t; });
    waitUntil([&] { return result->has_value(); }, pageTimeoutMs);
    return result->value_or(QString());
}

// Waits until the page shows text containing `expected`.
bool showsText(BrowserView& b, const QString& expected) {
    // Kept outside the loop so that a failure can report what the page showed last.
    QString last;
    QElapsedTimer clock;
    clock.start();
    // The text is asked for again on each round, since the page may still be loading or showing
    // its former content. The clock is read between rounds only, and one read can itself wait for
    // pageTimeoutMs, so a browser that does not answer can hold the test longer than that limit.
    while (clock.elapsed() < pageTimeoutMs) {
        last = pageText(b);
        if (last.contains(expected)) return true;
        QTest::qWait(50);
    }
    ADD_FAILURE() << "page text: " << last.toStdString();
    return false;
}

// Counts the loads a browser finishes from now on.
std::shared_ptr<int> countLoads(BrowserView& b) {
    // The handler keeps its own share of the counter, so the counter outlives the test's copy.
    // Failed loads count as well, as the flag passed to the handler is ignored. Call this once the
    // earlier loads have ended, or they are counted too.
    auto n = std::make_shared<int>(0);
    b.addLoadFinishedHandler([n](bool) { ++*n; });
    return n;
}

}  // namespace

// Starts the program afresh for each test and gives short ways to its windows. Documents and
// previews draw their window numbers from one sequence starting at 13, which is why the tests name
// windows by number: the first document is 13, its preview 14, and a document opened after that
// 15.
class PreviewTest : public testsupport::OrvelFixture {
protected:
    // The documents can be taken only from a running program. When the start fails, ASSERT_TRUE
    // leaves SetUp at once and docs stays null.
    void SetUp() override {
        testsupport::OrvelFixture::SetUp();
        ASSERT_TRUE(startOrvel());
        docs = &documents();
    }
    // Makes the missing folders on the way, so a name such as "site/page.htm" can be given
    // directly, and returns the full path.
    std::string file(const std::string& relative, const std::string& bytes) {
        const std::string path = folder.path() + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        testsupport::writeBytes(path, bytes);
        return path;
    }
    // Opens a saved page and makes it the active window.
    editor::EditorControl& open(const std::string& path) {
        // A failed open is recorded with EXPECT, as the ASSERT macros cannot be used in a function
        // that returns a value. Pending events are handled before the active editor is taken, so
        // that it is the new page's.
        EXPECT_TRUE(docs->openDocument(path));
        testsupport::settle();
        return *activeEditor();
    }
    // Commands act on the active window, and a new preview becomes the active one. A test that
    // goes back to a document must therefore call this before the next dispatch().
    void activate(int number) {
        window().mdiArea()->setActiveSubWindow(windows().subWindowOf(number));
        testsupport::settle();
    }
    // The number must be that of an open preview, and the reference is good for as long as that
    // window stays open.
    PreviewWindow& previewOf(int window) {
        PreviewWindow* p = preview::previewWindow(windows(), window);
        EXPECT_NE(p, nullptr) << window;
        return *p;
    }
    BrowserView& browserOf(int window) { return *previewOf(window).browser(); }
    template <typename T>
    T* control(int window, const char* name) {
        // The search goes by object name and type through all levels below the preview. QWidget as
        // T finds any of the controls, while a type that does not fit gives null and a recorded
        // failure.
        T* w = previewOf(window).findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(int window, const char* name) {
        control<QPushButton>(window, name)->click();
        testsupport::settle();
    }
    const documents::Document& record(int window) const { return *documents().find(window); }

    documents::Documents* docs = nullptr;
};

// The messages the toolkit prints, gathered while a test runs.
static std::vector<QString> toolkitMessages;
// Qt takes a plain function as its message handler, which can capture nothing, so the messages go
// to a variable at file level.
static void gather(QtMsgType, const QMessageLogContext&, const QString& message) { toolkitMessages.push_back(message); }

// The first preview loads the engine and gives it the shared OpenGL context it
// needs, which the program does not make at start (it costs every run); the
// toolkit's warning about the late attribute stays out of the output. Every
// assumption of that workaround is checked, so a toolkit that changes under it
// fails here.
TEST_F(PreviewTest, TheWebEngineLoadsWithTheFirstPreviewOnly) {
    // A library loaded by one test stays for those that follow in the same process, so this test
    // can say something only if no preview was opened before it.
    if (webEngineMapped()) GTEST_SKIP() << "an earlier test in this process already loaded the engine";
    EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr) << "no shared context is made at start";
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    open(file("page.htm", "<p>first</p>"));
    // Opening a document is not enough to load the engine; the preview below has to do it.
    EXPECT_FALSE(webEngineMapped());
    toolkitMessages.clear();
    // The handler in place before is put back right after the command, so the list holds only what
    // was printed while the preview opened.
    const QtMessageHandler before = qInstallMessageHandler(gather);
    dispatch(framework::cmd::ViewAsWeb);
    qInstallMessageHandler(before);
    EXPECT_TRUE(webEngineMapped());
    EXPECT_TRUE(showsText(browserOf(14), "first"));
    EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    for (const QString& m : toolkitMessages) {
        EXPECT_FALSE(m.contains("must be set before QCoreApplication")) << m.toStdString();
        EXPECT_FALSE(m.contains("initialized from a plugin")) << m.toStdString();
    }
    // The filter is there only because the toolkit warns about the late attribute:
    // once it no longer does, the filter can go.
    toolkitMessages.clear();
    qInstallMessageHandler(gather);
    // The attribute is already true here, so setting it again changes nothing and serves to draw
    // the toolkit's own warning, this time straight into gather().
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(before);
    ASSERT_EQ(toolkitMessages.size(), 1u) << "the toolkit no longer warns about a late attribute";
    EXPECT_TRUE(toolkitMessages[0].contains("must be set before QCoreApplication"));
}

TEST_F(PreviewTest, ViewAsWebWritesTheCurrentTextAndShowsItInANumberedWindow) {
    const std::string page = file("page.htm", "<p>saved</p>");
    editor::EditorControl& ed = open(page);
    // Not valid UTF-8 and a NUL byte: the file must hold exactly these bytes.
    const std::string text =
        std::string("<html><body><p>Unsaved caf\xC3\xA9</p>\r\n<!-- ") + '\0' + " \xff -->\n</body></html>";
    // The NUL was added to the text as a char of its own, because a string built from a literal
    // would end at it.
    setText(ed, text);
    dispatch(framework::cmd::ViewAsWeb);

    EXPECT_EQ(testsupport::readBytes(folder.path() + "tempweb.htm"), text);
    EXPECT_EQ(testsupport::readBytes(page), "<p>saved</p>");  // the document itself is not saved
    // Writing the preview file must not count as saving: the document is still marked as changed.
    EXPECT_TRUE(modified(record(13)));
    ASSERT_EQ(childCount(), 2u);
    ASSERT_EQ(documents().size(), 1u) << "a preview is no document";
    ASSERT_NE(windows().preview(14), nullptr);
    const windows::ChildWindows::Preview& p = *windows().preview(14);
    EXPECT_EQ(p.fileName, page);
    EXPECT_EQ(p.window, 14);
    // The preview's control number is that of its browser, the last of its eight controls: 227 + 8
    // = 235.
    EXPECT_EQ(p.control, 235);
    EXPECT_EQ(activeChild(), 14);
    EXPECT_EQ(windows().subWindowOf(14)->windowTitle(), "page.htm");

    // Base 227 names no control; the eight controls take 228 to 235.
    std::multiset<int> numbers;
    // The search also meets widgets without a number, such as inner ones of the engine, and passes
    // over them.
    for (QWidget* w : previewOf(14).findChildren<QWidget*>())
        if (const QVariant n = w->property("controlNumber"); n.isValid()) numbers.insert(n.toInt());
    // A multiset is compared because a plain set would hide a number given to two controls.
    EXPECT_EQ(numbers, (std::multiset<int>{228, 229, 230, 231, 232, 233, 234, 235}));
    EXPECT_EQ(browserOf(14).widget()->property("controlNumber").toInt(), 235);

    // Just the ASCII part is looked for: the file is not valid UTF-8, so how the letter after it
    // is decoded is left out of this check.
    EXPECT_TRUE(showsText(browserOf(14), "Unsaved caf"));
    EXPECT_EQ(browserOf(14).url(), QUrl::fromLocalFile(local(folder.path() + "tempweb.htm")));

    // The next document continues both sequences where the preview left them: window 15 after 14,
    // and control 236 after 235.
    docs->newDocument();
    EXPECT_EQ(documents().at(1).window(), 15);
    EXPECT_EQ(documents().at(1).numbers().control, 236);
}

TEST_F(PreviewTest, PreviewFilesOfUntitledDocumentsAndUnusualFolderNames) {
    // An untitled document previews through the documents' folder.
    dispatch(framework::cmd::New);
    setText(*activeEditor(), "<p>untitled page</p>");
    dispatch(framework::cmd::ViewAsWeb);
    EXPECT_EQ(testsupport::readBytes(settings.documentFolder + "tempweb.htm"), "<p>untitled page</p>");
    EXPECT_TRUE(showsText(browserOf(14), "untitled page"));

    // Blanks, a hash and non-ASCII letters in the folder name reach the browser intact.
    // Non-ASCII text in a page that names no character set shows as the editor shows it.
    const std::string page = file("my site #1/\xC3\xBC dir/page.htm", "<p>deep caf\xC3\xA9 page</p>");
    // The untitled document and its preview hold 13 and 14, so this page gets 15 and its preview
    // 16.
    open(page);
    dispatch(framework::cmd::ViewAsWeb);
    const std::string written = folder.path() + "my site #1/\xC3\xBC dir/tempweb.htm";
    EXPECT_EQ(testsupport::readBytes(written), "<p>deep caf\xC3\xA9 page</p>");
    EXPECT_TRUE(showsText(browserOf(16), QString::fromUtf8("deep caf\xC3\xA9 page")));
    // The path is compared after decoding. A "#" left unescaped in the address would begin its
    // fragment, and the local path would end at "my site ".
    EXPECT_EQ(browserOf(16).url().toLocalFile(), local(written));
}

TEST_F(PreviewTest, TheButtonStripAndItsLayout) {
    open(file("page.htm", "<p>x</p>"));
    dispatch(framework::cmd::ViewAsWeb);
    const struct {
        const char* name;
        const char* caption;
        const char* tooltip;
        int number;
    } rows[] = {
        {"backButton", "Back", "Previous Page", 233},
        {"nextButton", "Next", "Next Page", 232},
        {"stopButton", "Stop", "Stop Loading", 231},
        {"refreshButton", "Refresh", "Refresh View (Same as File-View-Refresh)", 230},
        {"linkField", "", "Direct Link Name", 229},
        {"goButton", "Go", "Connect to named link", 228},
    };
    // control() records a missing widget but still returns null, so the test has to stop here
    // before the strip is used.
    QWidget* strip = control<QWidget>(14, "previewStrip");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->property("controlNumber").toInt(), 234);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Looked up as a plain QWidget so that one loop serves buttons and the link field alike;
        // the casts below then pick the check that fits the type.
        QWidget* w = control<QWidget>(14, r.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), strip);
        EXPECT_EQ(w->toolTip(), r.tooltip);
        EXPECT_EQ(w->property("controlNumber").toInt(), r.number);
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(b->text(), r.caption);
        }
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            EXPECT_TRUE(e->text().isEmpty());
        }
    }

    const struct {
        const char* name;
        int w, h;
        QRect browser, strip, link, go;
    } sizes[] = {
        {"wide", 800, 500, {0, 40, 800, 460}, {0, 0, 800, 40}, {207, 9, 548, 20}, {760, 2, 30, 30}},
        {"narrower_than_452", 300, 260, {0, 40, 300, 220}, {0, 0, 500, 40}, {207, 9, 200, 20}, {412, 2, 30, 30}},
    };
    QMdiSubWindow* sub = windows().subWindowOf(14);
    PreviewWindow& content = previewOf(14);
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.name);
        // The frame and title bar add an amount that depends on the style, so the window is
        // resized by the difference the content still lacks. With content of 400 x 300 in a window
        // of 410 x 330, asking for 800 x 500 adds 400 x 200 and gives a window of 810 x 530.
        sub->resize(sub->size() + (QSize(s.w, s.h) - content.size()));
        testsupport::settle();
        // The boxes below follow from the content's size, so they mean nothing unless it was
        // reached exactly.
        ASSERT_EQ(content.size(), QSize(s.w, s.h));
        EXPECT_EQ(browserOf(14).widget()->geometry(), s.browser);
        EXPECT_EQ(strip->geometry(), s.strip);
        EXPECT_EQ(control<QWidget>(14, "linkField")->geometry(), s.link);
        EXPECT_EQ(control<QWidget>(14, "goButton")->geometry(), s.go);
        EXPECT_EQ(control<QWidget>(14, "backButton")->geometry(), QRect(2, 2, 50, 30));
        EXPECT_EQ(control<QWidget>(14, "refreshButton")->geometry(), QRect(152, 2, 50, 30));
    }
}

TEST_F(PreviewTest, GoBackAndNext) {
    open(file("page.htm", "<p>the preview</p>"));
    file("other.htm", "<p>the other page</p>");
    dispatch(framework::cmd::ViewAsWeb);
    BrowserView& b = browserOf(14);
    ASSERT_TRUE(showsText(b, "the preview"));
    const QUrl previewUrl = b.url();

    click(14, "goButton");  // an empty link field goes nowhere
    // That nothing happens cannot be waited for as a condition, so a load started by mistake is
    // given time to show up in the address.
    QTest::qWait(300);
    EXPECT_EQ(b.url(), previewUrl);

    // A full local path, then a name alone, found in the document's folder.
    for (const std::string& typed : {folder.path() + "other.htm", std::string("other.htm")}) {
        SCOPED_TRACE(typed);
        control<QLineEdit>(14, "linkField")->setText(local(typed));
        click(14, "goButton");
        EXPECT_TRUE(showsText(b, "the other page"));
        EXPECT_EQ(b.url(), QUrl::fromLocalFile(local(folder.path() + "other.htm")));
        click(14, "backButton");
        EXPECT_TRUE(showsText(b, "the preview"));
        EXPECT_EQ(b.url(), previewUrl);
        click(14, "nextButton");
        EXPECT_TRUE(showsText(b, "the other page"));
        // Each round has to begin on the preview page, or the Back button of the next one would
        // lead elsewhere; hence the ASSERT after it.
        click(14, "backButton");
        ASSERT_TRUE(showsText(b, "the preview"));
    }
}

TEST_F(PreviewTest, StopEndsALoadThatWouldNotEnd) {
    // A server that takes the connection and never answers: only Stop ends the load.
    QTcpServer server;
    // No port is named, so the system picks a free one, and the address typed below asks the
    // server for it.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // Holding the sockets keeps the connections open; destroying one would close its connection
    // and end the load without Stop. They are declared after the server, and so destroyed before
    // it, which matters because the server is also their parent.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* c = server.nextPendingConnection()) held.emplace_back(c);
    });
    open(file("page.htm", "<p>the preview</p>"));
    dispatch(framework::cmd::ViewAsWeb);
    BrowserView& b = browserOf(14);
    ASSERT_TRUE(showsText(b, "the preview"));

    auto results = std::make_shared<std::vector<bool>>();
    // Added once the preview itself has loaded, so the list receives the end of the slow load
    // alone.
    b.addLoadFinishedHandler([results](bool ok) { results->push_back(ok); });
    control<QLineEdit>(14, "linkField")->setText(QString("http://127.0.0.1:%1/slow.htm").arg(server.serverPort()));
    click(14, "goButton");
    // The connection shows that the load is really under way. Without this wait, Stop could be
    // clicked before there was anything to stop.
    ASSERT_TRUE(waitUntil([&] { return !held.empty(); }, pageTimeoutMs));
    QTest::qWait(300);
    ASSERT_TRUE(results->empty()) << "the load ended by itself";
    click(14, "stopButton");
    ASSERT_TRUE(waitUntil([&] { return !results->empty(); }, 5000)) << "Stop did not end the load";
    // One entry means the load ended once, and false means it was reported as not completed.
    EXPECT_EQ(*results, std::vector<bool>{false});
}

TEST_F(PreviewTest, RefreshButtonRewritesFromTheSourceAndDoesNothingWithoutOne) {
    editor::EditorControl& ed = open(file("page.htm", "<p>one</p>"));
    dispatch(framework::cmd::ViewAsWeb);
    ASSERT_TRUE(showsText(browserOf(14), "one"));
    setText(ed, "<p>two</p>");
    click(14, "refreshButton");
    EXPECT_EQ(testsupport::readBytes(folder.path() + "tempweb.htm"), "<p>two</p>");
    EXPECT_TRUE(showsText(browserOf(14), "two"));

    // The source goes (its changes dropped); the preview stays and its Refresh does nothing.
    prompter.answers.push_back({framework::Answer::No, 0});
    docs->closeDocument(*documents().find(13));
    testsupport::settle();
    ASSERT_EQ(childCount(), 1u);
    // The file gets a text that neither the closed document nor the browser holds. A rewrite would
    // replace "three" on disk and a reload would bring it into the page, so the checks below tell
    // the two apart.
    testsupport::writeBytes(folder.path() + "tempweb.htm", "<p>three</p>");
    const auto loads = countLoads(browserOf(14));
    click(14, "refreshButton");
    QTest::qWait(500);
    EXPECT_EQ(*loads, 0);
    EXPECT_EQ(testsupport::readBytes(folder.path() + "tempweb.htm"), "<p>three</p>");
    EXPECT_TRUE(showsText(browserOf(14), "two"));
}

TEST_F(PreviewTest, RefreshViewOnADocumentReloadsItsFirstPreviewOnly) {
    editor::EditorControl& ed = open(file("page.htm", "<p>before</p>"));
    dispatch(framework::cmd::ViewAsWeb);
    // View As Web does nothing while a preview is active, so the document must be made active
    // again first.
    activate(13);
    dispatch(framework::cmd::ViewAsWeb);  // a second preview of the same document
    ASSERT_EQ(childCount(), 3u);
    ASSERT_NE(windows().preview(15), nullptr);
    EXPECT_EQ(windows().preview(15)->control, 244);  // base 236, one above the first preview's browser
    ASSERT_TRUE(showsText(browserOf(14), "before"));
    ASSERT_TRUE(showsText(browserOf(15), "before"));
    // Counting starts after both previews have shown their page, so that their first loads are
    // left out.
    const auto secondLoads = countLoads(browserOf(15));

    activate(13);
    setText(ed, "<p>after</p>");
    dispatch(framework::cmd::RefreshView);
    EXPECT_EQ(testsupport::readBytes(folder.path() + "tempweb.htm"), "<p>after</p>");
    EXPECT_TRUE(showsText(browserOf(14), "after"));
    QTest::qWait(300);
    EXPECT_EQ(*secondLoads, 0);
    // Both previews show the same file, which now holds "after". The second one still shows the
    // old text because it was not reloaded.
    EXPECT_TRUE(showsText(browserOf(15), "before"));
    EXPECT_EQ(childCount(), 3u);

    // On the second preview itself, Refresh View reloads that one.
    setText(ed, "<p>third</p>");
    activate(15);
    dispatch(framework::cmd::RefreshView);
    EXPECT_TRUE(showsText(browserOf(15), "third"));
    EXPECT_TRUE(prompter.calls.empty());
}

// With a document active but no preview of it open, Refresh View does what View As Web would: it
// writes the file and opens a window.
TEST_F(PreviewTest, RefreshViewWithoutAPreviewOpensOne) {
    open(file("page.htm", "<p>fresh</p>"));
    dispatch(framework::cmd::RefreshView);
    ASSERT_EQ(childCount(), 2u);
    EXPECT_NE(windows().preview(14), nullptr);
    EXPECT_EQ(testsupport::readBytes(folder.path() + "tempweb.htm"), "<p>fresh</p>");
    EXPECT_TRUE(showsText(browserOf(14), "fresh"));
}

TEST_F(PreviewTest, RefreshViewWithoutASourceSaysSo) {
    // Clears the recorded calls at its end, so that each use can expect exactly one message. An
    // ASSERT inside it leaves this lambda only, not the test.
    auto expectUnableToLocate = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(prompter.calls.size(), 1u);
        EXPECT_EQ(prompter.last().title, "Orvel v3");
        EXPECT_EQ(prompter.last().text, "Unable to locate source window");
        EXPECT_EQ(prompter.last().icon, framework::MessageIcon::None);
        EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::Ok);
        prompter.calls.clear();
    };
    // The answer is set up before the command, because the message is put up while the command
    // runs.
    prompter.answer(framework::Answer::Ok);
    dispatch(framework::cmd::RefreshView);
    expectUnableToLocate("no document open");

    // The tie is by exact file name: a name differing in letter case is another file.
    const std::string page = file("Page.htm", "<p>upper</p>");
    open(page);
    dispatch(framework::cmd::ViewAsWeb);
    // The document has no changes, so it closes without a question and its preview 14 is left
    // without a source.
    docs->closeDocument(*documents().find(13));
    testsupport::settle();
    open(file("page.htm", "<p>lower</p>"));
    activate(14);
    prompter.answer(framework::Answer::Ok);
    dispatch(framework::cmd::RefreshView);
    expectUnableToLocate("source closed, a same-name file in other letter case open");
    // The two windows are the lower-case document and the old preview: no preview of the other
    // file was opened in its place.
    EXPECT_EQ(childCount(), 2u);

    // Reopening the file of that exact name ties the preview to the new window.
    editor::EditorControl& again = open(page);
    setText(again, "<p>reopened</p>");
    // The reopened document has a new window number, so finding it from preview 14 shows that the
    // tie goes by file name and not by window.
    activate(14);
    dispatch(framework::cmd::RefreshView);
    EXPECT_TRUE(prompter.calls.empty());
    EXPECT_TRUE(showsText(browserOf(14), "reopened"));
}

TEST_F(PreviewTest, ViewAsWebNeedsADocumentWindow) {
    dispatch(framework::cmd::ViewAsWeb);
    // With no window open there is nothing to preview, and the command neither opens a window nor
    // leaves a file behind.
    EXPECT_EQ(childCount(), 0);
    EXPECT_FALSE(testsupport::fileExists(folder.path() + "tempweb.htm"));

    open(file("page.htm", "<p>x</p>"));
    dispatch(framework::cmd::ViewAsWeb);
    ASSERT_EQ(activeChild(), 14);
    dispatch(framework::cmd::ViewAsWeb);  // on the preview itself: nothing
    EXPECT_EQ(childCount(), 2u);
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(PreviewTest, ExternalViewHandsTheFileOnDiskToTheDesktop) {
    dispatch(framework::cmd::ExternalView);
    EXPECT_TRUE(opener.opened.empty());

    const std::string page = file("page.htm", "<p>x</p>");
    open(page);
    dispatch(framework::cmd::ExternalView);
    dispatch(framework::cmd::ViewAsWeb);
    dispatch(framework::cmd::ExternalView);  // on the preview: its source's file
    // The same path comes twice: once from the document's window and once from the preview, which
    // hands over its source's page and not tempweb.htm.
    EXPECT_EQ(opener.opened, (std::vector<std::string>{page, page}));

    opener.opened.clear();
    dispatch(framework::cmd::New);  // untitled: no file on disk, nothing happens
    dispatch(framework::cmd::ExternalView);
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(PreviewTest, PreviewsCloseWithoutAQuestion) {
    editor::EditorControl& ed = open(file("page.htm", "<p>x</p>"));
    dispatch(framework::cmd::ViewAsWeb);
    activate(13);
    dispatch(framework::cmd::ViewAsWeb);
    activate(13);
    dispatch(framework::cmd::ViewAsWeb);
    // One document and the three previews 14, 15 and 16. Two of them are closed below in different
    // ways, and the third is kept for Close All.
    ASSERT_EQ(childCount(), 4u);

    activate(14);
    dispatch(framework::cmd::Close);
    windows().subWindowOf(15)->close();  // the close box
    // A window closed through Qt rather than by a command may still need its events handled before
    // the program's own list is right.
    testsupport::settle();
    EXPECT_EQ(childCount(), 2u);
    EXPECT_EQ(windows().subWindowOf(14), nullptr);
    EXPECT_EQ(windows().subWindowOf(15), nullptr);
    EXPECT_TRUE(prompter.calls.empty());

    // Close All asks about the modified document only and closes the preview too.
    setText(ed, "changed");
    prompter.answers.push_back({framework::Answer::No, 0});
    dispatch(framework::cmd::CloseAll);
    // Preview 16 belongs to the changed document, yet it adds no question of its own.
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().text, "page.htm has changed.\nDo you wish to save changes?");
    EXPECT_EQ(childCount(), 0);
    // Asks Qt's window area as well, since the count above comes from the program's own list.
    EXPECT_TRUE(window().mdiArea()->subWindowList().isEmpty());
}

TEST_F(PreviewTest, PopUpsAreBlockedAndTheContextMenuIsSuppressed) {
    // The script runs while the page loads and writes its result into the page, where showsText()
    // can read it: window.open gives null when the pop-up is refused. The block is 400 pixels tall
    // so that the right click further down lands on it.
    open(file("page.htm", "<html><body style='margin:0'><div id=out style='height:400px'>waiting</div><script>"
                          "var w = window.open('about:blank', '_blank');"
                          "document.getElementById('out').textContent = w ? 'pop-up opened' : 'pop-up blocked';"
                          "</script></body></html>"));
    // Counts visible top-level windows, which would catch a pop-up even if the script was told
    // there was none. A preview lies inside the main window and does not raise the count.
    auto shownWindows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) n += w->isVisible() ? 1 : 0;
        return n;
    };
    const int before = shownWindows();
    dispatch(framework::cmd::ViewAsWeb);
    BrowserView& b = browserOf(14);
    EXPECT_TRUE(showsText(b, "pop-up blocked"));
    EXPECT_EQ(shownWindows(), before);

    QWidget* engine = b.widget();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->contextMenuPolicy(), Qt::NoContextMenu);
    // The web engine takes its mouse input through an inner widget, which it sets as its focus
    // proxy. A click sent to the outer widget might not reach the page, and the test would then
    // prove nothing.
    QWidget* surface = engine->focusProxy() ? engine->focusProxy() : engine;
    QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(40, 40));
    QTest::qWait(500);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // A menu might be on screen without being the active pop-up, so every top-level window is
    // looked at too.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<QMenu*>(w) && w->isVisible());
}

TEST_F(PreviewTest, APlantedLinkNamedLikeThePreviewFileIsReplacedNeverWrittenThrough) {
    const std::string site = folder.path() + "site/";
    const std::string outside = folder.path() + "outside/";
    const std::string scratch = site + "tempweb.htm";
    const struct {
        const char* name;
        std::function<void()> plant;
    } rows[] = {
        {"a link to an existing file", [&] { std::filesystem::create_symlink(outside + "mine.htm", scratch); }},
        {"a dangling link", [&] { std::filesystem::create_symlink(outside + "autostart.desktop", scratch); }},
        {"a link to a folder", [&] { std::filesystem::create_directory_symlink(outside, scratch); }},
        {"a link loop",
         [&] {
             // The two links point at each other, so following either one never ends at a file.
             std::filesystem::create_symlink(site + "loop.htm", scratch);
             std::filesystem::create_symlink(scratch, site + "loop.htm");
         }},
    };
    editor::EditorControl& ed = open(file("site/page.htm", "<p>saved</p>"));
    // The previews stay open from row to row, so the four rows use windows 14 to 17.
    int previewWindow = 14;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        file("outside/mine.htm", "<p>the user's own page</p>");
        row.plant();
        const std::string text = std::string("<p>preview through ") + row.name + "</p>";
        // From the second row on, the preview of the row before is the active window, and View As
        // Web would do nothing there.
        activate(13);
        setText(ed, text);
        dispatch(framework::cmd::ViewAsWeb);

        // is_symlink looks at the name itself without following it, so a link still in place is
        // seen whatever it points to.
        EXPECT_FALSE(std::filesystem::is_symlink(scratch));
        EXPECT_EQ(testsupport::readBytes(scratch), text);
        std::set<std::string> outsideNames;
        for (const auto& entry : std::filesystem::directory_iterator(outside))
            outsideNames.insert(entry.path().filename().string());
        // Writing through the dangling link would have created autostart.desktop here, which a
        // look at mine.htm alone would miss.
        EXPECT_EQ(outsideNames, std::set<std::string>{"mine.htm"}) << "nothing is made outside the document's folder";
        EXPECT_EQ(testsupport::readBytes(outside + "mine.htm"), "<p>the user's own page</p>");
        // Skips the three characters of "<p>" and takes the next 20, for instance "preview through
        // a li", which ends before the closing tag in every row.
        EXPECT_TRUE(showsText(browserOf(previewWindow), QString::fromStdString(text).mid(3, 20)));
        ++previewWindow;
        // Making a link fails when the name is taken, so each row clears its names for the next.
        // Removing loop.htm does no harm in the rows that did not make it, as a missing file is no
        // error here.
        std::filesystem::remove(scratch);
        std::filesystem::remove(site + "loop.htm");
    }
    EXPECT_TRUE(prompter.calls.empty());
}

// A folder the preview file cannot be written into: a read-only or a full
// small file system when the test may mount one (root), otherwise a folder
// of the test's made read-only. Empty path() when it cannot be had.
class UnwritableFolder {
public:
    enum class Kind { ReadOnly, Full };
    // The fallback serves the read-only kind alone: permissions can make a folder refuse files,
    // but they cannot make a disk full. The full kind without a mounted disk leaves the path
    // empty, and the caller must check for that.
    UnwritableFolder(Kind kind, const std::string& fallback) : kind_(kind), disk_(256 * 1024) {
        if (disk_.mounted())
            path_ = disk_.path();
        else if (kind == Kind::ReadOnly)
            path_ = fallback;
    }
    // Gives the fallback folder its write permission back, without which the files in it could not
    // be deleted after the test.
    ~UnwritableFolder() {
        if (!disk_.mounted() && !path_.empty()) chmod(path_.c_str(), 0755);
    }
    const std::string& path() const { return path_; }
    std::string why() const { return disk_.why(); }
    // After the document's page was put there.
    bool makeUnwritable() {
        // Permission bits do not hold back root, which is why a mounted file system is preferred
        // where one can be had. This must come after the page is written, since the page could not
        // be put there later.
        if (!disk_.mounted()) return chmod(path_.c_str(), 0555) == 0;
        return kind_ == Kind::ReadOnly ? disk_.makeReadOnly() : disk_.fillLeaving(0);
    }

private:
    Kind kind_;
    testsupport::SmallFileSystem disk_;
    std::string path_;
};

TEST_F(PreviewTest, APreviewFileThatCannotBeWrittenIsNeverShownAsCurrent) {
    using Kind = UnwritableFolder::Kind;
    const struct {
        const char* name;
        Kind kind;
        bool unsaved;
    } rows[] = {
        {"a read-only folder, no unsaved changes", Kind::ReadOnly, false},
        {"a read-only folder, unsaved changes", Kind::ReadOnly, true},
        {"a full disk, no unsaved changes", Kind::Full, false},
        {"a full disk, unsaved changes", Kind::Full, true},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has a folder of its own, so no preview file or permission from an earlier row
        // can reach it.
        const std::string fallback = folder.path() + "case" + std::to_string(n++) + "/";
        std::filesystem::create_directory(fallback);
        UnwritableFolder where(row.kind, fallback);
        // What the machine cannot provide is noted in the output and left out, not counted as a
        // failure.
        if (where.path().empty()) {
            std::cout << "[   NOTE   ] not run: " << where.why() << "\n";
            continue;
        }
        const std::string page = where.path() + "page.htm";
        testsupport::writeBytes(page, "<p>the saved page</p>");
        editor::EditorControl& ed = open(page);
        ASSERT_TRUE(where.makeUnwritable());
        if (row.unsaved) setText(ed, "<p>the unsaved page</p>");
        // Taken after the document is open, so that the checks below see exactly what the command
        // adds: one window, or none when the text on disk is out of date.
        const std::size_t windows = childCount();
        if (row.unsaved) prompter.answer(framework::Answer::Ok);

        dispatch(framework::cmd::ViewAsWeb);

        EXPECT_FALSE(testsupport::fileExists(where.path() + "tempweb.htm"));
        if (row.unsaved) {
            ASSERT_EQ(prompter.calls.size(), 1u);
            EXPECT_EQ(prompter.last().title, "Orvel v3");
            EXPECT_EQ(prompter.last().text, "Unable to write the preview file\n" + where.path() + "tempweb.htm");
            EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Error);
            EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::Ok);
            EXPECT_EQ(childCount(), windows) << "no preview is opened";
        } else {
            // The document's own file holds the same bytes; links resolve from the same folder.
            EXPECT_TRUE(prompter.calls.empty());
            ASSERT_EQ(childCount(), windows + 1);
            // The window numbers depend on how many rows ran before, so the preview is found as
            // the active window and not by a fixed number.
            const int shown = activeChild();
            EXPECT_TRUE(showsText(browserOf(shown), "the saved page"));
            EXPECT_EQ(browserOf(shown).url(), QUrl::fromLocalFile(local(page)));
        }
        prompter.calls.clear();
        if (row.unsaved) prompter.answer(framework::Answer::No);  // the changes are dropped on close
        // Closes the document and its preview before the folder is given up at the end of the
        // round, so the next row starts without windows. The recorded messages are cleared with
        // them.
        dispatch(framework::cmd::CloseAll);
        prompter.calls.clear();
    }
}

TEST_F(PreviewTest, ARefreshThatCannotWriteLeavesTheOpenPreviewAsItWas) {
    // The read-only kind falls back to the test's own folder, so a path is available here in
    // either case and needs no check.
    UnwritableFolder where(UnwritableFolder::Kind::ReadOnly, folder.path());
    const std::string page = where.path() + "page.htm";
    testsupport::writeBytes(page, "<p>first</p>");
    editor::EditorControl& ed = open(page);
    dispatch(framework::cmd::ViewAsWeb);
    ASSERT_TRUE(showsText(browserOf(14), "first"));
    // tempweb.htm exists by now. In the fallback case only its folder loses write permission, so
    // this also covers a preview file that could itself still be opened for writing.
    ASSERT_TRUE(where.makeUnwritable());
    const auto loads = countLoads(browserOf(14));
    activate(13);
    setText(ed, "<p>second</p>");

    // Refresh View on the document, on the preview, and the preview's Refresh button.
    prompter.answer(framework::Answer::Ok);
    dispatch(framework::cmd::RefreshView);
    activate(14);
    prompter.answer(framework::Answer::Ok);
    dispatch(framework::cmd::RefreshView);
    prompter.answer(framework::Answer::Ok);
    click(14, "refreshButton");

    // A refresh asked for by the user reports the failure every time, even when the same message
    // was shown just before.
    ASSERT_EQ(prompter.calls.size(), 3u);
    for (const testsupport::PromptCall& call : prompter.calls)
        EXPECT_EQ(call.text, "Unable to write the preview file\n" + where.path() + "tempweb.htm");
    // Leaves time for a reload started by mistake to finish and be counted. A reload would bring
    // back the old text "first", so the page's text could not reveal it, but the counter does.
    QTest::qWait(300);
    EXPECT_EQ(*loads, 0) << "the preview is not reloaded with the old file";
    EXPECT_EQ(testsupport::readBytes(where.path() + "tempweb.htm"), "<p>first</p>");
    EXPECT_EQ(childCount(), 2u);
}

}  // namespace preview
