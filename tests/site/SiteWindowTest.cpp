// SPDX-License-Identifier: GPL-3.0-or-later
// The Site menu through the running editor: its items, the results window of Check Site and Check Page,
// opening a listed page at its line, Cancel, and hostile folders.
#include <sys/stat.h>
#include <unistd.h>
#include <QAction>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "SiteFixture.h"
#include "app/MainWindow.h"
#include "documents/Document.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "framework/MenuLayout.h"
#include "site/SiteCommands.h"
#include "site/SiteWindow.h"
#include "support/ChildProcesses.h"
#include "support/OrvelFixture.h"

namespace site {

using namespace testsupport;
using namespace framework;
using documents::Document;
using site::SiteWindow;
using site::sitetest::page;
using Lines = std::vector<std::string>;

namespace {

// Runs events until done() holds; fails naming `what` when it does not within ms.
::testing::AssertionResult eventually(const std::string& what, const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return ::testing::AssertionFailure() << "waited " << ms << " ms for " << what;
        QTest::qWait(10);
    }
    return ::testing::AssertionSuccess();
}

Lines children(const QTreeWidgetItem* section) {
    Lines out;
    for (int i = 0; section && i < section->childCount(); ++i) out.push_back(section->child(i)->text(0).toStdString());
    return out;
}

// "file:line: problem" or "file: problem" as the window shows it.
struct Place {
    std::string file;
    int line = 0;
};
Place placeOf(const std::string& shown) {
    const std::size_t colon = shown.find(':');
    Place p{shown.substr(0, colon), 0};
    const std::size_t next = shown.find(':', colon + 1);
    const std::string middle = shown.substr(colon + 1, next - colon - 1);
    if (!middle.empty() && middle.find_first_not_of("0123456789") == std::string::npos) p.line = std::stoi(middle);
    return p;
}

}  // namespace

class SiteWindowTest : public OrvelFixture {
protected:
    void SetUp() override {
        OrvelFixture::SetUp();
        ASSERT_TRUE(startOrvel());
    }
    site::SiteCommands& commands() { return *orvel->site(); }
    SiteWindow* results() { return commands().window(); }
    // Check Site with the chooser answered `folder`; waits for the check to end.
    SiteWindow& checkSite(const std::string& folder) {
        prompter.files.push_back(folder);
        dispatch(cmd::CheckSite);
        EXPECT_TRUE(eventually("the check to end", [&] { return results() && !results()->running(); }));
        return *results();
    }
    SiteWindow& checkPage() {
        dispatch(cmd::CheckPage);
        EXPECT_TRUE(eventually("the check to end", [&] { return results() && !results()->running(); }));
        return *results();
    }
    Lines section(SiteWindow::Section s) { return children(results()->section(s)); }
    // Enter on the line that shows `shown`.
    void choose(const std::string& shown) {
        QTreeWidget* list = results()->list();
        const auto found = list->findItems(QString::fromStdString(shown), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << shown;
        windows().activate(commands().windowNumber());
        list->setFocus();
        list->setCurrentItem(found[0]);
        QTest::keyClick(list, Qt::Key_Return);
        settle();
    }
    Document::Position caretLine() const { return activeDocument()->lineOf(activeDocument()->caret()); }
    int openCount(const std::string& path) {
        int n = 0;
        for (Document* d : documents().all()) n += d->fileName() == path;
        return n;
    }

    site::sitetest::SiteFolderFixture web;
};

// The menu sits between Colors and Windows, from the one menu table.
TEST_F(SiteWindowTest, SiteMenuHoldsItsFourCommandsBeforeWindows) {
    QMenuBar* bar = window().menuBar();
    Lines titles;
    for (QAction* a : bar->actions()) titles.push_back(a->text().toStdString());
    EXPECT_EQ(titles, (Lines{"File", "Edit", "Tags", "Colors", "Site", "Windows", "Help"}));
    EXPECT_EQ(titles[windowsMenuIndex], "Windows");

    const QMenu* menu = window().findChild<QMenu*>("menuSite");
    ASSERT_NE(menu, nullptr);
    Lines items;
    for (const QAction* a : menu->actions())
        items.push_back(a->isSeparator() ? "---"
                                         : a->objectName().toStdString() + " " + a->text().toStdString() +
                                               (a->isCheckable() ? " [check]" : "") + (a->isEnabled() ? "" : " [off]"));
    EXPECT_EQ(items, (Lines{"command1100 Check Site\u2026", "command1101 Check Page", "---",
                            "command1102 Publish Changed Files\u2026", "---", "command1103 Live Preview [check]"}));
    EXPECT_EQ(window().action(cmd::CheckSite), menu->actions()[0]);
    EXPECT_FALSE(window().action(cmd::LivePreview)->isChecked()) << "Live Preview starts unchecked";

    // Check Page needs a document; a chooser cancelled checks nothing.
    dispatch(cmd::CheckPage);
    prompter.files.push_back("");
    dispatch(cmd::CheckSite);
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().kind, "folder");
    EXPECT_EQ(prompter.last().title, "Select Site Folder");
    EXPECT_EQ(prompter.last().text + "/", settings.documentFolder) << "no document: the document folder";
    EXPECT_EQ(results(), nullptr);
    EXPECT_EQ(childCount(), 0);

