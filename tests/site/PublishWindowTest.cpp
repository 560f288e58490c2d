// SPDX-License-Identifier: GPL-3.0-or-later
// Publish Changed Files through its entry in a running editor: the real list
// and progress windows offscreen, the scripted prompter, real servers.
#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "FtpTestServers.h"
#include "PublishServers.h"
#include "app/MainWindow.h"
#include "common/DialogLook.h"
#include "ftp/CurlSession.h"
#include "site/PublishWindow.h"
#include "support/ModalDriver.h"
#include "support/OrvelFixture.h"

namespace site {

using namespace testsupport;
using namespace framework;
using namespace sitetest;
namespace fs = std::filesystem;
namespace pt = site::publishtexts;

namespace {

// Drives the publish command from start to end against a pyftpdlib server, through the windows a
// user would see. A test writes files into the site and the served folder, queues the prompter's
// answer, registers with whenListed() what to do in the list, and only then calls the command,
// which shows its windows before it returns. The checks inside the callback look at the list;
// those after the call look at the served folder and at the message the prompter got. Later
// publishes in a test build on the record and the files the earlier ones left.
constexpr std::int64_t past = 1577934245;  // 2020-01-02 03:04:05 UTC

// The first visible top-level window of type W, or null while there is none, so it can serve as a
// probe that is asked again until the window is up.
template <typename W>
W* shownWindow() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<W*>(top); w && w->isVisible()) return w;
    return nullptr;
}

// Each entry's path and reason under a section of the list, and its tick ("[x] ", "[ ] ", "").
std::vector<std::string> entries(QTreeWidgetItem* section) {
    std::vector<std::string> out;
    // A null section gives an empty result.
    for (int i = 0; section && i < section->childCount(); ++i) {
        QTreeWidgetItem* item = section->child(i);
        std::string tick;
        // An entry the user cannot tick gets no mark at all, so "index.htm - new" is told apart
        // from "[ ] a.htm - ...", which waits for a decision.
        if (item->flags() & Qt::ItemIsUserCheckable) tick = item->checkState(0) == Qt::Checked ? "[x] " : "[ ] ";
        out.push_back(tick + item->text(0).toStdString() + " - " + item->text(1).toStdString());
    }
    return out;
}

// In the order shown. The captions carry counts, so comparing them checks the number of entries
// too.
std::vector<std::string> sections(QTreeWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out.push_back(list->topLevelItem(i)->text(0).toStdString());
    return out;
}

void click(QWidget* window, const char* name) {
    auto* b = window->findChild<QAbstractButton*>(name);
    // A failed ASSERT leaves only this function; the caller goes on with its next line.
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

class PublishWindowTest : public OrvelFixture {
protected:
    TempFolder tmp;
    // This and the two paths below are built from tmp, so tmp has to be declared before them. The
    // names are appended without a separator: path() must end in a slash.
    std::string site = tmp.path() + "site";
    std::string root = tmp.path() + "root";
    // The folder the command finds for itself when XDG_STATE_HOME is the "state" folder, as in the
    // first test; publish() names it outright.
    std::string records = tmp.path() + "state/orvel/publish";
    std::unique_ptr<ScopedEnv> homeVariable, agentVariable;
    std::unique_ptr<PublishServer> server;

    void SetUp() override {
        OrvelFixture::SetUp();
        fs::create_directories(site);
        fs::create_directories(root);
    }
    void TearDown() override {
        // The fixture is taken down while the server is still running.
        OrvelFixture::TearDown();
        server.reset();
    }
    // Tells of failure by its result alone, so callers wrap it in ASSERT_TRUE. For pyftpdlib
    // unavailable() is always empty, and the result is that of startOrvel().
    bool start(ServerKind kind) {
        if (!PublishServer::unavailable(kind).empty()) return false;
        server = std::make_unique<PublishServer>(kind, root, settings.settingsFile);
        return startOrvel();
    }
    void local(const std::string& path, const std::string& bytes, std::int64_t time = past) {
        ftp::ftptest::writeFile(site + "/" + path, bytes);
        // Set after the write, which would stamp the file with the current time. A test that
        // changes a file passes a later time, such as past + 5.
        const struct timespec times[2] = {{static_cast<time_t>(time), 0}, {static_cast<time_t>(time), 0}};
        ::utimensat(AT_FDCWD, (site + "/" + path).c_str(), times, 0);
    }
    // Writes past the publisher, so the file counts as someone else's. Needs start() first, as it
    // uses the server.
    void onServer(const std::string& path, const std::string& bytes) {
        ftp::ftptest::writeFile(root + "/" + path, bytes);
        server->handOver();
    }
    // The command as the menu calls it, with direct sessions and the test's record folder.
    PublishServices services() { return {settings, prompter, loops}; }
    void publish() { publishChangedFiles(services(), server->account(), site, {"", records, &ftp::openCurlSession}); }
    // When the list shows, act on it (which must end it).
    void whenListed(std::function<void(PublishListDialog*)> act) {
        // Register this before the publish begins: act runs while that call is still showing its
        // windows. The lambda holds its own copy of act, because the parameter is gone by then;
        // what the tests capture by reference lives on until the call returns.
        whenShown(
            "publish list", [] { return shownWindow<PublishListDialog>(); },
            [act](QWidget* w) { act(static_cast<PublishListDialog*>(w)); }, 60000);
    }
};

}  // namespace

