// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: its drawn header, texts, places, the link, OK and Enter, and the main window around it.
#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/MainWindow.h"
#include "framework/CommandIds.h"
#include "framework/CommandTable.h"
#include "framework/Pictures.h"
#include "help/AboutBox.h"
#include "help/Help.h"
#include "support/OrvelFixture.h"

namespace help {

namespace {

// Checks the About box at two levels: the header picture, link address and build date are tested
// as plain function results, and the dialog itself inside a started program. The dialog blocks its
// caller, so each dialog test first registers a callback with whenModalShown, then opens the box;
// the callback inspects it and closes it, and only then does the opening call return. A seen flag
// set in the callback proves that its checks ran at all. The helpers here supply the expected
// program name, the pictures in labels and the header's texts.
QString programText() { return "'" + QFileInfo(QCoreApplication::applicationFilePath()).fileName() + "'"; }

// A missing label gives a null image, whose size matches no expected picture.
QImage pictureOf(QWidget* box, const char* name) {
    auto* label = box->findChild<QLabel*>(name);
    return label ? label->pixmap().toImage() : QImage();
}

// The rightmost column in rows [top, bottom) where a pixel is much paler than the gradient under it.
int rightmostText(const QImage& header, int top, int bottom) {
    // Stays -1 when no pixel qualifies, so a header without text fails the lower bound of the
    // caller.
    int right = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < header.width(); ++x) {
            // The band's red rises by one every 2.5 columns, so a fixed threshold would not work
            // across the width. At x = 399 the gradient is 160 and a pixel counts as text above
            // 220.
            const int gradient = static_cast<int>(std::lround(x / 2.5));
            if (qRed(header.pixel(x, y)) > gradient + 60) right = std::max(right, x);
        }
    return right;
}

// Only the maker varies between the header tests; the other texts are fixed so that they cannot
// affect a comparison.
help::AboutTexts texts(const std::string& maker) {
    return help::aboutTexts("orvel", maker, "HTML Editor and FTP", "V3.0", "2010 Tuesday,November 30", "");
}

class AboutBoxTest : public testsupport::OrvelFixture {};

}  // namespace

TEST(AboutHeader, GradientStripsAtTheirEdges) {
    const QImage header = help::drawAboutHeader(framework::Pictures::programIcon(), texts("Drumlo"));
    ASSERT_EQ(header.size(), QSize(420, 70));
    // Rows 0 to 59 hold x / 2.5 rounded to nearest: x = 1 gives 0, x = 2 gives 1 and x = 419 gives
    // 168. Rows 60 to 69 run the other way, 225 minus x / 5 rounded down: x = 4 still gives 225, x
    // = 5 gives 224, and x = 419 gives 225 - 83 = 142. The samples sit on these steps and on the
    // first and last rows of both strips, so a shift by one pixel or another rounding shows.
    const struct {
        int x, y;
        int value;  // red and green; blue is always 255
    } rows[] = {
        {0, 0, 0},    {419, 0, 168}, {0, 59, 0},     {419, 59, 168}, {1, 2, 0},    {2, 2, 1},
        {5, 2, 2},    {200, 2, 80},  {0, 60, 225},   {419, 60, 142}, {0, 69, 225}, {419, 69, 142},
        {4, 65, 225}, {5, 65, 224},  {209, 65, 184}, {210, 65, 183},
    };
    for (const auto& r : rows) {
        const QRgb p = header.pixel(r.x, r.y);
        EXPECT_EQ(qRed(p), r.value) << r.x << "," << r.y;
        EXPECT_EQ(qGreen(p), r.value) << r.x << "," << r.y;
        EXPECT_EQ(qBlue(p), 255) << r.x << "," << r.y;
    }
}

TEST(AboutHeader, MakerNameEndsAtX400WhateverItsLength) {
    for (const char* maker : {"D", "Drumlo", "Drumlo Software Workshop Limited"}) {
        const QImage header = help::drawAboutHeader(QIcon(), texts(maker));
        // The rows limit the search to the maker's line. The last inked column may fall up to five
        // pixels short of 399, since glyphs differ in the blank space at their right side.
        const int right = rightmostText(header, 35, 58);
        EXPECT_LE(right, 399) << maker;
        EXPECT_GE(right, 394) << maker;
    }
}

TEST(AboutHeader, ProgramIconStretchedAtItsPlace) {
    const QImage with = help::drawAboutHeader(framework::Pictures::programIcon(), texts("Drumlo"));
    // A theme name that matches nothing yields a null icon, so the two headers differ by the icon
    // alone.
    const QImage without = help::drawAboutHeader(QIcon::fromTheme("no-such-icon-anywhere"), texts("Drumlo"));
    int changed = 0;
    for (int y = 5; y < 53; ++y)
        for (int x = 10; x < 58; ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) ++changed;
    // More than 576 of the 2304 pixels must differ. A share is enough because an icon can have
    // transparent parts, while a small icon drawn unstretched in a corner would change too few.
    EXPECT_GT(changed, 48 * 48 / 4);
    // Outside the icon's square the band is the same.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 70; ++x) EXPECT_EQ(with.pixel(x, y), without.pixel(x, y));
}