    // Each item sends its own id; the ids of the window list stay out of the table.
    std::vector<int> sent;
    const std::vector<int> ids = {cmd::CheckSite, cmd::CheckPage, cmd::PublishChangedFiles, cmd::LivePreview};
    for (int id : ids) orvel->commands().add(id, Needs::Nothing, [&sent, id](int) { sent.push_back(id); });
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) a->trigger();
    EXPECT_EQ(sent, ids);
    for (int id : {firstWindowListId, cmd::AddedFirst - 1, static_cast<int>(cmd::AddedEnd)}) {
        orvel->commands().add(id, Needs::Nothing, [](int) {});
        EXPECT_FALSE(orvel->commands().has(id)) << id;
    }
}

// The chooser starts at the site checked last when the active page lies in
// it, otherwise at the active page's folder (a preview's page counts).
TEST_F(SiteWindowTest, TheFolderChooserStartsAtTheActivePagesSite) {
    web.write("index.htm", page("<P>home</P>\n"));
    web.write("sub/deep/page.htm", page("<P>deep</P>\n"));
    TempFolder elsewhere;
    writeBytes(elsewhere.path() + "other.htm", page("<P>other</P>\n"));
    const std::string other = elsewhere.path().substr(0, elsewhere.path().size() - 1);

    ASSERT_NE(documents().openDocument(web.path("sub/deep/page.htm")), nullptr);
    settle();
    const auto chooserStart = [&] {
        prompter.files.push_back("");
        dispatch(cmd::CheckSite);
        return prompter.last().text;
    };
    EXPECT_EQ(chooserStart(), web.path("sub/deep")) << "no site checked yet";
    checkSite(web.root());
    windows().activate(documents().findFile(web.path("sub/deep/page.htm"))->window());
    EXPECT_EQ(chooserStart(), web.root());
    const int preview = addPlaceholderPreview(web.path("sub/deep/page.htm"));
    windows().activate(preview);
    EXPECT_EQ(chooserStart(), web.root());
    ASSERT_NE(documents().openDocument(elsewhere.path() + "other.htm"), nullptr);
    settle();
    EXPECT_EQ(chooserStart(), other);
    windows().activate(commands().windowNumber());
    EXPECT_EQ(chooserStart(), web.root()) << "no page active: the site checked last";
}

