// SPDX-License-Identifier: GPL-3.0-or-later
// Site > Publish Changed Files from the menu of a running editor: the selected account, the site folder,
// the publish against a real server, and each way of declining before anything moves.
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "FtpTestServers.h"
#include "PublishServers.h"
#include "app/MainWindow.h"
#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "ftp/Ftp.h"
#include "site/PublishTexts.h"
#include "site/PublishWindow.h"
#include "site/SiteCommands.h"
#include "support/OrvelFixture.h"

namespace site {

using namespace testsupport;
using namespace framework;
using namespace site::sitetest;
namespace fs = std::filesystem;

namespace {

site::PublishListDialog* shownList() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<site::PublishListDialog*>(top); w && w->isVisible()) return w;
    return nullptr;
}

}  // namespace

class PublishMenuTest : public OrvelFixture {
protected:
    TempFolder tmp;
    std::string siteFolder = tmp.path() + "site";
    std::string root = tmp.path() + "root";
    std::unique_ptr<ScopedEnv> state;
    std::unique_ptr<PublishServer> server;

    void SetUp() override {
        OrvelFixture::SetUp();
        fs::create_directories(siteFolder + "/sub");
        fs::create_directories(root);
        // The records of what was published go to a state folder of the test's own.
        state = std::make_unique<ScopedEnv>("XDG_STATE_HOME", (tmp.path() + "state").c_str());
    }
    void TearDown() override {
        OrvelFixture::TearDown();
        server.reset();
    }
    void choose() { window().action(cmd::PublishChangedFiles)->trigger(); }
};

TEST_F(PublishMenuTest, PublishesTheChosenSiteFolderToTheSelectedAccount) {
    if (const std::string why = PublishServer::unavailable(ServerKind::PyFtp); !why.empty()) GTEST_SKIP() << why;
    server = std::make_unique<PublishServer>(ServerKind::PyFtp, root, settings.settingsFile);
    ASSERT_TRUE(startOrvel());
    ftp::ftptest::writeFile(siteFolder + "/index.htm", "<html>home</html>");
    ftp::ftptest::writeFile(siteFolder + "/sub/page.htm", "<html>page</html>");
    ASSERT_NE(documents().openDocument(siteFolder + "/sub/page.htm"), nullptr);
    settle();
    EXPECT_TRUE(window().action(cmd::PublishChangedFiles)->isEnabled());

    // Declined before anything moves: no account chosen, the account not
    // confirmed, the folder chooser cancelled.
    prompter.answer(Answer::Ok);
    choose();
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().title, "FTP Manager");
    EXPECT_EQ(prompter.last().text, "You need to sellect an account first");
    orvel->ftp()->selected() = server->account();
    prompter.answer(Answer::No);
    choose();
    ASSERT_EQ(prompter.calls.size(), 2u);
    EXPECT_EQ(prompter.last().text.rfind("Is this the account you wish to access?\n", 0), 0u);
    prompter.answer(Answer::Yes);
    prompter.files.push_back("");
    choose();
    ASSERT_EQ(prompter.calls.size(), 4u);
    EXPECT_EQ(prompter.last().kind, "folder");
    EXPECT_EQ(prompter.last().title, "Select Site Folder");
    EXPECT_EQ(prompter.last().text, siteFolder + "/sub") << "the active page's folder";
    EXPECT_TRUE(fs::is_empty(root)) << "nothing was published";

    // Confirmed, the site folder chosen: the list shows, Enter publishes.
    prompter.answer(Answer::Yes);
    prompter.files.push_back(siteFolder);
    bool listed = false;
    whenShown(
        "publish list", [] { return shownList(); },
        [&](QWidget* w) {
            listed = true;
            auto* list = static_cast<site::PublishListDialog*>(w)->list();
            prompter.answer(Answer::Ok);
            QTest::keyClick(list, Qt::Key_Return);
        },
        60000);
    choose();
    ASSERT_TRUE(listed);
    EXPECT_EQ(ftp::ftptest::readFile(root + "/index.htm"), "<html>home</html>");
    EXPECT_EQ(ftp::ftptest::readFile(root + "/sub/page.htm"), "<html>page</html>");
    ASSERT_EQ(prompter.calls.size(), 7u);
    EXPECT_EQ(prompter.last().title, site::publishtexts::title);
    EXPECT_EQ(prompter.last().text, site::publishtexts::published(2, 0, "/"));
    EXPECT_TRUE(fs::is_directory(tmp.path() + "state/orvel/publish")) << "the record is kept";
    EXPECT_EQ(orvel->site()->siteFolder(), siteFolder);

    // Next time the chooser starts at the site just published, the active page lying in it.
    prompter.answer(Answer::Yes);
    prompter.files.push_back("");
    choose();
    EXPECT_EQ(prompter.last().text, siteFolder);
}

}  // namespace site
