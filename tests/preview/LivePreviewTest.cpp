// SPDX-License-Identifier: GPL-3.0-or-later
// Previews that follow their page with the real web engine: after a save, after a pause in typing while
// Site > Live Preview is checked (never sooner), keeping the scroll position, and the stored choice.
#include <unistd.h>
#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "common/BrowserView.h"
#include "common/IniFile.h"
#include "documents/Document.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "preview/LivePreview.h"
#include "preview/Preview.h"
#include "preview/PreviewWindow.h"
#include "support/OrvelFixture.h"

namespace preview {

using namespace testsupport;
using namespace framework;
using common::browser::BrowserView;
using documents::Document;

namespace {

constexpr int pageTimeoutMs = 20000;

::testing::AssertionResult eventually(const std::string& what, const std::function<bool()>& done,
                                      int ms = pageTimeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return ::testing::AssertionFailure() << "waited " << ms << " ms for " << what;
        QTest::qWait(10);
    }
    return ::testing::AssertionSuccess();
}

QString pageText(BrowserView& b) {
    auto result = std::make_shared<std::optional<QString>>();
    b.readText([result](const QString& t) { *result = t; });
    eventually("the page's text", [&] { return result->has_value(); });
    return result->value_or(QString());
}

::testing::AssertionResult showsText(BrowserView& b, const QString& expected) {
    QString last;
    if (eventually("the page to show " + expected.toStdString(), [&] {
            last = pageText(b);
            return last.contains(expected);
        }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the page shows: " << last.left(200).toStdString();
}

// A page several screens tall, with `mark` in its first paragraph.
std::string longPage(const std::string& mark) {
    std::string p = "<HTML><BODY>\n<P>" + mark + "</P>\n";
    for (int i = 0; i < 300; ++i) p += "<P>Paragraph " + std::to_string(i) + "</P>\n";
    return p + "</BODY></HTML>\n";
}

}  // namespace

class LivePreviewTest : public OrvelFixture {
protected:
    void SetUp() override {
        OrvelFixture::SetUp();
        ASSERT_TRUE(startOrvel());
    }
    // Opens a saved page and a preview of it; the preview's window number.
    int openWithPreview(const std::string& name, const std::string& bytes) {
        const std::string path = folder.path() + name;
        writeBytes(path, bytes);
        page = documents().openDocument(path);
        EXPECT_NE(page, nullptr);
        settle();
        dispatch(cmd::ViewAsWeb);
        const int window = activeChild();
        EXPECT_NE(preview::previewWindow(windows(), window), nullptr);
        return window;
    }
    BrowserView& browserOf(int window) { return *preview::previewWindow(windows(), window)->browser(); }
    // Records the moment each load of the browser ends, from `clock`.
    std::shared_ptr<std::vector<qint64>> loadTimes(BrowserView& b) {
        auto times = std::make_shared<std::vector<qint64>>();
        b.addLoadFinishedHandler([times, this](bool) { times->push_back(clock.elapsed()); });
        return times;
    }
    // Types into the page's editor as the keyboard does.
    void type(const char* text) {
        windows().activate(page->window());
        QTest::keyClicks(&page->control(), text);
    }
    ::testing::AssertionResult scrolledTo(BrowserView& b, double y) {
        if (eventually("the page scrolled to " + std::to_string(y),
                       [&] { return std::abs(b.scrollPosition().y() - y) < 1.0; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "scrolled to " << b.scrollPosition().y();
    }
    std::string previewFile() const { return folder.path() + "tempweb.htm"; }

    Document* page = nullptr;
    QElapsedTimer clock;
};

// A save reloads every preview that shows the page, at the place it was
// scrolled to, whether or not Live Preview is checked; typing alone does not
// while it is unchecked. A preview taken to another page stays there.
TEST_F(LivePreviewTest, SaveReloadsThePreviewKeepingItsScrollPosition) {
    EXPECT_FALSE(window().action(cmd::LivePreview)->isChecked());
    const int shown = openWithPreview("page.htm", longPage("First"));
    BrowserView& b = browserOf(shown);
    ASSERT_TRUE(showsText(b, "First"));
    b.scrollTo({0, 1500});
    ASSERT_TRUE(scrolledTo(b, 1500));

    // A second preview sent elsewhere with its link field.
    writeBytes(folder.path() + "other.htm", "<P>Elsewhere</P>");
    windows().activate(page->window());
    dispatch(cmd::ViewAsWeb);
    const int away = activeChild();
    preview::PreviewWindow* awayWindow = preview::previewWindow(windows(), away);
    awayWindow->findChild<QLineEdit*>("linkField")->setText("other.htm");
    awayWindow->findChild<QPushButton*>("goButton")->click();
    ASSERT_TRUE(showsText(browserOf(away), "Elsewhere"));

    clock.start();
    const auto loads = loadTimes(b);
    const auto awayLoads = loadTimes(browserOf(away));
    type("X");  // before "<HTML>": the page's text changes, its length hardly
    // Typing with Live Preview unchecked: the preview waits for the save. A
    // pause as long as Live Preview's own, and some, shows that nothing came.
    QTest::qWait(preview::LivePreview::pauseMs + 300);
    EXPECT_TRUE(loads->empty());
    EXPECT_EQ(readBytes(previewFile()), longPage("First")) << "the preview file stays as written";

    setText(*page, longPage("Second"));
    dispatch(cmd::Save);
    EXPECT_EQ(readBytes(folder.path() + "page.htm"), longPage("Second"));
    ASSERT_TRUE(showsText(b, "Second"));
    EXPECT_EQ(readBytes(previewFile()), longPage("Second"));
    EXPECT_EQ(b.url(), preview::addressOf(previewFile()));
    EXPECT_TRUE(scrolledTo(b, 1500));
    EXPECT_EQ(loads->size(), 1u);
    EXPECT_TRUE(awayLoads->empty()) << "the preview showing another page is left there";
    EXPECT_EQ(browserOf(away).url(), QUrl::fromLocalFile(QString::fromStdString(folder.path() + "other.htm")));
}

// Checked, the previews follow typing once it has paused a second: never
// while keys come closer than that. The choice is stored at once and read at
// the next start.
TEST_F(LivePreviewTest, WhileCheckedTypingReloadsAfterAPauseOnly) {
    const int shown = openWithPreview("page.htm", "<HTML><BODY><P>Typed:</P></BODY></HTML>\n");
    BrowserView& b = browserOf(shown);
    ASSERT_TRUE(showsText(b, "Typed:"));

    window().action(cmd::LivePreview)->trigger();
    settle();
    EXPECT_TRUE(window().action(cmd::LivePreview)->isChecked());
    EXPECT_EQ(common::ini::readIniFile(settings.settingsFile).number("Site", "LivePreview", -1), 1);

    clock.start();
    const auto loads = loadTimes(b);
    std::vector<qint64> keys;
    // The caret is at the start of the text: put it after "Typed:".
    page->setCaret(static_cast<Document::Position>(std::string("<HTML><BODY><P>Typed:").size()));
    for (const char* key : {"a", "b", "c", "d", "e"}) {
        // Taken before the key: the pause counts from the change it makes.
        keys.push_back(clock.elapsed());
        type(key);
        QTest::qWait(300);
    }
    ASSERT_TRUE(showsText(b, "Typed:abcde"));
    EXPECT_TRUE(modified(*page)) << "nothing was saved";
    EXPECT_EQ(readBytes(previewFile()), "<HTML><BODY><P>Typed:abcde</P></BODY></HTML>\n");
    ASSERT_FALSE(loads->empty());
    // Each reload came a whole pause after the key before it.
    for (qint64 load : *loads) {
        qint64 lastKey = -1;
        for (qint64 k : keys)
            if (k <= load) lastKey = k;
        ASSERT_GE(lastKey, 0);
        EXPECT_GE(load - lastKey, preview::LivePreview::pauseMs) << "a reload " << load - lastKey << " ms after a key";
    }

    // Unchecked again: stored at once, and typing no longer reloads.
    window().action(cmd::LivePreview)->trigger();
    settle();
    EXPECT_FALSE(window().action(cmd::LivePreview)->isChecked());
    EXPECT_EQ(common::ini::readIniFile(settings.settingsFile).number("Site", "LivePreview", -1), 0);

    // The stored choice is read at start.
    settings.writeSettingNumber("Site", "LivePreview", 1);
    prompter.answer(Answer::No);  // the unsaved page
    orvel.reset();
    settle();
    ASSERT_TRUE(startOrvel());
    EXPECT_TRUE(window().action(cmd::LivePreview)->isChecked());
    EXPECT_TRUE(commands().isChecked(cmd::LivePreview));
}

// The preview file is written as View As Web writes it: a link of that name is
// replaced by a file, and what it pointed to is left alone.
TEST_F(LivePreviewTest, APauseReplacesALinkedPreviewFileNeverWritingThroughIt) {
    const int shown = openWithPreview("page.htm", "<P>One</P>\n");
    BrowserView& b = browserOf(shown);
    ASSERT_TRUE(showsText(b, "One"));
    dispatch(cmd::LivePreview);
    const std::string target = folder.path() + "precious.htm";
    writeBytes(target, "<P>keep me</P>");
    ASSERT_EQ(::unlink(previewFile().c_str()), 0);
    ASSERT_EQ(::symlink(target.c_str(), previewFile().c_str()), 0);

    setText(*page, "<P>Two</P>\n");
    ASSERT_TRUE(showsText(b, "Two"));
    EXPECT_EQ(readBytes(target), "<P>keep me</P>");
    EXPECT_FALSE(std::filesystem::is_symlink(previewFile()));
    EXPECT_EQ(readBytes(previewFile()), "<P>Two</P>\n");
}

// A preview that shows the document's own file (its preview file could not be
// written) follows it too, and keeps its place when it moves to the preview file.
TEST_F(LivePreviewTest, APreviewOfTheDocumentsOwnFileFollowsItToThePreviewFile) {
    std::filesystem::create_directory(previewFile());  // no file can be written there
    const int shown = openWithPreview("page.htm", longPage("First"));
    BrowserView& b = browserOf(shown);
    ASSERT_TRUE(showsText(b, "First"));
    EXPECT_EQ(b.url(), preview::addressOf(folder.path() + "page.htm"));
    b.scrollTo({0, 1200});
    ASSERT_TRUE(scrolledTo(b, 1200));

    std::filesystem::remove(previewFile());
    setText(*page, longPage("Second"));
    windows().activate(page->window());
    dispatch(cmd::Save);
    ASSERT_TRUE(showsText(b, "Second"));
    EXPECT_EQ(b.url(), preview::addressOf(previewFile()));
    EXPECT_TRUE(scrolledTo(b, 1200));
}

// After typing, a preview file that cannot be written is told once, not at
// every pause, and the preview keeps what it showed until one can be written.
TEST_F(LivePreviewTest, AnUnwritablePreviewFileIsToldOnceWhileTyping) {
    const int shown = openWithPreview("page.htm", "<P>One</P>\n");
    BrowserView& b = browserOf(shown);
    ASSERT_TRUE(showsText(b, "One"));
    dispatch(cmd::LivePreview);
    ASSERT_EQ(::unlink(previewFile().c_str()), 0);
    std::filesystem::create_directory(previewFile());

    prompter.answer(Answer::Ok);
    setText(*page, "<P>Two</P>\n");
    ASSERT_TRUE(eventually("the message", [&] { return !prompter.calls.empty(); }));
    EXPECT_EQ(prompter.last().title, "Orvel v3");
    EXPECT_EQ(prompter.last().text, "Unable to write the preview file\n" + previewFile());
    EXPECT_EQ(prompter.last().icon, MessageIcon::Error);
    setText(*page, "<P>Three</P>\n");
    QTest::qWait(preview::LivePreview::pauseMs + 300);
    EXPECT_EQ(prompter.calls.size(), 1u) << "told once";
    EXPECT_TRUE(showsText(b, "One"));

    std::filesystem::remove(previewFile());
    setText(*page, "<P>Four</P>\n");
    ASSERT_TRUE(showsText(b, "Four"));
    EXPECT_EQ(prompter.calls.size(), 1u);
}

}  // namespace preview