// Every kind of fault is listed as "file:line: problem", and Enter on a line
// opens that page with the caret on that line; a page already open comes
// forward instead of opening twice.
TEST_F(SiteWindowTest, EveryPlantedFaultIsListedAndOpensAtItsLine) {
    // Body lines start at line 5 of a page().
    web.write("index.htm", page("<A NAME=\"top\"></A>\n"                                                     // 5
                                "<P><A HREF=\"a.htm\">A</A> <A HREF=\"a.htm#there\">there</A></P>\n"         // 6
                                "<P><A HREF=\"missing.htm\">gone</A> <A HREF=\"#top\">up</A></P>\n"          // 7
                                "<P><IMG SRC=\"Pics/Logo.GIF\" ALT=\"case\"></P>\n"                          // 8
                                "<P><A HREF=\"a.htm#nowhere\">no target there</A></P>\n"                     // 9
                                "<P><A HREF=\"#gone\">no target here</A></P>\n"                              // 10
                                "<P><A HREF=\"http://example.org/\">web</A></P>\n"                           // 11
                                "<P><A HREF=\"../outside.htm\">out</A> <A HREF=\"empty/\">empty</A></P>\n",  // 12
                                "Home"));
    web.write("a.htm", page("<A NAME=\"there\"></A>\n"                          // 5
                            "<P><B>bold <I>both</B></I></P>\n"                  // 6
                            "<BLINKY>x</BLINKY>\n"                              // 7
                            "<P ID=\"twice\">one</P><P ID=\"twice\">two</P>\n"  // 8
                            "<P COLOUR=\"red\">x</P>\n"                         // 9
                            "<DIV>unclosed\n"                                   // 10
                            "<P><A HREF=\"index.htm\">home</A></P>\n"));        // 11
    // Lines ending in CR LF count as the editor counts them.
    web.write("sub/page.htm", "<HTML>\r\n<BODY>\r\n<P><A HREF=\"../index.htm\">home</A></P>\r\n"
                              "<P><IMG SRC=\"logo.gif\" ALT=\"\"></P>\r\n</BODY>\r\n</HTML>\r\n");
    web.write("pics/logo.gif", "GIF89a");
    web.write("empty/readme.txt", "nothing here");
    // The page open before the check, with the caret elsewhere.
    ASSERT_NE(documents().openDocument(web.path("index.htm")), nullptr);
    settle();

    SiteWindow& w = checkSite(web.root());
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().text, web.root()) << "the chooser starts at the active document's folder";
    EXPECT_EQ(w.status().toStdString(), "3 pages checked: 12 problems");
    EXPECT_EQ(windows().subWindowOf(commands().windowNumber())->windowTitle().toStdString(), "Check Site - site");
    EXPECT_EQ(activeChild(), commands().windowNumber()) << "the results window is active";
    EXPECT_TRUE(window().mdiArea()->viewport()->rect().contains(windows().subWindowOf(activeChild())->geometry()))
        << "the results window lies inside the area, beside the page";
    EXPECT_EQ(w.list()->accessibleName().toStdString(), "Check results");
    EXPECT_EQ(w.progressBar()->accessibleName().toStdString(), "Check progress");

    const Lines problems = {
        "a.htm:6: replacing unexpected b with </b>",
        "a.htm:7: <blinky> is not recognized!",
        "a.htm:8: <p> anchor \"twice\" already defined",
        "a.htm:9: <p> unknown attribute \"colour\"",
        "a.htm:10: missing </div>",
        "index.htm:7: HREF \"missing.htm\": no such file",
        "index.htm:8: SRC \"Pics/Logo.GIF\": only \"pics/logo.gif\" exists (letter case differs)",
        "index.htm:9: HREF \"a.htm#nowhere\": no target \"nowhere\" in a.htm",
        "index.htm:10: HREF \"#gone\": no target \"gone\" in this page",
        "index.htm:12: HREF \"../outside.htm\": outside the site folder",
        "index.htm:12: HREF \"empty/\": a folder without index.htm or index.html",
        "sub/page.htm:4: SRC \"logo.gif\": no such file",
    };
    EXPECT_EQ(section(SiteWindow::Section::Problems), problems);
    EXPECT_EQ(section(SiteWindow::Section::NotChecked),
              (Lines{"index.htm:11: HREF \"http://example.org/\": not checked"}));
    EXPECT_EQ(section(SiteWindow::Section::Unlinked), (Lines{"sub/page.htm: no other page links here"}));
    EXPECT_EQ(w.section(SiteWindow::Section::Problems)->text(0).toStdString(), "Problems (12)");
    EXPECT_EQ(w.section(SiteWindow::Section::NotChecked)->text(0).toStdString(), "Links not checked (1)");
    EXPECT_EQ(w.section(SiteWindow::Section::Unlinked)->text(0).toStdString(), "Pages no other page links to (1)");
    ASSERT_NE(w.list()->currentItem(), nullptr);
    EXPECT_EQ(w.list()->currentItem()->text(0).toStdString(), problems[0]) << "Enter acts on the first line at once";

    Lines all = problems;
    all.push_back("index.htm:11: HREF \"http://example.org/\": not checked");
    all.push_back("sub/page.htm: no other page links here");
    for (const std::string& shown : all) {
        SCOPED_TRACE(shown);
        const Place p = placeOf(shown);
        choose(shown);
        ASSERT_NE(activeDocument(), nullptr);
        EXPECT_EQ(activeDocument()->fileName(), web.path(p.file));
        // A line about the whole page leaves the caret where it was.
        if (p.line > 0) {
            EXPECT_EQ(caretLine(), p.line - 1);
            EXPECT_EQ(activeDocument()->caret(), activeDocument()->lineStart(caretLine()));
        }
        EXPECT_TRUE(activeDocument()->control().hasFocus());
        EXPECT_EQ(openCount(web.path(p.file)), 1);
    }
    EXPECT_EQ(documents().size(), 3u);

    // A double click does what Enter does.
    const auto item = w.list()->findItems(QString::fromStdString(problems[6]), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(item.size(), 1);
    QTreeWidget* list = w.list();
    windows().activate(commands().windowNumber());
    list->scrollToItem(item[0]);
    const QRect r = list->visualItemRect(item[0]);
    // As the user's hand does it: a click, then the second click of the double click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    settle();
    ASSERT_NE(activeDocument(), nullptr);
    EXPECT_EQ(activeDocument()->fileName(), web.path("index.htm"));
    EXPECT_EQ(caretLine(), 7);

    // Enter on a section folds it; the page behind a line that has gone is told as Open tells it.
    choose("Problems (12)");
    EXPECT_FALSE(w.section(SiteWindow::Section::Problems)->isExpanded());
    ::unlink(web.path("sub/page.htm").c_str());
    const std::size_t before = documents().size();
    choose("Links not checked (1)");
    w.section(SiteWindow::Section::Unlinked)->setExpanded(true);
    documents().closeDocument(*documents().findFile(web.path("sub/page.htm")));
    choose("sub/page.htm: no other page links here");
    EXPECT_EQ(documents().size(), before - 1) << "nothing opens for a page that is gone";

    // Check Again takes the same folder without asking; a second check reuses the window.
    const std::size_t calls = prompter.calls.size();
    w.againButton()->click();
    ASSERT_TRUE(eventually("the check again", [&] { return !w.running() && w.report(); }));
    EXPECT_EQ(prompter.calls.size(), calls);
    EXPECT_EQ(w.status().toStdString(), "2 pages checked: 11 problems");
    EXPECT_EQ(childCount(), 3) << "two pages and one results window";
}

