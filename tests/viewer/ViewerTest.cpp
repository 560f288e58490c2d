// SPDX-License-Identifier: GPL-3.0-or-later
// The running help viewer with its real browser view: start, polls, requests, the window, the Help menu and the end.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <chrono>

#include "common/BrowserView.h"
#include "common/FileLock.h"
#include "viewer/ViewerFixture.h"
#include "viewer/ViewerWindow.h"

namespace viewer {

using namespace viewertest;
using viewer::Viewer;
using viewer::ViewerWindow;

namespace {

// A help page whose anchors lie far apart.
std::string helpPage() {
    // Each anchor is followed by 200 paragraphs, the last one too, so even "b" has enough text
    // below it to be scrolled to the top of the view.
    std::string spacer;
    for (int i = 0; i < 200; ++i) spacer += "<P>line</P>\n";
    return "<HTML><HEAD><TITLE>Test help</TITLE></HEAD><BODY>\n<A NAME=\"TOP\"></A><H1>Top</H1>\n" + spacer +
           "<A NAME=\"contact\"></A><H2>Contact</H2>\n" + spacer + "<A NAME=\"a\"></A><H2>A</H2>\n" + spacer +
           "<A NAME=\"b\"></A><H2>B</H2>\n" + spacer + "</BODY></HTML>\n";
}

// Polls the condition and keeps the event loop running through qWait; a plain sleep would stall
// the page loads and viewer timers being waited for. The condition is tested before the deadline,
// so one that becomes true during the last wait still counts.
bool waitFor(const std::function<bool()>& done, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QTest::qWait(10);
    }
    return true;
}

// Whether a file was opened since the watch began or since the last question.
// The kernel queues each open as it happens, so the answer needs no waiting.
class OpenWatch {
public:
    // The watched file must already exist, as inotify_add_watch fails on a missing path. Either
    // failure leaves fd_ at -1, which watching() reports; a test must ask it first, since opened()
    // on a failed watch answers false.
    explicit OpenWatch(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0 && ::inotify_add_watch(fd_, path.c_str(), IN_OPEN) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~OpenWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    bool watching() const { return fd_ >= 0; }
    // Drains the queue, so the next call reports just the opens that follow. The descriptor is
    // non-blocking: read fails once the queue is empty and ends the loop. The events are not
    // examined because the watch asks for opens alone.
    bool opened() {
        alignas(inotify_event) char events[4096];
        bool any = false;
        while (::read(fd_, events, sizeof events) > 0) any = true;
        return any;
    }

private:
    int fd_;
};

// Gives each test its own program folder, prompts and viewer. A test plays the other side of the
// conversation by writing Pathlet.ini, lets a poll run, then compares the file, the window and
// shownAddresses(), the list of addresses the viewer has asked the browser to show.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override { ProgramFolder::write(folder.path + "orvel3hlp.htm", helpPage()); }

    // Starts the viewer on the given file; the automatic polls are kept far apart
    // unless a test asks for the real interval, so each test decides when a poll runs.
    void startViewer(const std::string& ini, int pollMs = 600000, const std::string& maker = "") {
        folder.setIni(ini);
        viewer = std::make_unique<Viewer>(viewer::ViewerOptions{folder.path, PATHLET_BROWSER_MODULE, maker, pollMs},
                                          prompts);
        // A failed ASSERT in a helper leaves the helper, not the calling test, which would then go
        // on with a viewer that has no window.
        ASSERT_EQ(viewer->start(), Viewer::StartResult::Running);
    }
    // Valid only after a start that returned Running; a refused start leaves window() null.
    ViewerWindow& window() { return *viewer->window(); }
    // Asks the browser where it is, not the viewer what it asked for. Navigation finishes later,
    // so tests wrap this in waitFor.
    QString fragmentShown() { return viewer->browser()->url().fragment(); }
    // Reads the file anew at each call. The fallback text keeps a missing key apart from a key
    // with an empty value.
    std::string key(const char* name) {
        return common::pathletini::PathletIni::parse(folder.ini()).text(name, "<absent>");
    }
    // Leaves a request as another program would: the topic together with a mark of 50, which is
    // below 111 and so is taken by the next poll. The other keys stay as they were read.
    void request(const std::string& topic) {
        auto ini = common::pathletini::PathletIni::read(folder.path + "Pathlet.ini");
        ini.set({{"LASTHELP", topic}, {"LASTTIME", "50"}});
        ini.close(folder.path + "Pathlet.ini");
    }
    // The fragment is passed without its "#": the topic "#b" in the file corresponds to
    // helpUrl("b").
    QUrl helpUrl(const QString& fragment = {}) {
        QUrl u = QUrl::fromLocalFile(QString::fromStdString(folder.path) + "orvel3hlp.htm");
        if (!fragment.isEmpty()) u.setFragment(fragment);
        return u;
    }

