// SPDX-License-Identifier: GPL-3.0-or-later
// The Custom Framing dialog driven through its real controls: layout, rebalancing, page choosers,
// the pages kept for the run, Build, Cancel and Help.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "documents/Documents.h"
#include "editor/Editor.h"
#include "frames/FrameDialog.h"
#include "frames/FramePage.h"
#include "framework/CommandTable.h"
#include "support/AuthoringFixture.h"
#include "support/ModalDriver.h"

namespace frames {

namespace {

QString n(int k) { return QString::number(k); }

// Selecting the old number first makes the typed digits replace it. The keys go in one at a time,
// as from a keyboard, so the box handles them as real typing and not as a value set by code.
void typeSize(QSpinBox& box, const QString& text) {
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, text);
}

// The middle is taken from the pixmap that came back, not from the 50 by 50 asked for, because an
// icon may return a smaller one, as the pressed pictures do.
QColor centreOf(const QIcon& icon, QIcon::State state) {
    const QPixmap p = icon.pixmap(QSize(50, 50), QIcon::Normal, state);
    return p.toImage().pixelColor(p.width() / 2, p.height() / 2);
}

}  // namespace

class FrameDialogTest : public testsupport::AuthoringTest {
protected:
    // Framed HTML; `act` runs on the dialog while its loop runs and must end it.
    bool withDialog(const std::function<void(FrameDialog&)>& act) {
        // The command opens the dialog and does not return until the dialog ends, so the checks
        // inside `act` run in the middle of the dispatch. The tests expect true from this each
        // time, to be sure the checks really ran.
        return testsupport::driveModal<FrameDialog>([this] { dispatch(framework::cmd::FramedHtml); }, act);
    }

    // Build also ends the dialog, so this comes last in an `act`.
    static void build(FrameDialog& d) {
        QTest::mouseClick(&testsupport::controlNamed<QPushButton>(d, "buildButton"), Qt::LeftButton);
    }

    // A member of the fixture, so it is there from before the test body until after it.
    testsupport::ModalWatchdog watchdog;
};