// Check Page checks the document's text as it is now, saved or not, and its
// lines open in that document, not in the file on disk.
TEST_F(SiteWindowTest, CheckPageChecksUnsavedTextAndOpensItsLinesInThatDocument) {
    web.write("index.htm", page("<P><A HREF=\"a.htm\">A</A></P>\n"));
    web.write("a.htm", page("<A NAME=\"x\"></A>\n"));
    const std::string onDisk = readBytes(web.path("index.htm"));
    Document* d = documents().openDocument(web.path("index.htm"));
    ASSERT_NE(d, nullptr);
    settle();
    const std::string unsaved = page("<P><A HREF=\"a.htm#x\">A</A></P>\n"  // 5
                                     "<P>text</P>\n"                       // 6
                                     "<P><A HREF=\"a.htm#y\">y</A></P>\n"  // 7
                                     "<P><IMG SRC=\"none.gif\"></P>\n");   // 8
    setText(*d, unsaved);
    settle();

    SiteWindow& w = checkPage();
    EXPECT_TRUE(prompter.calls.empty()) << "Check Page asks nothing";
    EXPECT_EQ(windows().subWindowOf(commands().windowNumber())->windowTitle().toStdString(), "Check Page - index.htm");
    EXPECT_EQ(section(SiteWindow::Section::Problems), (Lines{
                                                          "index.htm:7: HREF \"a.htm#y\": no target \"y\" in a.htm",
                                                          "index.htm:8: SRC \"none.gif\": no such file",
                                                      }));
    EXPECT_TRUE(section(SiteWindow::Section::Unlinked).empty());
    EXPECT_EQ(readBytes(web.path("index.htm")), onDisk);
    EXPECT_TRUE(modified(*d));

    choose("index.htm:8: SRC \"none.gif\": no such file");
    EXPECT_EQ(activeDocument(), d);
    EXPECT_EQ(caretLine(), 7);
    EXPECT_EQ(documents().size(), 1u);

    // While the results window is active there is no document to check.
    windows().activate(commands().windowNumber());
    dispatch(cmd::CheckPage);
    EXPECT_FALSE(w.running());

    // Check Again reads the text anew.
    setText(*d, page("<P>fine</P>\n"));
    w.againButton()->click();
    ASSERT_TRUE(eventually("the check again", [&] { return !w.running() && w.report(); }));
    EXPECT_TRUE(section(SiteWindow::Section::Problems).empty());
    EXPECT_EQ(w.status().toStdString(), "1 page checked: no problems");
    // On a preview its page is checked.
    setText(*d, page("<P><IMG SRC=\"gone.gif\" ALT=\"\"></P>\n"));
    windows().activate(addPlaceholderPreview(d->fileName()));
    checkPage();
    EXPECT_EQ(section(SiteWindow::Section::Problems), (Lines{"index.htm:5: SRC \"gone.gif\": no such file"}));

    // An untitled document is checked from the document folder.
    Document& untitled = documents().newDocument();
    settle();
    setText(untitled, page("<P><A HREF=\"nothing.htm\">x</A></P>\n"));
    checkPage();
    EXPECT_EQ(section(SiteWindow::Section::Problems), (Lines{"Untitled.txt:5: HREF \"nothing.htm\": no such file"}));
    choose("Untitled.txt:5: HREF \"nothing.htm\": no such file");
    EXPECT_EQ(activeDocument(), &untitled);
    EXPECT_EQ(caretLine(), 4);
    // Once it has closed there is nothing to check again.
    prompter.answer(Answer::No);
    ASSERT_TRUE(documents().closeDocument(untitled));
    settle();
    EXPECT_FALSE(w.againButton()->isEnabled());
}