    // Members are destroyed in reverse order, so the viewer goes first, while the prompts and the
    // folder it was given still exist. Keep it last.
    ProgramFolder folder;
    RecordedPrompts prompts;
    std::unique_ptr<Viewer> viewer;
};

// Holds a waiting request for "#a" and no window geometry, so a test can append its own Win keys.
const std::string standardIni =
    "HelpFile = orvel3hlp.htm\r\nTitle = Orvel V3.0\r\nLASTHELP = #a\r\nLASTTIME = 50\r\nHANDLE = 0\r\n";

}  // namespace

TEST_F(ViewerTest, StartOpensAtTheTopicAndMarksItselfAtOnce) {
    startViewer(standardIni + "WinX = 40\r\nWinY = 50\r\nWinW = 520\r\nWinH = 340\r\n");
    EXPECT_EQ(window().windowTitle(), "Orvel V3.0");
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(window().pos(), QPoint(40, 50));
    EXPECT_EQ(window().size(), QSize(520, 340));
    EXPECT_EQ(window().status(), "Loading Help orvel3hlp.htm");
    EXPECT_EQ(key("LASTTIME"), "999");
    // The window's id is stored as decimal text, replacing the 0 that stands in the file before
    // the start.
    EXPECT_EQ(key("HANDLE"), std::to_string(window().winId()));
    EXPECT_NE(key("HANDLE"), "0");
    EXPECT_EQ(key("LASTHELP"), "#a");
    EXPECT_EQ(key("HelpFile"), "orvel3hlp.htm");
    // The start itself takes the waiting request: one address, already with the topic, not the
    // plain page first and the topic after it.
    ASSERT_EQ(viewer->shownAddresses().size(), 1u);
    EXPECT_EQ(viewer->shownAddresses()[0], helpUrl("a"));
    EXPECT_TRUE(waitFor([&] { return fragmentShown() == "a"; }));
    EXPECT_TRUE(prompts.calls.empty());
}

TEST_F(ViewerTest, HelpAddressIsTheFileUrlOfTheProgramFolder) {
    // With no LASTHELP key there is no topic to add to the address.
    startViewer("HelpFile = orvel3hlp.htm\r\n");
    // Three slashes and an escaped folder: the "#" in the folder name is no topic.
    const QString expected =
        "file://" + QString::fromStdString(folder.path).replace(" ", "%20").replace("#", "%23") + "orvel3hlp.htm";
    EXPECT_EQ(viewer->helpAddress().toString(QUrl::FullyEncoded), expected);
    EXPECT_EQ(viewer->topicAddress("#Contents").toString(QUrl::FullyEncoded), expected + "#Contents");
    // No topic: the help address alone.
    ASSERT_EQ(viewer->shownAddresses().size(), 1u);
    EXPECT_EQ(viewer->shownAddresses()[0], viewer->helpAddress());
    auto* view = qobject_cast<QWebEngineView*>(viewer->browser()->widget());
    ASSERT_NE(view, nullptr);
    // The title comes from the page itself, so it proves that the escaped address really leads to
    // the file.
    EXPECT_TRUE(waitFor([&] { return view->title() == "Test help"; })) << view->title().toStdString();
}