TEST_F(PublishWindowTest, TheListShowsWhatGoesAndEnterPublishesIt) {
    ASSERT_TRUE(start(ServerKind::PyFtp));
    local("index.htm", "<html>home</html>");
    local("sub/a.gif", "GIF89a");
    // The target is a file that can be read, so it is the link itself that keeps it from being
    // published.
    fs::create_symlink("/etc/passwd", site + "/passwd.htm");
    // Nothing has been published yet, so no record knows this file; the list has to say that the
    // upload replaces it.
    onServer("sub/a.gif", "someone's gif");
    // The entry of the menu: records in $XDG_STATE_HOME, sessions through the FTP module.
    const ScopedEnv state("XDG_STATE_HOME", (tmp.path() + "state").c_str());

    // The checks below run only if the list appears. Without this flag a list that never came
    // would pass unnoticed.
    bool seen = false;
    whenListed([&](PublishListDialog* w) {
        seen = true;
        EXPECT_EQ(w->windowTitle(), pt::title);
        EXPECT_EQ(w->size(), QSize(520, 400));
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        // The window shows the path with links resolved, which differs from site when the
        // temporary folder is reached through a link.
        EXPECT_EQ(w->findChild<QLabel*>("siteText")->text().toStdString(), fs::canonical(site).string());
        EXPECT_EQ(w->findChild<QLabel*>("serverText")->text().toStdString(),
                  pt::serverLine("alice", server->account().link, "/"));
        QTreeWidget* list = w->list();
        // Only sections that hold something are expected: none for deletions or for files changed
        // on the server.
        EXPECT_EQ(sections(list), (std::vector<std::string>{pt::uploadSection(2), pt::notPublishedSection(1)}));
        EXPECT_EQ(entries(w->section(0)),
                  (std::vector<std::string>{"index.htm - new", std::string("sub/a.gif - ") + pt::newOverServerFile}));
        EXPECT_EQ(entries(w->section(1)), std::vector<std::string>{std::string("passwd.htm - ") + pt::symbolicLink});
        EXPECT_FALSE(w->findChild<QCheckBox*>("deleteBox")->isChecked());
        auto* publish = w->findChild<QPushButton*>("publishButton");
        EXPECT_TRUE(publish->isDefault());
        EXPECT_TRUE(publish->isEnabled());
        // Every caption fits, every control is named for a screen reader and
        // reached with Tab in reading order.
        EXPECT_TRUE(common::dialoglook::captionsCutOff(w).empty());
        EXPECT_TRUE(unnamedControls(*w).empty());
        EXPECT_EQ(focusOrder(*w, {"fileList", "deleteBox", "publishButton", "cancelButton"}),
                  (std::vector<QString>{"fileList", "deleteBox", "publishButton", "cancelButton"}));
        EXPECT_EQ(w->focusWidget(), list);
        // Queued before the key press, since the publish it starts ends with a message that needs
        // an answer.
        prompter.answer(Answer::Ok);
        // Sent to the list, which has the focus when the window opens, not to the button.
        QTest::keyClick(list, Qt::Key_Return);
    });
    // Called without the options publish() passes, so the command has to find its record folder
    // and its way to open sessions by itself.
    publishChangedFiles(services(), server->account(), site);
    ASSERT_TRUE(seen);
    EXPECT_EQ(ftp::ftptest::readFile(root + "/index.htm"), "<html>home</html>");
    EXPECT_EQ(ftp::ftptest::readFile(root + "/sub/a.gif"), "GIF89a");
    EXPECT_FALSE(ftp::ftptest::exists(root + "/passwd.htm"));
    // One message and no question before it. An ASSERT, because the lines below read calls[0].
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].title, pt::title);
    // Two uploads, no deletions.
    EXPECT_EQ(prompter.calls[0].text, pt::published(2, 0, "/"));
    EXPECT_EQ(prompter.calls[0].icon, MessageIcon::Information);
    EXPECT_EQ(prompter.calls[0].buttons, MessageButtons::Ok);
    EXPECT_TRUE(fs::is_directory(records)) << "the record is kept in the state folder";
    // The windows were application modal; the editor must take input again once they are gone.
    EXPECT_TRUE(window().isEnabled());
}