TEST_F(AboutBoxTest, HelpAboutShowsTheBoxOverADisabledMainWindow) {
    ASSERT_TRUE(startOrvel());
    QWidget* main = loops.mainWindow();
    bool seen = false;
    // Registered before the dispatch below, which does not return until the box has closed.
    testsupport::whenModalShown([&](QWidget* box) {
        seen = true;
        EXPECT_EQ(box->objectName(), "aboutBox");
        EXPECT_EQ(box->windowTitle(), programText());
        EXPECT_EQ(box->size(), QSize(420, 325));
        EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(box->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(box->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(main->isEnabled());
        EXPECT_TRUE(box->isEnabled());
        // One nested event loop runs while the box is open; after the dispatch the depth has to be
        // back at 0.
        EXPECT_EQ(loops.depth(), 1);
        const QRect area = main->screen()->availableGeometry();
        // Half of 420 by 325 is 210 by 162, and the box sits 50 pixels above the centre. On a free
        // area of 1920 by 1080 from the origin the centre is (959, 539), so the box goes to (749,
        // 327).
        EXPECT_EQ(box->pos(), QPoint(area.center().x() - 210, area.center().y() - 162 - 50));

        // Geometry is relative to the parent widget. The separator starts at 10 and is 410 wide,
        // so it reaches the right edge of the 420 pixel box.
        const struct {
            const char* name;
            QRect place;
        } places[] = {
            {"headerPicture", {0, 0, 420, 70}}, {"iconPicture", {20, 100, 32, 32}},
            {"bodyText", {70, 100, 330, 145}},  {"separatorPicture", {10, 260, 410, 2}},
            {"okButton", {330, 288, 80, 24}},
        };
        for (const auto& p : places) {
            auto* w = box->findChild<QWidget*>(p.name);
            ASSERT_NE(w, nullptr) << p.name;
            EXPECT_EQ(w->geometry(), p.place) << p.name;
        }
        EXPECT_EQ(box->findChild<QLabel*>("bodyText")->text().toStdString(),
                  programText().toStdString() + " HTML Editor and FTP\n\nVer. V3.0, date " + help::buildDate() + "\n");
        auto* ok = box->findChild<QPushButton*>("okButton");
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(box->focusWidget(), ok) << "OK takes the keyboard when the box is active";

        const QImage header = pictureOf(box, "headerPicture");
        // The four corners repeat values from the gradient test, here on the picture the label
        // really shows.
        EXPECT_EQ(header.pixel(0, 0), qRgb(0, 0, 255));
        EXPECT_EQ(header.pixel(419, 0), qRgb(168, 168, 255));
        EXPECT_EQ(header.pixel(0, 69), qRgb(225, 225, 255));
        EXPECT_EQ(header.pixel(419, 69), qRgb(142, 142, 255));
        const QImage line = pictureOf(box, "separatorPicture");
        // The separator is two rows, grey over white, and column 409 is its last.
        EXPECT_EQ(line.pixel(0, 0), qRgb(160, 160, 160));
        EXPECT_EQ(line.pixel(409, 0), qRgb(160, 160, 160));
        EXPECT_EQ(line.pixel(0, 1), qRgb(255, 255, 255));
        const QImage icon = pictureOf(box, "iconPicture");
        EXPECT_EQ(icon.size(), QSize(32, 32));
        // The corner pixel shows the background the icon was drawn on, which has to match the
        // box's own palette rather than a fixed colour.
        EXPECT_EQ(icon.pixel(0, 0), box->palette().color(QPalette::Button).rgb()) << "button face around the icon";

        // Commands wait while the box is open.
        commands().dispatch(framework::cmd::HelpContentsTopic);
        // The help command must leave no LASTHELP entry in the settings file, and the empty opener
        // list checked after the box closes shows that nothing was opened either.
        EXPECT_EQ(testsupport::readBytes(programFile("Pathlet.ini")).find("LASTHELP"), std::string::npos);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    dispatch(framework::cmd::About);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(loops.depth(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(AboutBoxTest, EnterAndTheCloseBoxCloseIt) {
    ASSERT_TRUE(startOrvel());
    // Both ways run in the same program, so the second pass also shows that the box can be opened
    // again after it was closed.
    for (const char* way : {"enter", "close box"}) {
        bool seen = false;
        testsupport::whenModalShown([&](QWidget* box) {
            seen = true;
            if (std::string(way) == "enter")
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->close();
        });
        dispatch(framework::cmd::About);
        EXPECT_TRUE(seen) << way;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << way;
        EXPECT_TRUE(loops.mainWindow()->isEnabled()) << way;
    }
}

TEST_F(AboutBoxTest, LinkOpensTheAddressAndClosesTheBox) {
    ASSERT_TRUE(startOrvel());
    for (const bool opens : {true, false}) {
        // Records each address and answers with a chosen result, so that a failing desktop can be
        // played without opening anything.
        struct Failing : framework::DesktopOpener {
            std::vector<std::string> opened;
            bool ok = true;
            bool open(const std::string& a) override {
                opened.push_back(a);
                return ok;
            }
        } target;
        target.ok = opens;
        bool seen = false;
        testsupport::whenModalShown([&](QWidget* box) {
            seen = true;
            auto* link = box->findChild<QLabel*>("linkLabel");
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(link->text(), "Visit 'Drumlo' online");
            EXPECT_EQ(link->geometry(), QRect(20, 275, 200, 24));
            EXPECT_TRUE(link->font().underline());
            EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
            QTest::mouseClick(link, Qt::LeftButton);
            // The box is used again only if it is still the active modal window; closing it then
            // lets showAboutBox return.
            if (QApplication::activeModalWidget() == box) box->close();
        });
        help::showAboutBox(loops.mainWindow(), "Drumlo", "HTML Editor and FTP", "V3.0", "https://maker.example/",
                           &target);
        EXPECT_TRUE(seen);
        // Comparing the whole list also rules out a second attempt after a failed one.
        EXPECT_EQ(target.opened, std::vector<std::string>{"https://maker.example/"})
            << "closes whether or not it opened";
        EXPECT_TRUE(loops.mainWindow()->isEnabled());
    }
}

// An empty address leaves the label out altogether, rather than hiding or disabling it.
TEST_F(AboutBoxTest, WithoutAnAddressThereIsNoLink) {
    ASSERT_TRUE(startOrvel());
    bool seen = false;
    testsupport::whenModalShown([&](QWidget* box) {
        seen = true;
        EXPECT_EQ(box->findChild<QLabel*>("linkLabel"), nullptr);
        box->close();
    });
    help::showAboutBox(loops.mainWindow(), "Drumlo", "HTML Editor and FTP", "V3.0", "", &opener);
    EXPECT_TRUE(seen);
}

TEST(AboutAddress, TheBuildsAddressOrElseTheHelpFilesContactSection) {
    // A given address wins and is returned unchanged; the folder matters only when the address is
    // empty.
    EXPECT_EQ(help::aboutAddress("/opt/orvel/", "https://maker.example/"), "https://maker.example/");
    // A blank and a "#" in the folder are part of the path, not a topic.
    const std::string contact = help::aboutAddress("/opt/orvel #2/", "");
    // The blank becomes %20 and the folder's "#" becomes %23, which leaves the last "#" as the
    // only one that starts a fragment.
    EXPECT_EQ(contact, "file:///opt/orvel%20%232/orvel3hlp.htm#contact");
    const QUrl url(QString::fromStdString(contact));
    // Reading the address back through QUrl shows that the escapes decode to the original path.
    EXPECT_EQ(url.toLocalFile(), "/opt/orvel #2/orvel3hlp.htm");
    EXPECT_EQ(url.fragment(), "contact");
}

TEST_F(AboutBoxTest, HelpAboutOfTheBuildHasALinkThatOpens) {
    ASSERT_TRUE(startOrvel());
    bool seen = false;
    testsupport::whenModalShown([&](QWidget* box) {
        seen = true;
        auto* link = box->findChild<QLabel*>("linkLabel");
        ASSERT_NE(link, nullptr) << "the link shows in every build";
        QTest::mouseClick(link, Qt::LeftButton);
        if (QApplication::activeModalWidget() == box) box->close();
    });
    dispatch(framework::cmd::About);
    EXPECT_TRUE(seen);
    // Asserted rather than expected because opener.opened[0] is read below.
    ASSERT_EQ(opener.opened.size(), 1u);
    // Set when the tests are built, so one test covers builds with and without a maker address.
    const std::string shipped = SHIPPED_MAKER_ADDRESS;
    if (shipped.empty()) {
        // Without a maker address the link leads into the help file beside the program: no network needed.
        const QUrl url(QString::fromStdString(opener.opened[0]));
        EXPECT_EQ(url.toLocalFile().toStdString(), programFile("orvel3hlp.htm"));
        EXPECT_EQ(url.fragment(), "contact");
    } else {
        EXPECT_EQ(opener.opened[0], shipped);
    }
}

TEST(AboutDate, BuildDateIsARealDayNotInTheFuture) {
    const std::string date = help::buildDate();
    ASSERT_FALSE(date.empty());
    const QDate today = QDate::currentDate();
    // The date starts with a four-digit year, as in "2010 Tuesday,November 30", which is read here
    // as 2010.
    const int year = std::stoi(date.substr(0, 4));
    EXPECT_GE(year, 2024);
    EXPECT_LE(year, today.year());
    // The comma stands between the weekday and the month, so a bare year does not pass.
    EXPECT_NE(date.find(','), std::string::npos);
}

}  // namespace help