TEST_F(ViewerTest, HelpFileNamingAnotherFolderShowsOnlyAFileOfTheProgramFolder) {
    // Gives the folder a file with the last name of the path below, so the page text can show
    // which of the two files was opened.
    ProgramFolder::write(folder.path + "passwd", "a file of the program folder\n");
    startViewer("HelpFile = ../../../../etc/passwd\r\nLASTHELP = #a\r\n");
    EXPECT_EQ(viewer->helpAddress().toLocalFile().toStdString(), folder.path + "passwd");
    ASSERT_EQ(viewer->shownAddresses().size(), 1u);
    EXPECT_EQ(viewer->shownAddresses()[0].toLocalFile().toStdString(), folder.path + "passwd");
    EXPECT_EQ(window().status(), "Loading Help passwd");
    // The text arrives later; a late answer must find its target alive.
    auto text = std::make_shared<QString>();
    EXPECT_TRUE(waitFor([&] {
        // Asks again in each round, because an early answer may come from before the page has
        // loaded.
        viewer->browser()->readText([text](const QString& t) { *text = t; });
        QTest::qWait(50);
        return text->contains("a file of the program folder");
    })) << text->toStdString();
}

TEST_F(ViewerTest, HeldLockDelaysATakenRequestButNeverHangsThePolls) {
    startViewer(standardIni);
    // A wait of zero takes the lock at once or not at all. It stays held to the end of the test.
    const common::filelock::FileLock stuck(folder.path + "Pathlet.ini.lock", std::chrono::milliseconds(0));
    ASSERT_TRUE(stuck.held());

    // Created after the lock above, so that lock's own open is not counted.
    OpenWatch lockOpens(folder.path + "Pathlet.ini.lock");
    ASSERT_TRUE(lockOpens.watching());
    // The start left LASTTIME at 999, so this poll has no request to take.
    viewer->poll();
    EXPECT_FALSE(lockOpens.opened()) << "a poll that finds nothing to do only reads, without the lock";

    request("#b");
    const auto t0 = std::chrono::steady_clock::now();
    viewer->poll();
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_TRUE(lockOpens.opened()) << "taking a request goes for the lock";
    EXPECT_GE(took, common::pathletini::lockWait) << "taking a request waits for the lock";
    EXPECT_LT(took, testsupport::generousBound(common::pathletini::lockWait)) << "but not for ever";
    // The other lock is still held here: once its wait ran out, the poll stored the mark without
    // the lock.
    EXPECT_EQ(key("LASTTIME"), "999");
    EXPECT_EQ(viewer->shownAddresses().back(), helpUrl("b"));
}