TEST_F(PublishWindowTest, AFileChangedOnTheServerIsTickedWithSpaceAndCancelPublishesNothing) {
    ASSERT_TRUE(start(ServerKind::PyFtp));
    local("a.htm", "mine");
    local("b.htm", "mine too");
    // This first publish puts both files on the server and leaves the record the rest of the test
    // needs: without it a.htm would be a new file over a server file, not one changed since.
    prompter.answer(Answer::Ok);
    whenListed([&](PublishListDialog* w) { click(w, "publishButton"); });
    publish();
    // 18 bytes where 4 were published, so the size gives the change away even if the times should
    // agree.
    onServer("a.htm", "theirs, and longer");
    local("a.htm", "mine, changed", past + 5);
    local("b.htm", "mine too, changed", past + 5);

    // Cancel in the list: nothing goes, nothing is said.
    const std::size_t boxes = prompter.calls.size();
    whenListed([&](PublishListDialog* w) {
        // Both files changed in the site, but only a.htm changed on the server as well. It is held
        // back without a tick, while b.htm stays an ordinary upload.
        EXPECT_EQ(sections(w->list()), (std::vector<std::string>{pt::uploadSection(1), pt::changedOnServerSection(1)}));
        EXPECT_EQ(entries(w->section(1)), std::vector<std::string>{std::string("[ ] a.htm - ") + pt::changedOnServer});
        QTest::keyClick(w->list(), Qt::Key_Escape);
    });
    publish();
    EXPECT_EQ(prompter.calls.size(), boxes);
    EXPECT_EQ(ftp::ftptest::readFile(root + "/b.htm"), "mine too");

    // A close request for the main window while the list shows is a Cancel too.
    whenListed([&](PublishListDialog*) { window().close(); });
    publish();
    EXPECT_EQ(prompter.calls.size(), boxes);
    // The request closed the list and not the editor.
    EXPECT_TRUE(window().isVisible());

    // Ticked from the keyboard, the file someone else changed is replaced.
    whenListed([&](PublishListDialog* w) {
        QTreeWidget* list = w->list();
        // Space acts on the current row of the focused list, so focus and row are set first.
        list->setFocus();
        list->setCurrentItem(w->section(1)->child(0));
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(entries(w->section(1)), std::vector<std::string>{std::string("[x] a.htm - ") + pt::changedOnServer});
        prompter.answer(Answer::Ok);
        click(w, "publishButton");
    });
    publish();
    EXPECT_EQ(ftp::ftptest::readFile(root + "/a.htm"), "mine, changed");
    EXPECT_EQ(ftp::ftptest::readFile(root + "/b.htm"), "mine too, changed");
    // Two files: b.htm from the upload section and a.htm because of its tick.
    EXPECT_EQ(prompter.last().text, pt::published(2, 0, "/"));
    // No question came up that the test had no answer for.
    EXPECT_TRUE(prompter.unscripted().empty());
}

TEST_F(PublishWindowTest, TheDeleteBoxListsTheServerAndDeletesWhatStaysTicked) {
    ASSERT_TRUE(start(ServerKind::PyFtp));
    local("index.htm", "home");
    // Neither file is in the site and nothing was published before, so they can only be found by
    // listing the server, subfolders included.
    onServer("old.htm", "old");
    onServer("sub/old.gif", "old gif");
    whenListed([&](PublishListDialog* w) {
        auto* box = w->findChild<QCheckBox*>("deleteBox");
        // Aimed at the left edge, where the box itself is: a check box ignores clicks beyond its
        // caption, and the middle of a wide one may lie there.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        ASSERT_TRUE(box->isChecked());
        // Read straight after the click, so the server must have been listed by the time
        // mouseClick returns.
        EXPECT_EQ(sections(w->list()), (std::vector<std::string>{pt::uploadSection(1), pt::deleteSection(2)}));
        EXPECT_EQ(entries(w->section(1)),
                  (std::vector<std::string>{std::string("[x] old.htm - ") + pt::notInSite,
                                            std::string("[x] sub/old.gif - ") + pt::notInSite}));
        // Row 1 is sub/old.gif. Unticked, it has to outlive the publish, while old.htm goes.
        w->section(1)->child(1)->setCheckState(0, Qt::Unchecked);
        prompter.answer(Answer::Ok);
        click(w, "publishButton");
    });
    publish();
    EXPECT_FALSE(ftp::ftptest::exists(root + "/old.htm"));
    EXPECT_TRUE(ftp::ftptest::exists(root + "/sub/old.gif"));
    // One upload and one deletion, though two deletions were listed.
    EXPECT_EQ(prompter.last().text, pt::published(1, 1, "/"));

    // Off again, the deletions are not made.
    onServer("old.htm", "old");
    // Changed in bytes and time, so that there is an upload to list; the first publish already
    // sent the earlier page.
    local("index.htm", "home again", past + 1);
    whenListed([&](PublishListDialog* w) {
        auto* box = w->findChild<QCheckBox*>("deleteBox");
        box->setChecked(true);
        // Turning the box off has to take the section out again, not merely untick its entries.
        box->setChecked(false);
        EXPECT_EQ(sections(w->list()), std::vector<std::string>{pt::uploadSection(1)});
        prompter.answer(Answer::Ok);
        click(w, "publishButton");
    });
    publish();
    EXPECT_TRUE(ftp::ftptest::exists(root + "/old.htm"));
    EXPECT_EQ(prompter.last().text, pt::published(1, 0, "/"));
}