// The check runs beside the program, which answers meanwhile; Cancel, Escape
// and closing the window each end it at once, inside pages libtidy needs
// seconds for.
TEST_F(SiteWindowTest, CancelEndsARunningCheckWhileTheProgramAnswers) {
    std::string slow = "<HTML><BODY>";
    for (int i = 0; i < 60000; ++i) slow += "<DIV>";
    for (int i = 0; i < 60000; ++i) slow += "</DIV>";
    for (int i = 0; i < 40; ++i) web.write("slow" + std::to_string(i) + ".htm", slow + "</BODY></HTML>");
    site::CheckOptions options;
    options.markup.timeLimit = std::chrono::minutes(10);
    commands().setCheckOptions(options);
    Document& d = documents().newDocument();
    settle();

    const auto startRunning = [&](const std::function<void()>& start) {
        start();
        EXPECT_TRUE(eventually("the pages to be checked",
                               [&] { return results() && results()->status().startsWith("Checking page"); }));
        EXPECT_TRUE(results()->running());
        EXPECT_TRUE(results()->cancelButton()->isEnabled());
        EXPECT_FALSE(results()->againButton()->isEnabled());
    };
    startRunning([&] {
        prompter.files.push_back(web.root());
        dispatch(cmd::CheckSite);
    });
    // The program answers: keys reach the document, the window repaints.
    windows().activate(d.window());
    QTest::keyClicks(&d.control(), "typed");
    EXPECT_EQ(textOf(d), "typed");
    EXPECT_TRUE(results()->running());

    results()->cancelButton()->click();
    ASSERT_TRUE(eventually(
        "the cancelled check to end", [&] { return !results()->running(); }, 10000));
    EXPECT_EQ(results()->status().toStdString(), "Check cancelled");
    EXPECT_EQ(results()->list()->topLevelItemCount(), 0);
    EXPECT_TRUE(results()->againButton()->isEnabled());
    EXPECT_FALSE(results()->cancelButton()->isEnabled());

    startRunning([&] { results()->againButton()->click(); });
    windows().activate(commands().windowNumber());
    QTest::keyClick(results()->list(), Qt::Key_Escape);
    ASSERT_TRUE(eventually(
        "the check to end on Escape", [&] { return !results()->running(); }, 10000));
    EXPECT_EQ(results()->status().toStdString(), "Check cancelled");

    startRunning([&] { results()->againButton()->click(); });
    const int number = commands().windowNumber();
    dispatch(cmd::Close);
    EXPECT_EQ(windows().subWindowOf(number), nullptr);
    EXPECT_EQ(commands().windowNumber(), -1);
    EXPECT_TRUE(eventually(
        "the window to go", [&] { return commands().window() == nullptr; }, 10000));
}