// A mark below 111 is a request, and so is one that is missing or not a number. The rows 110 and
// 111 pin the border, and "000", the mark of an ended viewer, counts as 0 and is taken. One viewer
// goes through the rows, so the same topic "#b" is shown again for each new request.
TEST_F(ViewerTest, PollTakesARequestAndLeavesOtherMarksAlone) {
    const struct {
        const char* name;
        std::string lastTime;  // "" leaves the key out
        bool taken;
    } rows[] = {
        {"request", "50", true}, {"below 111", "110", true}, {"not a number", "abc", true}, {"absent", "", true},
        {"taken", "999", false}, {"111", "111", false},      {"ended", "000", true},
    };
    startViewer(standardIni);
    for (const auto& r : rows) {
        std::string ini = "HelpFile = orvel3hlp.htm\r\nTitle = Orvel V3.0\r\nLASTHELP = #b\r\n";
        if (!r.lastTime.empty()) ini += "LASTTIME = " + r.lastTime + "\r\n";
        folder.setIni(ini);
        // Read after setIni, so a later difference can come only from the poll.
        const ino_t inode = folder.iniInode();
        const std::size_t shownBefore = viewer->shownAddresses().size();
        // A marker text: a poll that takes nothing must leave it standing.
        window().setStatus("before");
        viewer->poll();
        if (r.taken) {
            EXPECT_EQ(key("LASTTIME"), "999") << r.name;
            EXPECT_EQ(viewer->shownAddresses().size(), shownBefore + 1) << r.name;
            EXPECT_EQ(viewer->shownAddresses().back(), helpUrl("b")) << r.name;
            EXPECT_EQ(window().status(), "LASTHELP #b") << r.name;
            EXPECT_EQ(viewer->currentTopic(), "#b");
        } else {
            EXPECT_EQ(folder.ini(), ini) << r.name;
            EXPECT_EQ(folder.iniInode(), inode) << r.name << ": a poll that changes nothing does not rewrite";
            EXPECT_EQ(viewer->shownAddresses().size(), shownBefore) << r.name;
            EXPECT_EQ(window().status(), "before") << r.name;
        }
        EXPECT_FALSE(viewer->ended()) << r.name;
    }
    EXPECT_TRUE(waitFor([&] { return fragmentShown() == "b"; }));
}

TEST_F(ViewerTest, RequestWithoutTopicShowsTheCurrentTopicAgain) {
    startViewer(standardIni);
    // No LASTHELP here, so the viewer falls back on the topic it remembers from the start, "#a".
    folder.setIni("HelpFile = orvel3hlp.htm\r\nLASTTIME = 50\r\n");
    viewer->poll();
    EXPECT_EQ(viewer->currentTopic(), "#a");
    EXPECT_EQ(viewer->shownAddresses().back(), helpUrl("a"));
    EXPECT_EQ(window().status(), "LASTHELP #a");
}

TEST_F(ViewerTest, TwoRequestsBeforeAPollShowTheLaterOnly) {
    startViewer(standardIni);
    ASSERT_TRUE(waitFor([&] { return fragmentShown() == "a"; }));
    request("#contact");
    // The file has room for one request, so this one overwrites "#contact" before a poll has seen
    // it.
    request("#b");
    viewer->poll();
    // The first poll has set the mark to 999, so this one finds nothing; the count stays at two,
    // one from the start and one from the requests.
    viewer->poll();
    ASSERT_EQ(viewer->shownAddresses().size(), 2u);
    EXPECT_EQ(viewer->shownAddresses()[1], helpUrl("b"));
    EXPECT_TRUE(waitFor([&] { return fragmentShown() == "b"; }));
    EXPECT_EQ(key("LASTTIME"), "999");
}

TEST_F(ViewerTest, RequestIsTakenWithinASecondByItself) {
    startViewer(standardIni, 1000);
    request("#contact");
    // Taken by the viewer's own poll, once a second, without a poll by hand.
    ASSERT_TRUE(waitFor([&] { return key("LASTTIME") == "999"; },
                        static_cast<int>(testsupport::generousBound(std::chrono::milliseconds(1000)).count())));
    EXPECT_EQ(window().status(), "LASTHELP #contact");
}

TEST_F(ViewerTest, QuitMarkEndsWithClosingValuesAndGeometry) {
    startViewer(standardIni, 1000);
    window().move(70, 80);
    window().resize(610, 420);
    // Set up before the quit mark is written, so the signal cannot be missed.
    QSignalSpy finished(viewer.get(), &Viewer::finished);
    auto ini = common::pathletini::PathletIni::read(folder.path + "Pathlet.ini");
    // 666 is the quit mark: although it is not below 111, the poll acts on it by ending the
    // viewer.
    ini.set({{"LASTTIME", "666"}});
    ini.close(folder.path + "Pathlet.ini");
    EXPECT_TRUE(finished.wait(1500)) << "the quit mark is seen within a second";
    EXPECT_TRUE(viewer->ended());
    EXPECT_FALSE(window().isVisible());
    // The whole text is compared: LASTHELP is emptied, LASTTIME and HANDLE are reset in place, and
    // the four Win keys, absent until now, are appended in this order.
    EXPECT_EQ(folder.ini(),
              "HelpFile = orvel3hlp.htm\r\nTitle = Orvel V3.0\r\nLASTHELP = \r\nLASTTIME = 000\r\nHANDLE = 0\r\n"
              "WinX = 70\r\nWinY = 80\r\nWinW = 610\r\nWinH = 420\r\n");
    // Nothing more happens after the end.
    request("#b");
    viewer->poll();
    // A running viewer would have turned the 50 into 999.
    EXPECT_EQ(key("LASTTIME"), "50");
}