TEST_F(PublishWindowTest, CancelInTheProgressWindowStopsAndTheNextPublishGoesOn) {
    ASSERT_TRUE(start(ServerKind::PyFtp));
    // Large enough that the first one is there well before the last has gone.
    const std::size_t size = 4 << 20;
    // Eight pages of 4 << 20 = 4194304 bytes, 32 MiB together. Each is filled with its own letter,
    // from a to h, so pages mixed up or cut short show in the last check.
    for (int i = 0; i < 8; ++i) local("page" + std::to_string(i) + ".htm", std::string(size, 'a' + i));
    prompter.answer(Answer::Ok);
    whenListed([&](PublishListDialog* w) { click(w, "publishButton"); });
    // Cancel is pressed once a page is on the server.
    bool pressed = false;
    whenShown(
        "first page on the server",
        [&]() -> QWidget* {
            // The progress window may be up earlier, but is handed on only once page0.htm is there
            // under its final name; until then null keeps the wait going.
            return ftp::ftptest::exists(root + "/page0.htm") ? shownWindow<PublishProgress>() : nullptr;
        },
        [&](QWidget* w) {
            server->pause(true);
            EXPECT_EQ(static_cast<PublishProgress*>(w)->activity().toStdString(), pt::uploading);
            EXPECT_TRUE(unnamedControls(*w).empty());
            EXPECT_TRUE(common::dialoglook::captionsCutOff(w).empty());
            click(w, "cancelButton");
            pressed = true;
            QTimer::singleShot(100, [this] { server->pause(false); });
        },
        60000);
    publish();
    // Guards the checks inside the callback, which would be passed over if the window was never
    // caught.
    ASSERT_TRUE(pressed);
    // The box tells how many went; the one cut off may have reached the
    // server, and counts as not done.
    ASSERT_FALSE(prompter.calls.empty());
    // The count is found by comparing the message with the text for 0 to 7 files. If it equals
    // stopped(3, 8), done becomes 3; if nothing matches, done stays 8 and the ASSERT below prints
    // the message.
    std::size_t done = 8;
    for (std::size_t n = 0; n < 8; ++n)
        if (prompter.last().text == pt::stopped(n, 8)) done = n;
    ASSERT_LT(done, 8u) << prompter.last().text;
    // A stop the user asked for is reported as information, not as an error.
    EXPECT_EQ(prompter.last().icon, MessageIcon::Information);

    whenListed([&](PublishListDialog* w) {
        // The next list offers just the rest: with 3 done, 5 uploads. The comparison below takes
        // the last 6 characters of an entry, the length of " - new".
        EXPECT_EQ(sections(w->list()), std::vector<std::string>{pt::uploadSection(8 - done)});
        // Every one of them is known as this publish's own, none as a stranger's file.
        for (const auto& entry : entries(w->section(0))) EXPECT_EQ(entry.substr(entry.size() - 6), " - new") << entry;
        prompter.answer(Answer::Ok);
        click(w, "publishButton");
    });
    publish();
    EXPECT_EQ(prompter.last().text, pt::published(8 - done, 0, "/"));
    // Covers the pages of both runs, among them the one that was cut off: it must be whole by now.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ftp::ftptest::readFile(root + "/page" + std::to_string(i) + ".htm"), std::string(size, 'a' + i));
}

}  // namespace site