TEST_F(FrameDialogTest, WindowControlsAndModality) {
    const bool shown = withDialog([this](FrameDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Custom Framing");
        EXPECT_EQ(d.size(), QSize(440, 219));
        // Equal limits mean the window cannot be resized.
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        EXPECT_TRUE(d.windowFlags().testFlag(Qt::WindowSystemMenuHint));
        EXPECT_TRUE(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(d.windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(d.parentWidget(), loops.mainWindow());
        // The main window is disabled while the dialog is up; the end of this test checks that it
        // is enabled again.
        EXPECT_FALSE(loops.mainWindow()->isEnabled());
        const QPoint offCentre = d.geometry().center() - d.screen()->availableGeometry().center();
        // The horizontal and vertical distances added together may come to 40 pixels, so the
        // position need not be exact.
        EXPECT_LE(offCentre.manhattanLength(), 40);

        auto& rows = testsupport::controlNamed<QToolButton>(d, "rowsLayout");
        auto& columns = testsupport::controlNamed<QToolButton>(d, "columnsLayout");
        EXPECT_EQ(rows.toolTip(), "Panel 1 and 5 are full width");
        EXPECT_EQ(columns.toolTip(), "Pane 2 and 4 are full height");
        EXPECT_FALSE(rows.isChecked());
        // Columns is the layout the dialog starts with, which must match the default of
        // FrameOptions for the untouched dialog to build the default page.
        EXPECT_TRUE(columns.isChecked());
        EXPECT_EQ(rows.geometry(), QRect(10, 160, 50, 50));
        // The pictures in the panels' colours: rows has panel 2 (dark blue) in the
        // middle, columns too; their pressed forms are the framed drawings.
        EXPECT_EQ(centreOf(rows.icon(), QIcon::Off), QColor(0, 0, 153));
        EXPECT_EQ(centreOf(columns.icon(), QIcon::On), QColor(0, 0, 153));
        // The pressed picture is 40 by 40 even when 50 by 50 is asked for.
        EXPECT_EQ(columns.icon().pixmap(QSize(50, 50), QIcon::Normal, QIcon::On).size(), QSize(40, 40));
        // A point near the middle of the top edge shows the colour of panel 1, which spans the top
        // in the rows layout. The point near the left edge of the columns picture below shows the
        // colour of panel 4, the left column there.
        EXPECT_EQ(rows.icon().pixmap(QSize(50, 50), QIcon::Normal, QIcon::Off).toImage().pixelColor(25, 3),
                  QColor(0, 255, 0));
        EXPECT_EQ(columns.icon().pixmap(QSize(50, 50), QIcon::Normal, QIcon::Off).toImage().pixelColor(3, 25),
                  QColor(115, 0, 115));

        const std::array<QColor, 5> colours = {QColor(0, 255, 0), QColor(0, 0, 153), QColor(153, 0, 0),
                                               QColor(115, 0, 115), QColor(255, 0, 0)};
        for (int k = 1; k <= panelCount; ++k) {
            SCOPED_TRACE(k);
            // Lines of controls are 30 pixels apart: panel 1 sits at 10 and panel 5 at 130.
            const int y = 10 + 30 * (k - 1);
            auto& label = testsupport::controlNamed<QLabel>(d, "panelLabel" + n(k));
            EXPECT_EQ(label.text(), "Panel" + n(k));
            // Panels count from 1 and the array from 0.
            EXPECT_EQ(label.palette().color(QPalette::WindowText), colours[static_cast<std::size_t>(k - 1)]);
            auto& enable = testsupport::controlNamed<QCheckBox>(d, "enable" + n(k));
            EXPECT_TRUE(enable.isChecked());
            EXPECT_TRUE(enable.text().isEmpty());
            EXPECT_EQ(enable.toolTip(), "Enable Panel " + n(k));
            EXPECT_EQ(testsupport::controlNamed<QCheckBox>(d, "scroll" + n(k)).toolTip(),
                      "Add Scroll bars to Panel " + n(k));
            auto& pixels = testsupport::controlNamed<QCheckBox>(d, "pixels" + n(k));
            EXPECT_EQ(pixels.text(), "Pixcel");
            EXPECT_EQ(pixels.toolTip(), "Size is in Pixcels instead of Percent");
            EXPECT_EQ(pixels.geometry(), QRect(230, y, 50, 20));
            auto& size = testsupport::controlNamed<QSpinBox>(d, "size" + n(k));
            EXPECT_EQ(size.minimum(), 0);
            EXPECT_EQ(size.maximum(), 1000);
            // Size 0 is the starting value and means no size was given; the page then gets "*" for
            // that panel.
            EXPECT_EQ(size.value(), 0);
            EXPECT_EQ(size.toolTip(), "Size of Panel " + n(k));
            auto& fixed = testsupport::controlNamed<QCheckBox>(d, "fixed" + n(k));
            EXPECT_EQ(fixed.text(), "Fixed");
            EXPECT_EQ(fixed.geometry(), QRect(120, y, 50, 20));
            auto& page = testsupport::controlNamed<QPushButton>(d, "page" + n(k));
            EXPECT_EQ(page.text(), "Page");
            EXPECT_EQ(page.toolTip(), "Select Page for Panel " + n(k));
            EXPECT_EQ(page.geometry(), QRect(280, y, 150, 20));
        }
        EXPECT_EQ(testsupport::controlNamed<QLineEdit>(d, "title").text(), "Page Title");
        EXPECT_EQ(testsupport::controlNamed<QLineEdit>(d, "title").toolTip(), "Page Title to display on Title Bar");
        EXPECT_EQ(testsupport::controlNamed<QPushButton>(d, "buildButton").toolTip(), "Build Page");
        // Cancel, not Build, is the default button, the one a dialog presses on Enter when no
        // other button takes the key.
        EXPECT_TRUE(testsupport::controlNamed<QPushButton>(d, "cancelButton").isDefault());
        EXPECT_EQ(testsupport::controlNamed<QPushButton>(d, "helpButton").toolTip(), "Help on HTML frames");

        // Tab follows the order the controls were made in.
        std::vector<QString> expected = {"rowsLayout", "columnsLayout"};
        // The order runs down the columns, not along a panel's line: all five enable boxes, then
        // scroll1 to scroll5, then pixels1 and so on. Together with the two layout buttons and the
        // last four controls this makes 36 names.
        for (int k = 1; k <= panelCount; ++k) expected.push_back("enable" + n(k));
        for (const char* column : {"scroll", "pixels", "size", "fixed", "page"})
            for (int k = 1; k <= panelCount; ++k) expected.push_back(column + n(k));
        for (const char* name : {"title", "buildButton", "cancelButton", "helpButton"}) expected.push_back(name);
        EXPECT_EQ(testsupport::focusOrder(d, expected), expected);
        EXPECT_EQ(testsupport::unnamedControls(d), std::vector<QString>{});
        EXPECT_EQ(testsupport::controlNamed<QCheckBox>(d, "enable3").accessibleName(), "Enable Panel 3");
        EXPECT_EQ(rows.accessibleName(), "Panel 1 and 5 are full width");

        // The dialog must be ended here, or its loop would go on and the dispatch would not
        // return.
        QTest::mouseClick(&testsupport::controlNamed<QPushButton>(d, "cancelButton"), Qt::LeftButton);
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(loops.mainWindow()->isEnabled());
    // Leaving by Cancel opens no document.
    EXPECT_EQ(documents().size(), 0u);
}

TEST_F(FrameDialogTest, BuildOpensTheDefaultPageInANewModifiedHtmlWindow) {
    EXPECT_TRUE(withDialog([](FrameDialog& d) { build(d); }));
    ASSERT_EQ(documents().size(), 1u);
    documents::Document& built = documents().at(0);
    EXPECT_EQ(built.kind(), documents::DocumentKind::Html);
    EXPECT_EQ(built.fileName(), folder.path() + "Untitled.htm");
    // The file name is only provisional: the document has a full path but still has to be given a
    // name.
    EXPECT_TRUE(built.needsName());
    EXPECT_TRUE(modified(built));
    EXPECT_EQ(windowTitle(built.window()), "Untitled.htm");
    EXPECT_EQ(activeChild(), built.window());
    // The dialog was left untouched, so its starting controls and the defaults of FrameOptions
    // must describe the same page. Changing a default in one place alone fails here.
    EXPECT_EQ(textOf(*editorOf(built.window())), buildFramePage(FrameOptions{}));
    EXPECT_TRUE(loops.mainWindow()->isEnabled());
}

TEST_F(FrameDialogTest, LayoutButtonsEnableBoxesAndRebalancing) {
    EXPECT_TRUE(withDialog([](FrameDialog& d) {
        auto& rows = testsupport::controlNamed<QToolButton>(d, "rowsLayout");
        auto& columns = testsupport::controlNamed<QToolButton>(d, "columnsLayout");
        QTest::mouseClick(&rows, Qt::LeftButton);
        EXPECT_TRUE(rows.isChecked());
        EXPECT_FALSE(columns.isChecked());
        QTest::mouseClick(&rows, Qt::LeftButton);  // a pair of radio buttons: one stays pressed
        EXPECT_TRUE(rows.isChecked());

        // The boxes start checked, so a click clears them. Without panels 4 and 5 the rows layout
        // is the single line of panels 1, 2 and 3, which the sizes below share.
        for (int k : {4, 5})
            QTest::mouseClick(&testsupport::controlNamed<QCheckBox>(d, "enable" + n(k)), Qt::LeftButton);
        for (const char* c : {"scroll", "pixels", "size", "fixed", "page"})
            EXPECT_FALSE(testsupport::controlNamed<QWidget>(d, c + n(4)).isEnabled()) << c;
        // Clearing 4 and 5 must not disable the controls of a panel that is still in use.
        EXPECT_TRUE(testsupport::controlNamed<QWidget>(d, "size3").isEnabled());

        typeSize(testsupport::controlNamed<QSpinBox>(d, "size1"), "20");
        // Panel 1 takes 20 of 100, and the 80 left is split evenly because panels 2 and 3 both
        // stood at 0.
        EXPECT_EQ(testsupport::controlNamed<QSpinBox>(d, "size2").value(), 40);
        EXPECT_EQ(testsupport::controlNamed<QSpinBox>(d, "size3").value(), 40);

        // Above 100 in percent is set back to 100; beyond 1000 the field stops.
        typeSize(testsupport::controlNamed<QSpinBox>(d, "size3"), "150");
        EXPECT_EQ(testsupport::controlNamed<QSpinBox>(d, "size3").value(), 100);
        typeSize(testsupport::controlNamed<QSpinBox>(d, "size3"), "5000");
        // Just the limit of the field is checked here, not the value it is left with.
        EXPECT_LE(testsupport::controlNamed<QSpinBox>(d, "size3").value(), 1000);
        typeSize(testsupport::controlNamed<QSpinBox>(d, "size3"), "40");
        // Panel 3 at 40 leaves 60, shared as 30 and 30.
        EXPECT_EQ(testsupport::controlNamed<QSpinBox>(d, "size1").value(), 30);
        EXPECT_EQ(testsupport::controlNamed<QSpinBox>(d, "size2").value(), 30);

        // Panel 3 in pixels: panels 1 and 2 share the whole line.
        auto& pixels = testsupport::controlNamed<QCheckBox>(d, "pixels3");
        QTest::mouseClick(&pixels, Qt::LeftButton);
        // A panel in pixels counts as 0 percent, so the full 100 is shared and both partners rise
        // from 30 to 50.
        EXPECT_EQ(testsupport::controlNamed<QSpinBox>(d, "size1").value(), 50);
        EXPECT_EQ(testsupport::controlNamed<QSpinBox>(d, "size2").value(), 50);
        typeSize(testsupport::controlNamed<QSpinBox>(d, "size3"), "120");
        // The limit of 100 holds for percentages; a pixel size above it stays. Panels 1 and 2 keep
        // their 50, as the page below shows.
        EXPECT_EQ(testsupport::controlNamed<QSpinBox>(d, "size3").value(), 120);

        testsupport::controlNamed<QCheckBox>(d, "scroll1").setChecked(true);
        testsupport::controlNamed<QCheckBox>(d, "fixed2").setChecked(true);
        testsupport::controlNamed<QLineEdit>(d, "title").setText("Site");
        build(d);
    }));
    ASSERT_EQ(documents().size(), 1u);
    // The same settings made directly, with the sizes the dialog had worked out by the time Build
    // was pressed.
    FrameOptions expected;
    expected.layout = Layout::rows;
    expected.title = "Site";
    expected.panel(4).enabled = expected.panel(5).enabled = false;
    expected.panel(1).size = 50;
    expected.panel(2).size = 50;
    expected.panel(3).size = 120;
    expected.panel(3).pixels = true;
    expected.panel(1).scroll = true;
    expected.panel(2).fixed = true;
    const std::string page = textOf(*editorOf(documents().at(0).window()));
    EXPECT_EQ(page, buildFramePage(expected));
    // Comparing with buildFramePage alone would let a mistake in that function pass on both sides,
    // so three lines are also checked as literal text.
    EXPECT_NE(page.find("<FRAMESET ROWS = \"50%,50%,120\">\n"), std::string::npos);
    EXPECT_NE(page.find("NAME=\"PANEL1\" SCROLLING=YES >\n"), std::string::npos);
    EXPECT_NE(page.find("NAME=\"PANEL2\" SCROLLING=NO NORESIZE>\n"), std::string::npos);
}

TEST_F(FrameDialogTest, PageChoosersAndThePagesKeptForTheRun) {
    const std::string site = folder.path() + "site/";
    std::filesystem::create_directories(site + "nav");
    std::filesystem::create_directories(folder.path() + "other");
    testsupport::writeBytes(site + "index.htm", "<HTML></HTML>");
    // The open document decides where the first chooser starts and which folder the links are
    // relative to.
    ASSERT_TRUE(documents().openDocument(site + "index.htm"));
    testsupport::settle();
    // One answer for each time a page chooser opens, in order. The empty one stands for a
    // cancelled chooser.
    prompter.files = {site + "nav/menu.htm", "", folder.path() + "other/side.htm"};

    EXPECT_TRUE(withDialog([](FrameDialog& d) {
        auto& page1 = testsupport::controlNamed<QPushButton>(d, "page1");
        QTest::mouseClick(&page1, Qt::LeftButton);
        EXPECT_EQ(page1.text(), "menu.htm");
        QTest::mouseClick(&page1, Qt::LeftButton);  // cancelled: the page stays
        EXPECT_EQ(page1.text(), "menu.htm");
        QTest::mouseClick(&testsupport::controlNamed<QPushButton>(d, "page5"), Qt::LeftButton);
        EXPECT_EQ(testsupport::controlNamed<QPushButton>(d, "page5").text(), "side.htm");
        build(d);
    }));
    ASSERT_EQ(prompter.calls.size(), 3u);
    EXPECT_EQ(prompter.calls[0].title, "External Link");
    // Nothing has been chosen yet, so the chooser starts in the folder of the open document.
    EXPECT_EQ(prompter.calls[0].text, site + "*.htm");
    EXPECT_EQ(prompter.calls[0].filters, "Text (*.txt)|*.txt|HTML (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*");
    EXPECT_EQ(prompter.calls[0].filterIndex, 1);
    EXPECT_EQ(prompter.calls[1].text, site + "nav/*.htm");  // the folder of the page chosen last
    // The cancelled call in between does not change the starting folder.
    EXPECT_EQ(prompter.calls[2].text, site + "nav/*.htm");
    ASSERT_EQ(documents().size(), 2u);
    documents::Document& built = documents().at(1);
    // The new page belongs in the folder of index.htm, not in the folder of the page chosen last.
    EXPECT_EQ(built.fileName(), site + "Untitled.htm");
    const std::string first = textOf(*editorOf(built.window()));
    // Links are written from the folder of the new page: nav lies below site, while other lies
    // beside it and needs "../".
    EXPECT_NE(first.find("<FRAME SRC=\"nav/menu.htm\" NAME=\"PANEL1\""), std::string::npos);
    EXPECT_NE(first.find("<FRAME SRC=\"../other/side.htm\" NAME=\"PANEL5\""), std::string::npos);

    // Opened again (from the new page, in the same folder): the buttons read
    // "Page", the other settings start afresh, and the pages chosen before stay.
    prompter.calls.clear();
    EXPECT_TRUE(withDialog([](FrameDialog& d) {
        // The label starts afresh although the page is still remembered, so the button does not
        // show what will be built.
        EXPECT_EQ(testsupport::controlNamed<QPushButton>(d, "page1").text(), "Page");
        EXPECT_TRUE(testsupport::controlNamed<QToolButton>(d, "columnsLayout").isChecked());
        build(d);
    }));
    ASSERT_EQ(documents().size(), 3u);
    // The first page was built with nothing but pages changed, so the same text proves that both
    // pages were kept and everything else is at its default.
    EXPECT_EQ(textOf(*editorOf(documents().at(2).window())), first);
    // The kept pages are used without asking for them again.
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(FrameDialogTest, EveryByteOfAChosenPageReachesTheFramePage) {
    // Every byte a file name holds (all but "/" and NUL) stands in the frame
    // line as it is; the typed title of the new page goes in as UTF-8.
    std::string name;
    // The counter is an int because a char could not reach 256 and end the loop. The 254 bytes
    // include quotes, angle brackets and sequences that are not valid UTF-8, so the name must not
    // pass through a conversion that loses bytes.
    for (int b = 1; b < 256; ++b)
        if (b != '/') name.push_back(static_cast<char>(b));
    // The answer comes straight from the list, so this test makes no such file.
    prompter.files = {folder.path() + "nav/" + name};
    EXPECT_TRUE(withDialog([](FrameDialog& d) {
        QTest::mouseClick(&testsupport::controlNamed<QPushButton>(d, "page1"), Qt::LeftButton);
        testsupport::controlNamed<QLineEdit>(d, "title").setText(QString::fromUtf8("Caf\xC3\xA9"));
        build(d);
    }));
    ASSERT_EQ(documents().size(), 1u);
    const std::string page = textOf(*editorOf(documents().at(0).window()));
    EXPECT_NE(page.find("<FRAME SRC=\"nav/" + name + "\" NAME=\"PANEL1\""), std::string::npos) << page;
    EXPECT_NE(page.find("<TITLE>Caf\xC3\xA9</TITLE>"), std::string::npos) << page;
}

TEST_F(FrameDialogTest, WithoutADocumentPagesAreRelativeToTheProgramFolder) {
    std::filesystem::create_directories(folder.path() + "nav");
    prompter.files = {folder.path() + "nav/menu.htm"};
    EXPECT_TRUE(withDialog([](FrameDialog& d) {
        QTest::mouseClick(&testsupport::controlNamed<QPushButton>(d, "page2"), Qt::LeftButton);
        build(d);
    }));
    ASSERT_EQ(prompter.calls.size(), 1u);
    // With no document open, the chooser starts in the fixture's folder, and the link below is
    // relative to that same folder.
    EXPECT_EQ(prompter.calls[0].text, folder.path() + "*.htm");
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_NE(textOf(*editorOf(documents().at(0).window())).find("<FRAME SRC=\"nav/menu.htm\" NAME=\"PANEL2\""),
              std::string::npos);
}

TEST_F(FrameDialogTest, CancelTheCloseBoxAndHelpBuildNothing) {
    const struct {
        const char* name;
        // The main window is passed in as well, because one of the ways closes that window and not
        // the dialog.
        std::function<void(FrameDialog&, QWidget& main)> leave;
    } ways[] = {
        {"Cancel",
         [](FrameDialog& d, QWidget&) {
             QTest::mouseClick(&testsupport::controlNamed<QPushButton>(d, "cancelButton"), Qt::LeftButton);
         }},
        {"the close box", [](FrameDialog& d, QWidget&) { d.close(); }},
        {"closing the main window", [](FrameDialog&, QWidget& main) { main.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        EXPECT_TRUE(withDialog([&](FrameDialog& d) {
            // Help comes first in every row and must leave the dialog open, so the way out that
            // follows is what ends it. Three rows give the three topics checked at the end.
            QTest::mouseClick(&testsupport::controlNamed<QPushButton>(d, "helpButton"), Qt::LeftButton);
            EXPECT_TRUE(d.isVisible());
            way.leave(d, *loops.mainWindow());
        }));
        EXPECT_EQ(documents().size(), 0u);
        EXPECT_TRUE(loops.mainWindow()->isEnabled());
        // Closing the main window while the dialog is up ends just the dialog; the main window
        // stays visible and usable.
        EXPECT_TRUE(loops.mainWindow()->isVisible());
    }
    EXPECT_EQ(help.topics, (std::vector<std::string>{"#frame", "#frame", "#frame"}));
}

}  // namespace frames