TEST_F(ViewerTest, ExitAndCloseBoxStoreTheWindowAsItIs) {
    for (const char* way : {"exit", "close box"}) {
        startViewer(standardIni);
        window().move(33, 44);
        window().resize(555, 333);
        QSignalSpy finished(viewer.get(), &Viewer::finished);
        if (std::string(way) == "exit")
            window().findChild<QAction*>("exitAction")->trigger();
        else
            window().close();
        // Nothing is waited for: finished is emitted before trigger() or close() returns, and once
        // only, though closing the window is part of the end.
        EXPECT_EQ(finished.count(), 1) << way;
        EXPECT_EQ(key("LASTTIME"), "000") << way;
        EXPECT_EQ(key("LASTHELP"), "") << way;
        EXPECT_EQ(key("HANDLE"), "0") << way;
        EXPECT_EQ(key("WinX") + "," + key("WinY") + "," + key("WinW") + "," + key("WinH"), "33,44,555,333") << way;
        // Without this the next startViewer would build its viewer while the old one still exists,
        // since the assignment destroys the old one last.
        viewer.reset();
    }
}

TEST_F(ViewerTest, MaximisedAtTheEndStoresTheNormalWindow) {
    startViewer(standardIni + "WinX = 60\r\nWinY = 70\r\nWinW = 450\r\nWinH = 260\r\n");
    window().showMaximized();
    // The window system may apply the maximised state later, and ending before that would test an
    // ordinary window.
    ASSERT_TRUE(waitFor([&] { return window().isMaximized(); }));
    viewer->end();
    // The size to restore is stored, not the maximised one, so the next start does not open a
    // normal window as large as the screen.
    EXPECT_EQ(key("WinX") + "," + key("WinY") + "," + key("WinW") + "," + key("WinH"), "60,70,450,260");
}

TEST_F(ViewerTest, UnusableStoredGeometryOpensTheDefaultWindow) {
    // The position lies far outside the screen, so position and size are both dropped for the
    // defaults.
    startViewer(standardIni + "WinX = -32000\r\nWinY = -32000\r\nWinW = 160\r\nWinH = 28\r\n");
    EXPECT_EQ(window().pos(), QPoint(100, 200));
    EXPECT_EQ(window().size(), QSize(500, 300));
}