// Files that cannot be read as pages each get a line, and the check ends.
TEST_F(SiteWindowTest, HostileFilesEachGiveALineAndNoHang) {
    RUN_AS_UNPRIVILEGED_USER();
    web.write("index.htm", page("<P><A HREF=\"locked.htm\">a</A> <A HREF=\"loop1.htm\">b</A> "
                                "<A HREF=\"binary.htm\">c</A></P>\n"));
    web.write("locked.htm", page("<P>secret</P>\n"));
    ASSERT_EQ(::chmod(web.path("locked.htm").c_str(), 0), 0);
    web.symlink("loop1.htm", "loop2.htm");
    web.symlink("loop2.htm", "loop1.htm");
    web.write("binary.htm", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + page("<P>x</P>\n"));

    SiteWindow& w = checkSite(web.root());
    EXPECT_EQ(section(SiteWindow::Section::Problems), (Lines{
                                                          "binary.htm: binary file (it holds NUL bytes), not checked",
                                                          "index.htm:5: HREF \"loop1.htm\": no such file",
                                                          "locked.htm: cannot be read: Permission denied",
                                                          "loop1.htm: symbolic link loop",
                                                          "loop2.htm: symbolic link loop",
                                                      }));
    EXPECT_EQ(w.status().toStdString(), "1 page checked: 5 problems");

    // The binary page opens byte for byte; the unreadable one is told as Open
    // tells it; a link loop has nothing to open.
    choose("binary.htm: binary file (it holds NUL bytes), not checked");
    ASSERT_NE(activeDocument(), nullptr);
    EXPECT_EQ(textOf(*activeDocument()), readBytes(web.path("binary.htm")));
    prompter.answer(Answer::Ok);
    choose("locked.htm: cannot be read: Permission denied");
    ASSERT_EQ(prompter.calls.size(), 2u);
    EXPECT_EQ(prompter.last().text, "Unable to load file\n" + web.path("locked.htm") + "\nPermission denied.");
    const std::size_t open = documents().size();
    choose("loop1.htm: symbolic link loop");
    EXPECT_EQ(documents().size(), open);
    EXPECT_EQ(prompter.calls.size(), 2u);
}

}  // namespace site