TEST_F(ViewerTest, ControlsFollowEveryResize) {
    startViewer(standardIni);
    const int menuHeight = window().menuBar()->height();
    ASSERT_GT(menuHeight, 0);
    // At a width of 500 the address box is 500 - 185 = 315 wide and ends at 155 + 315 = 470, five
    // pixels before Go at 475. The browser starts at 31 and is h - 52 high, so it ends at h - 21,
    // just where the status bar begins.
    for (const QSize size : {QSize(500, 300), QSize(900, 640), QSize(260, 180), QSize(1200, 400)}) {
        window().resize(size);
        QApplication::processEvents();
        const int w = size.width();
        const int h = size.height() - menuHeight;  // the client area below the menu bar
        const QWidget* client = window().clientArea();
        EXPECT_EQ(client->geometry(), QRect(0, menuHeight, w, h));
        EXPECT_EQ(window().backButton()->geometry(), QRect(0, 0, 50, 25));
        EXPECT_EQ(window().nextButton()->geometry(), QRect(50, 0, 50, 25));
        EXPECT_EQ(window().stopButton()->geometry(), QRect(100, 0, 50, 25));
        EXPECT_EQ(window().addressBox()->geometry(), QRect(155, 5, w - 185, 20)) << w;
        EXPECT_EQ(window().goButton()->geometry(), QRect(w - 25, 0, 25, 25));
        EXPECT_EQ(client->findChild<QWidget*>("separatorLine")->geometry(), QRect(0, 30, w, 2));
        EXPECT_EQ(viewer->browser()->widget()->geometry(), QRect(0, 31, w, h - 52));
        EXPECT_EQ(client->findChild<QStatusBar*>("statusBar")->geometry(), QRect(0, h - 21, w, 21));
    }
    EXPECT_EQ(window().backButton()->text(), "Back");
    EXPECT_EQ(window().nextButton()->text(), "Next");
    EXPECT_EQ(window().stopButton()->text(), "Stop");
    EXPECT_EQ(window().goButton()->text(), "Go");
    EXPECT_TRUE(window().addressBox()->text().isEmpty());
    // A screen reader can name every control of the strip.
    for (QWidget* w : {static_cast<QWidget*>(window().backButton()), static_cast<QWidget*>(window().nextButton()),
                       static_cast<QWidget*>(window().stopButton()), static_cast<QWidget*>(window().addressBox()),
                       static_cast<QWidget*>(window().goButton())})
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty())
            << w->objectName().toStdString();
}

TEST_F(ViewerTest, EnterAnywhereDoesWhatGoDoesAndNavigationLeavesTheAddressBox) {
    startViewer(standardIni);
    const QUrl typed = helpUrl("contact");
    window().addressBox()->setText(typed.toString());
    QTest::mouseClick(window().goButton(), Qt::LeftButton);
    EXPECT_EQ(viewer->shownAddresses().back(), typed);

    window().activateWindow();
    // Focus and key handling depend on an active window, so the key clicks must wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    // Return on the Back button must go to the typed address too, not step back.
    for (QWidget* focus :
         {static_cast<QWidget*>(window().addressBox()), static_cast<QWidget*>(window().backButton())}) {
        const std::size_t before = viewer->shownAddresses().size();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Return);
        // Exactly one more: the key must not be handled once by the focused control and again by
        // the window.
        ASSERT_EQ(viewer->shownAddresses().size(), before + 1) << focus->objectName().toStdString();
        EXPECT_EQ(viewer->shownAddresses().back(), typed);
    }
    request("#b");
    viewer->poll();
    // The box keeps what the user typed, although the request has led the browser elsewhere.
    EXPECT_EQ(window().addressBox()->text(), typed.toString());
}

TEST_F(ViewerTest, BackNextAndStop) {
    startViewer(standardIni);
    ASSERT_TRUE(waitFor([&] { return fragmentShown() == "a"; }));
    request("#b");
    viewer->poll();
    // Both topics must have arrived before Back is pressed, or the browser's history has no
    // earlier entry to return to.
    ASSERT_TRUE(waitFor([&] { return fragmentShown() == "b"; }));
    QTest::mouseClick(window().backButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return fragmentShown() == "a"; }));
    QTest::mouseClick(window().nextButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return fragmentShown() == "b"; }));
    QTest::mouseClick(window().stopButton(), Qt::LeftButton);
    EXPECT_EQ(fragmentShown(), "b");
}

TEST_F(ViewerTest, HelpMenu) {
    startViewer(standardIni, 600000, "https://maker.example/");
    const QList<QAction*> entries = window().findChild<QMenu*>("helpMenu")->actions();
    QStringList captions;
    for (QAction* a : entries) captions << a->text();
    EXPECT_EQ(captions, QStringList({"Contents", "Contact", "https://maker.example/", "About", "Exit"}));

    window().findChild<QAction*>("contentsAction")->trigger();
    EXPECT_EQ(viewer->shownAddresses().back(), helpUrl("TOP"));
    window().findChild<QAction*>("contactAction")->trigger();
    EXPECT_EQ(viewer->shownAddresses().back(), helpUrl("contact"));
    window().findChild<QAction*>("makerAction")->trigger();
    // Compares the address asked for, not a loaded page, so the result does not depend on a
    // network.
    EXPECT_EQ(viewer->shownAddresses().back(), QUrl("https://maker.example/"));

    window().findChild<QAction*>("aboutAction")->trigger();
    ASSERT_EQ(prompts.calls.size(), 1u);
    EXPECT_EQ(prompts.calls[0].title, "Orvel V3.0");
    EXPECT_EQ(prompts.calls[0].icon, viewer::PromptIcon::None);
    const QStringList lines = prompts.calls[0].text.split('\n');
    // The first line is fixed text; the other two are checked just for being filled.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Modified 24 November 2010");
    EXPECT_FALSE(lines[1].isEmpty());
    EXPECT_FALSE(lines[2].isEmpty());
    EXPECT_FALSE(viewer->ended());
}

TEST_F(ViewerTest, WithoutAMakerAddressTheEntryLeadsToTheContactSection) {
    startViewer(standardIni);
    QAction* maker = window().findChild<QAction*>("makerAction");
    ASSERT_NE(maker, nullptr) << "the shipped build names no maker address and still has the entry";
    // Index 2 is the place the entry has with a maker address as well, between Contact and About.
    EXPECT_EQ(window().findChild<QMenu*>("helpMenu")->actions().indexOf(maker), 2);
    EXPECT_EQ(maker->text(), helpUrl("contact").toDisplayString());
    maker->trigger();
    EXPECT_EQ(viewer->shownAddresses().back(), helpUrl("contact"));
    EXPECT_EQ(viewer->shownAddresses().back().toLocalFile().toStdString(), folder.path + "orvel3hlp.htm")
        << "a file of the program folder: no network needed";
    EXPECT_TRUE(waitFor([&] { return fragmentShown() == "contact"; }));
}

TEST_F(ViewerTest, PopupsAndContextMenuAreBlocked) {
    // The script opens a window without a click and reports through the title: window.open returns
    // null when it is refused, which gives "blocked".
    ProgramFolder::write(folder.path + "popup.htm",
                         "<HTML><BODY><SCRIPT>var w = window.open('orvel3hlp.htm', '_blank');"
                         "document.title = w ? 'opened' : 'blocked';</SCRIPT></BODY></HTML>");
    startViewer("HelpFile = popup.htm\r\nTitle = Orvel V3.0\r\n");
    auto* view = qobject_cast<QWebEngineView*>(viewer->browser()->widget());
    ASSERT_NE(view, nullptr);
    // Waits for either outcome, so an opened popup fails at the next check instead of running into
    // the timeout.
    EXPECT_TRUE(waitFor([&] { return view->title() == "blocked" || view->title() == "opened"; }));
    EXPECT_EQ(view->title(), "blocked");
    EXPECT_EQ(view->contextMenuPolicy(), Qt::NoContextMenu);
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) ++windows;
    // The one visible window is the viewer's own; a popup would make it two.
    EXPECT_EQ(windows, 1);
}

TEST_F(ViewerTest, MissingHelpFileStillRunsAndPolls) {
    // SetUp has written the page, so it is removed before the start. A named but missing file is
    // no refusal: startViewer still expects Running.
    std::filesystem::remove(folder.path + "orvel3hlp.htm");
    startViewer(standardIni);
    request("#b");
    viewer->poll();
    EXPECT_EQ(key("LASTTIME"), "999");
    EXPECT_EQ(window().status(), "LASTHELP #b");
    // The missing page raises no prompt, unlike settings that name no help file.
    EXPECT_TRUE(prompts.calls.empty());
}

}  // namespace viewer
