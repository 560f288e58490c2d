// SPDX-License-Identifier: GPL-3.0-or-later
// The Styles dialog driven through its real controls: opening, the values it shows, OK, Cancel,
// the background picture, Default, Help, and body settings files through the choosers.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "styles/BodySettings.h"
#include "styles/StyleSet.h"
#include "styles/StylesDialog.h"
#include "styles/StylesPage.h"
#include "styles/StylesWidgets.h"
#include "support/AuthoringFixture.h"
#include "support/ModalDriver.h"

namespace styles {

namespace {

// The two strings meet where a style block belongs: head ends with the line break after the title
// and rest starts at the head's end tag. Tests can therefore write the expected page as head +
// block + rest. If either line break moved, those comparisons would fail even with a correct
// block.
const std::string head = "<HTML>\n<HEAD>\n<TITLE>Page</TITLE>\n";
const std::string rest = "</HEAD>\n<BODY>\nHello\n</BODY></HTML>";

// Returns a fresh set by value, so a test can change its copy into the expected result without
// affecting another test's starting values.
StyleSet defaults() {
    StyleSet set;
    defaultStyleSet(set);
    return set;
}

// Reads the middle pixel of a 20 by 20 picture, away from whatever is drawn at the edge. A swatch
// without a colour has a null icon and so no pixel to read; tests check icon().isNull() for that
// case instead.
QColor pictureColour(const ColourSwatch& s) { return s.icon().pixmap(QSize(20, 20)).toImage().pixelColor(10, 10); }

// The pixmap is a copy of what the label holds at the time of the call, so tests ask again after
// each load. It is null while the label shows no picture.
QPixmap previewOf(QWidget& d) { return testsupport::controlNamed<QLabel>(d, "preview").pixmap(); }

// Selects and deletes the old text, then types with key events, so the box sees a user's edit and
// not a setText, for which a QLineEdit sends no textEdited signal. An empty text just leaves the
// box cleared, which the row with an empty image name uses.
void typeInto(QWidget& box, const QString& text) {
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, text);
}

// Makes the parent folders first, so a test can name a path such as site/pages/img/back.bmp in a
// folder that is still empty. The format is passed explicitly and does not depend on the file's
// extension.
void saveSolidImage(const std::string& path, const char* format, QColor colour, int size = 32) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    // A failed ASSERT returns from this helper only, so the calling test carries on; the path in
    // the message tells which picture is missing.
    ASSERT_TRUE(image.save(QString::fromStdString(path), format)) << path;
}

}  // namespace

// The usual course of a test is to open a page, run withDialog with the steps a user would take,
// and compare the window's text afterwards. Answers for the choosers and messages are queued in
// prompter before the dialog opens, because the dialog's own loop is running when they are asked
// for.
class StylesDialogTest : public testsupport::AuthoringTest {
protected:
    // Body Settings on the active window; `act` runs on the dialog while its
    // loop runs and must end it. False when no dialog was shown.
    bool withDialog(const std::function<void(StylesDialog&)>& act) {
        // The command is handed over as a callable because dispatching it blocks until the dialog
        // ends. `act` has finished by the time this returns, so callers can capture their locals
        // by reference and read results out of them afterwards.
        return testsupport::driveModal<StylesDialog>([this] { dispatch(framework::cmd::BodySettings); }, act);
    }

    // The name is appended with no separator, so this relies on the folder's path ending in one.
    std::string pagePath(const std::string& name) { return folder.path() + name; }
    // A name may carry subfolders, as in site/pages/page.htm. They are created before the file is
    // opened, since writing a file does not create its folders.
    editor::EditorControl* openPage(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(pagePath(name)).parent_path());
        return openFile(name, text);
    }

    // GoogleTest builds a new fixture for each test, so the watchdog starts afresh with it and
    // lasts until that test's fixture is destroyed.
    testsupport::ModalWatchdog watchdog;
};

// The checks on the dialog run inside its loop, where the blocked main window can be seen too;
// what must hold again after closing is checked once withDialog has returned.
TEST_F(StylesDialogTest, WindowControlsAndModality) {
    openPage("page.htm", head + rest);
    const bool shown = withDialog([this](StylesDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Styles");
        EXPECT_EQ(d.size(), QSize(498, 252));
        // Equal minimum and maximum sizes mean the user cannot resize the dialog, which is what
        // lets the fixed places below hold.
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        const Qt::WindowFlags f = d.windowFlags();
        EXPECT_TRUE(f.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(f.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(f.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(f.testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(d.windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(d.parentWidget(), loops.mainWindow());
        // Qt's modality blocks input without clearing a window's enabled flag, so this shows that
        // the main window was disabled in its own right. The dialog is its child but also a
        // window, and such a child can be enabled while its parent is not.
        EXPECT_FALSE(loops.mainWindow()->isEnabled());
        EXPECT_TRUE(d.isEnabled());
        const QPoint offCentre = d.geometry().center() - d.screen()->availableGeometry().center();
        // Manhattan length adds the two distances: 15 across and 20 down gives 35 and passes, 30
        // and 20 gives 50 and fails. The margin leaves room for a window frame or rounding.
        EXPECT_LE(offCentre.manhattanLength(), 40);

        auto& tabs = testsupport::controlNamed<QTabWidget>(d, "tabs");
        ASSERT_EQ(tabs.count(), 3);
        EXPECT_EQ(tabs.tabText(0), "Links");
        EXPECT_EQ(tabs.tabText(1), "Headings");
        EXPECT_EQ(tabs.tabText(2), "Background");
        // Each place is relative to the button's own parent. The buttons at x 440 stand 40 apart
        // from y 10 to y 210, but the rows here are not in that order: they follow the Tab order
        // checked further down, so Help comes third although it stands lowest.
        const struct {
            const char* name;
            const char* caption;
            const char* tip;
            QRect place;
        } buttons[] = {
            {"okButton", "OK", "Accept changes and place into file", {440, 10, 50, 30}},
            {"cancelButton", "Cancel", "abort changes", {440, 50, 50, 30}},
            {"helpButton", "Help", "Help on styles", {440, 210, 50, 30}},
            {"saveButton", "Save", "Save Changes to use again", {440, 90, 50, 30}},
            {"defaultButton", "Default", "Set to default settings", {440, 170, 50, 30}},
            {"loadButton", "Load", "Load Custom Settings", {440, 130, 50, 30}},
            {"loadImageButton", "Load Image", "Browse for an image to use", {338, 38, 60, 30}},
        };
        for (const auto& b : buttons) {
            auto& button = testsupport::controlNamed<QPushButton>(d, b.name);
            EXPECT_EQ(button.text(), b.caption);
            EXPECT_EQ(button.toolTip(), b.tip);
            EXPECT_EQ(button.geometry(), b.place) << b.name;
        }
        // In a Qt dialog Enter presses the default button unless another auto-default button has
        // the focus, so here a stray Enter drops the changes and does not write them.
        EXPECT_TRUE(testsupport::controlNamed<QPushButton>(d, "cancelButton").isDefault());
        EXPECT_EQ(testsupport::controlNamed<QCheckBox>(d, "useImage").text(), "Use Background Image");
        EXPECT_EQ(testsupport::controlNamed<QLineEdit>(d, "imageName").toolTip(),
                  "Name of Image to use for background");
        EXPECT_EQ(testsupport::controlNamed<QLabel>(d, "preview").geometry(), QRect(8, 8, 170, 170));
        // The controls from here on are samples. Swatch widths differ between rows, 30 for links
        // and 20 for active links, so one row's layout cannot be taken for another's.
        EXPECT_EQ(testsupport::controlNamed<ColourSwatch>(d, "linkFore").width(), 30);
        EXPECT_EQ(testsupport::controlNamed<ColourSwatch>(d, "activeFore").width(), 20);
        EXPECT_EQ(testsupport::controlNamed<SizeBox>(d, "lineBorder").geometry(), QRect(208, 178, 40, 20));
        EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "h6Alignment").geometry(), QRect(338, 178, 70, 20));
        EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "linkStyle").count(), 5);
        // The position of an entry matters as well as its text: other tests pick choices by index,
        // and index 4 of a weight list has to be lighter for them to hold.
        EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "linkWeight").itemText(4), "lighter");
        EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "h1Alignment").itemText(0), "center");
        // Rows do not share one set of columns; the line row, for one, has no style list. The loop
        // that builds the expected Tab order therefore asks for each control before listing it.
        EXPECT_EQ(d.findChild<QComboBox*>("lineStyle"), nullptr);

        // Tab follows the order the controls were made in.
        std::vector<QString> expected = {"okButton",      "cancelButton", "helpButton", "saveButton",
                                         "defaultButton", "loadButton",   "tabs"};
        // Control names are the row followed by the column, so link and Size give linkSize. The
        // nesting puts a whole row before the next one, and a combination with no control, such as
        // lineStyle, is skipped.
        for (const char* row :
             {"link", "visited", "hover", "active", "body", "line", "h1", "h2", "h3", "h4", "h5", "h6"}) {
            for (const char* column : {"Size", "Fore", "Back", "Style", "Weight", "Alignment", "Border"})
                if (d.findChild<QWidget*>(QString(row) + column)) expected.push_back(QString(row) + column);
        }
        // The background controls come after the last heading row, with the name box ahead of the
        // tick box and the button.
        for (const char* name : {"imageName", "useImage", "loadImageButton"}) expected.push_back(name);
        EXPECT_EQ(testsupport::focusOrder(d, expected), expected);
        // Every control a user reaches has a name a screen reader can say.
        EXPECT_EQ(testsupport::unnamedControls(d), std::vector<QString>{});
        EXPECT_EQ(testsupport::controlNamed<QPushButton>(d, "okButton").accessibleName(), "OK");
        EXPECT_EQ(testsupport::controlNamed<QLineEdit>(d, "imageName").accessibleName(),
                  "Name of Image to use for background");
        EXPECT_EQ(testsupport::controlNamed<ColourSwatch>(d, "h3Back").accessibleName(), "H3 Back");

        QTest::mouseClick(&testsupport::controlNamed<QPushButton>(d, "cancelButton"), Qt::LeftButton);
    });
    // From here the dialog's loop is over: the main window must accept input again, and opening
    // and cancelling must have raised no prompt.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(loops.mainWindow()->isEnabled());
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(StylesDialogTest, OpeningOnPlainTextAsksForATitleFirst) {
    editor::EditorControl* ed = newText("Words");
    // An empty optional stands for a dismissed title prompt. The command then stops before the
    // dialog, and the text keeps its original form.
    prompter.texts.push_back(std::nullopt);
    dispatch(framework::cmd::BodySettings);  // no dialog: the watchdog would fail an open one
    EXPECT_EQ(textOf(*ed), "Words");
    // The calls pile up over the whole test, so the count is taken here, before the second attempt
    // adds its own.
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].kind, "text");

    prompter.texts.push_back("T");
    // Rejecting the dialog keeps its block out of the page, so the title found below comes from
    // the step before it opened. Cancelling the dialog does not take that step back.
    EXPECT_TRUE(withDialog([](StylesDialog& d) { d.reject(); }));
    EXPECT_NE(textOf(*ed).find("<TITLE>T</TITLE>"), std::string::npos);
    // 13 is the number of the first window a test opens. The plain text has become an HTML
    // document by now.
    EXPECT_EQ(record(13).kind(), documents::DocumentKind::Html);
}

// Covers the whole round for a page with no styles: starting values in the controls, the same
// values read back, and a new block between the title and the head's end.
TEST_F(StylesDialogTest, APageWithoutABlockShowsTheDefaultsAndOkWritesThem) {
    editor::EditorControl* ed = openPage("page.htm", head + rest);
    EXPECT_TRUE(withDialog([](StylesDialog& d) {
        EXPECT_EQ(testsupport::controlNamed<SizeBox>(d, "linkSize").text(), "14");
        auto& linkFore = testsupport::controlNamed<ColourSwatch>(d, "linkFore");
        // Colours are numbers with red in the lowest byte. 8790570 is 0x86222A, so red is 0x2A,
        // green 0x22 and blue 0x86, the order in which the next check passes them to QColor.
        EXPECT_EQ(linkFore.colour(), 8790570);
        EXPECT_EQ(pictureColour(linkFore), QColor(0x2A, 0x22, 0x86));
        // Index -1 is a list with nothing chosen. The default set leaves the body's weight unset,
        // and that has to survive reading the controls back, which the comparison of values below
        // includes.
        EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "bodyWeight").currentIndex(), -1);
        EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "h6Style").currentText(), "blink");
        EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "h6Alignment").currentText(), "right");
        EXPECT_EQ(testsupport::controlNamed<SizeBox>(d, "lineBorder").text(), "0");
        EXPECT_TRUE(testsupport::controlNamed<QLineEdit>(d, "imageName").text().isEmpty());
        EXPECT_TRUE(previewOf(d).isNull());
        EXPECT_EQ(d.values(), defaults());
        QTest::mouseClick(&testsupport::controlNamed<QPushButton>(d, "okButton"), Qt::LeftButton);
    }));
    // The expected block comes from the block builder itself, so the comparison shows that the
    // right values reached the right place. The literal text searched for below pins down a piece
    // of the wording: an unset weight leaves the property name with nothing after it.
    const std::string block = stylesDialogBlock(defaults(), "", "");
    EXPECT_EQ(textOf(*ed), head + block + rest);
    EXPECT_NE(block.find("TEXT-DECORATION: NONE; FONT-WEIGHT: }\n"), std::string::npos);
    EXPECT_TRUE(modified(record(13)));
    EXPECT_TRUE(prompter.calls.empty());
    // A single undo has to bring back the page as opened, so the insertion counts as one step.
    ASSERT_TRUE(undo(*ed));
    EXPECT_EQ(textOf(*ed), head + rest);
}

TEST_F(StylesDialogTest, ThePagesBlockIsShownAsItStands) {
    StyleSet written = defaults();
    written.rule(StyleElement::H2).size = "33";
    written.rule(StyleElement::AVisited).backColour = 0x123456;
    written.rule(StyleElement::H4).alignment = unsetChoice;
    // The last argument is the end of the block: the reserved comment, a hand-written rule and the
    // closing tag. The dialog has no control for that rule, so getting the same text after OK
    // shows it is carried over and not dropped.
    const std::string dialogBlock =
        buildStyleBlock(written, "",
                        "<!RESERVED -- place custom body settings here -->\nP.x { COLOR: #FF0000; }\n"
                        "</STYLE>\n");
    const std::string partial = "<STYLE TYPE=\"TEXT/CSS\">\nA:LINK  { FONT-SIZE:9PX; COLOR: #FF0000; }\n</STYLE>\n";
    const struct {
        const char* name;
        std::string block;
        std::function<void(StylesDialog&)> check;
        // An empty string here means that the block after OK is worked out from the values the
        // dialog showed; otherwise it is the exact text expected.
        std::string afterOk;
    } rows[] = {
        {"a block the dialog wrote: OK writes the same text again", dialogBlock,
         [&](StylesDialog& d) {
             EXPECT_EQ(testsupport::controlNamed<SizeBox>(d, "h2Size").text(), "33");
             EXPECT_EQ(testsupport::controlNamed<ColourSwatch>(d, "visitedBack").colour(), 0x123456);
             EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "h4Alignment").currentIndex(), -1);
         },
         dialogBlock},
        {"the Blank Page block", fixedDefaultBlock(""),
         [](StylesDialog& d) {
             EXPECT_EQ(testsupport::controlNamed<SizeBox>(d, "linkSize").text(), "12");
             EXPECT_EQ(testsupport::controlNamed<SizeBox>(d, "h1Size").text(), "20");
             auto& back = testsupport::controlNamed<ColourSwatch>(d, "linkBack");
             // Colour 0 is black and counts as a colour. It differs from a swatch with no colour,
             // which the next row checks, so a test for zero cannot stand in for hasColour.
             EXPECT_TRUE(back.hasColour());
             EXPECT_EQ(back.colour(), 0);
             EXPECT_EQ(pictureColour(back), QColor(0, 0, 0));
             EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "bodyWeight").currentIndex(), -1);
         },
         ""},
        {"a block with one rule: the others keep the starting values", partial,
         [](StylesDialog& d) {
             EXPECT_EQ(testsupport::controlNamed<SizeBox>(d, "linkSize").text(), "9");
             // The page's #FF0000 is red first, while the stored number has red lowest, so it
             // reads as 0x0000FF. The size 9PX is shown without its unit.
             EXPECT_EQ(testsupport::controlNamed<ColourSwatch>(d, "linkFore").colour(), 0x0000FF);
             auto& never = testsupport::controlNamed<ColourSwatch>(d, "h5Fore");
             // The partial block has no H5 rule, so these controls stay unset. They are not filled
             // with the default set, which is what a page with no block at all gets.
             EXPECT_FALSE(never.hasColour());
             EXPECT_TRUE(never.icon().isNull());
             EXPECT_EQ(testsupport::controlNamed<SizeBox>(d, "h5Size").text(), "");
             EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "h5Style").currentIndex(), -1);
         },
         ""},
    };
    // The number goes into the file name, so the rows use different files while the earlier pages
    // stay open. The command works on the active window, which is the page just opened.
    int window = 13;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        editor::EditorControl* ed = openPage("page" + std::to_string(window) + ".htm", head + row.block + rest);
        StyleSet shown;
        EXPECT_TRUE(withDialog([&](StylesDialog& d) {
            row.check(d);
            // The values are copied out while the dialog still exists; the expected text is built
            // from them after it has closed.
            shown = d.values();
            d.findChild<QPushButton*>("okButton")->click();
        }));
        const std::string expected = row.afterOk.empty() ? stylesDialogBlock(shown, "", "") : row.afterOk;
        // The block has to stand once between head and rest, so the old one must have been
        // replaced and not joined by a second.
        EXPECT_EQ(textOf(*ed), head + expected + rest);
        ++window;
    }
}

TEST_F(StylesDialogTest, ChangesMadeInTheControlsReachThePage) {
    editor::EditorControl* ed = openPage("page.htm", head + rest);
    // Answers are used up in order, one for each click on a swatch. 0xFF0000 is blue, as the
    // picture's colour below confirms, and the empty one is a cancelled chooser.
    prompter.colours = {framework::Colour{0xFF0000}, std::nullopt};
    EXPECT_TRUE(withDialog([](StylesDialog& d) {
        // The page with the heading boxes is brought to the front before typing, since a box on a
        // hidden page cannot take the focus at once.
        testsupport::controlNamed<QTabWidget>(d, "tabs").setCurrentIndex(1);
        // A size is kept as text: a fraction and a unit typed by the user reach the page as they
        // are.
        typeInto(testsupport::controlNamed<SizeBox>(d, "h1Size"), "1.5em");
        auto& h2 = testsupport::controlNamed<SizeBox>(d, "h2Size");
        h2.setFocus();
        QTest::keyClick(&h2, Qt::Key_Up);
        auto& h3 = testsupport::controlNamed<SizeBox>(d, "h3Size");
        typeInto(h3, "100");
        QTest::keyClick(&h3, Qt::Key_Up);  // the arrows stay within 0 to 100
        // Choices are made by position: 1 is underline in this list, and 4 in the weight list
        // below is lighter, matching the constants in the expected set.
        testsupport::controlNamed<QComboBox>(d, "h3Style").setCurrentIndex(1);
        testsupport::controlNamed<QTabWidget>(d, "tabs").setCurrentIndex(0);
        testsupport::controlNamed<QComboBox>(d, "bodyWeight").setCurrentIndex(4);
        auto& fore = testsupport::controlNamed<ColourSwatch>(d, "linkFore");
        QTest::mouseClick(&fore, Qt::LeftButton);
        EXPECT_EQ(fore.colour(), 0xFF0000);
        EXPECT_EQ(pictureColour(fore), QColor(0, 0, 255));
        auto& back = testsupport::controlNamed<ColourSwatch>(d, "linkBack");
        QTest::mouseClick(&back, Qt::LeftButton);  // cancelled: nothing changes
        // 13434879 is 0xCCFFFF, which is #FFFFCC with red lowest. This is the default background
        // and must remain after the cancelled chooser.
        EXPECT_EQ(back.colour(), 13434879);
        EXPECT_EQ(h2.text(), "21");
        EXPECT_EQ(h3.text(), "100");
        QTest::mouseClick(&testsupport::controlNamed<QPushButton>(d, "okButton"), Qt::LeftButton);
    }));
    // Just the two swatch clicks may have asked for anything; OK on a page with a head raises no
    // message.
    ASSERT_EQ(prompter.calls.size(), 2u);
    EXPECT_EQ(prompter.calls[0].kind, "colour");
    EXPECT_EQ(prompter.calls[0].text, "8790570");  // the chooser opens at the swatch's colour
    EXPECT_EQ(prompter.calls[1].text, "13434879");

    // Starts from the defaults and changes the edited values only, so a control that altered a
    // neighbour's value would show up as a difference in the text.
    StyleSet expected = defaults();
    expected.rule(StyleElement::H1).size = "1.5em";
    expected.rule(StyleElement::H2).size = "21";
    expected.rule(StyleElement::H3).size = "100";
    expected.rule(StyleElement::H3).decoration = underline;
    expected.rule(StyleElement::Body).weight = lighter;
    expected.rule(StyleElement::ALink).foreColour = 0xFF0000;
    EXPECT_EQ(textOf(*ed), head + stylesDialogBlock(expected, "", "") + rest);
}

TEST_F(StylesDialogTest, BackgroundPictureAndTheBodyTag) {
    // The page lies in site/pages. A picture below that folder gets the short name img/back.bmp,
    // while one in the sibling folder pics needs ../pics/x.bmp, so both forms of relative name are
    // covered.
    const std::string site = folder.path() + "site/";
    saveSolidImage(site + "pages/img/back.bmp", "BMP", Qt::green);
    saveSolidImage(site + "pics/x.bmp", "BMP", Qt::red);
    saveSolidImage(site + "pics/i.ico", "ICO", Qt::blue, 32);
    testsupport::writeBytes(site + "pics/bad.gif", "not a picture");
    editor::EditorControl* ed = openPage("site/pages/page.htm", head + rest);
    // One answer for each of the five clicks on Load Image, in the order of the steps below; the
    // empty string is a chooser closed without a file.
    prompter.files = {site + "pages/img/back.bmp", site + "pics/x.bmp", site + "pics/bad.gif", site + "pics/i.ico", ""};

    EXPECT_TRUE(withDialog([&](StylesDialog& d) {
        testsupport::controlNamed<QTabWidget>(d, "tabs").setCurrentIndex(2);
        auto& load = testsupport::controlNamed<QPushButton>(d, "loadImageButton");
        auto& name = testsupport::controlNamed<QLineEdit>(d, "imageName");

        QTest::mouseClick(&load, Qt::LeftButton);
        EXPECT_EQ(name.text(), "img/back.bmp");
        // The saved picture is 32 by 32, so a 170 by 170 preview has been scaled up to fill the
        // label. The colour at 85,85 shows which picture it is.
        EXPECT_EQ(previewOf(d).size(), QSize(170, 170));
        EXPECT_EQ(previewOf(d).toImage().pixelColor(85, 85), QColor(Qt::green));

        QTest::mouseClick(&load, Qt::LeftButton);
        EXPECT_EQ(name.text(), "../pics/x.bmp");

        QTest::mouseClick(&load, Qt::LeftButton);  // does not load: the placeholder, the name stays
        EXPECT_EQ(name.text(), "../pics/x.bmp");
        EXPECT_EQ(previewOf(d).size(), QSize(170, 170));
        // The placeholder has the same size as a scaled picture, so its size proves nothing; the
        // missing red shows that the previous picture is gone.
        EXPECT_NE(previewOf(d).toImage().pixelColor(85, 85), QColor(Qt::red));

        QTest::mouseClick(&load, Qt::LeftButton);  // icons keep their size
        EXPECT_EQ(name.text(), "../pics/i.ico");
        EXPECT_EQ(previewOf(d).size(), QSize(32, 32));

        QTest::mouseClick(&load, Qt::LeftButton);  // no file chosen
        EXPECT_EQ(name.text(), "../pics/i.ico");

        QTest::mouseClick(&testsupport::controlNamed<QCheckBox>(d, "useImage"), Qt::LeftButton);
        QTest::mouseClick(&testsupport::controlNamed<QPushButton>(d, "okButton"), Qt::LeftButton);
    }));
    ASSERT_EQ(prompter.calls.size(), 5u);
    EXPECT_EQ(prompter.calls[0].title, "Select an Image");
    // The chooser opens in the page's folder with the pattern of the first filter, whose index is
    // 0.
    EXPECT_EQ(prompter.calls[0].text, site + "pages/*.gif");
    EXPECT_EQ(prompter.calls[0].filterIndex, 0);
    EXPECT_EQ(prompter.calls[0].filters,
              "Giff (*.gif)|*.gif|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|All Images (*.gif,*.bmp,*.ico)|"
              "*.gif;*.bmp;*.ico|All Files (*.*)|*.*");
    StyleSet expected = defaults();
    expected.backgroundImage = "../pics/i.ico";
    expected.useBackgroundImage = true;
    // The rest of the page is spelled out here because OK changes its middle: the plain body tag
    // gives way to the line with the background, and the text after it stays.
    const std::string tagged = head + stylesDialogBlock(expected, "", "") + "</HEAD>\n" +
                               backgroundTagLine("../pics/i.ico") + "Hello\n</BODY></HTML>";
    EXPECT_EQ(textOf(*ed), tagged);
    ASSERT_TRUE(undo(*ed));  // block and body tag are one step
    EXPECT_EQ(textOf(*ed), head + rest);
}

// Each row opens its own page with no style block, so OK has to insert the block before the head's
// end and deal with the body tag after it in the same go.
TEST_F(StylesDialogTest, BodyTagLinesThroughOk) {
    const struct {
        const char* name;
        std::string body;
        std::string image;
        std::string expected;
    } rows[] = {
        {"an empty name still writes the attribute", "<BODY>\nHello", "", "<BODY BACKGROUND=\"\">\nHello"},
        {"an earlier background is replaced", "<BODY BACKGROUND=\"old.gif\">\nHello", "new.gif",
         "<BODY BACKGROUND=\"new.gif\">\nHello"},
        {"other attributes and the text sharing the line stay", "<BODY BGCOLOR=\"#FFFFFF\"><P>Hello</P> more\nrest",
         "b.gif", "<BODY BGCOLOR=\"#FFFFFF\" BACKGROUND=\"b.gif\"><P>Hello</P> more\nrest"},
        {"no body tag: after the head end", "Hello", "b.gif", "<BODY BACKGROUND=\"b.gif\">\nHello"},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string page = head + "</HEAD>\n" + row.body;
        editor::EditorControl* ed = openPage("tag" + std::to_string(n++) + ".htm", page);
        EXPECT_TRUE(withDialog([&](StylesDialog& d) {
            // Typing replaces a name the dialog may have read from the page already, so old.gif
            // cannot end up mixed into the new one.
            typeInto(testsupport::controlNamed<QLineEdit>(d, "imageName"), QString::fromStdString(row.image));
            testsupport::controlNamed<QCheckBox>(d, "useImage").setChecked(true);
            testsupport::controlNamed<QPushButton>(d, "okButton").click();
        }));
        StyleSet expected = defaults();
        expected.backgroundImage = row.image;
        expected.useBackgroundImage = true;
        EXPECT_EQ(textOf(*ed), head + stylesDialogBlock(expected, "", "") + "</HEAD>\n" + row.expected);
    }

    // A block the dialog wrote and a body tag with a background: the name shows
    // ticked; unticked, the body tag stays as it was.
    const std::string block = stylesDialogBlock(defaults(), "", "");
    const std::string body = "</HEAD>\n<BODY BACKGROUND=\"old.gif\">\nHello";
    // The block matches the default values, so OK writes the same block again and any difference
    // in the text would come from the body tag.
    editor::EditorControl* ed = openPage("untouched.htm", head + block + body);
    EXPECT_TRUE(withDialog([](StylesDialog& d) {
        EXPECT_EQ(testsupport::controlNamed<QLineEdit>(d, "imageName").text(), "old.gif");
        EXPECT_TRUE(testsupport::controlNamed<QCheckBox>(d, "useImage").isChecked());
        // No old.gif exists in the test's folder, and on opening that leaves the preview empty.
        // Loading a settings file with a missing picture shows the placeholder instead, as the
        // save and load test checks.
        EXPECT_TRUE(previewOf(d).isNull());
        testsupport::controlNamed<QCheckBox>(d, "useImage").setChecked(false);
        testsupport::controlNamed<QPushButton>(d, "okButton").click();
    }));
    EXPECT_EQ(textOf(*ed), head + block + body);

    // Colours of the body tag are no image: nothing shows, and OK leaves the
    // tag as it stands until a name is given, which joins the other attributes.
    const std::string coloured = "</HEAD>\n<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#0000FF\">\nHello";
    ed = openPage("coloured.htm", head + block + coloured);
    EXPECT_TRUE(withDialog([](StylesDialog& d) {
        EXPECT_EQ(testsupport::controlNamed<QLineEdit>(d, "imageName").text(), "");
        EXPECT_FALSE(testsupport::controlNamed<QCheckBox>(d, "useImage").isChecked());
        testsupport::controlNamed<QPushButton>(d, "okButton").click();
    }));
    EXPECT_EQ(textOf(*ed), head + block + coloured);
    EXPECT_EQ(activeEditor(), ed) << "the page the dialog worked on stays the active one";
    // The dialog is opened again on the same window, so it starts from the text the last OK left.
    // The new attribute must follow the existing ones without changing their order.
    EXPECT_TRUE(withDialog([](StylesDialog& d) {
        typeInto(testsupport::controlNamed<QLineEdit>(d, "imageName"), "back.gif");
        testsupport::controlNamed<QCheckBox>(d, "useImage").setChecked(true);
        testsupport::controlNamed<QPushButton>(d, "okButton").click();
    }));
    EXPECT_EQ(textOf(*ed), head + block +
                               "</HEAD>\n<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#0000FF\" "
                               "BACKGROUND=\"back.gif\">\nHello");
    // Read back, the name shows ticked, and OK without a change writes the same bytes.
    const std::string named = textOf(*ed);
    EXPECT_TRUE(withDialog([](StylesDialog& d) {
        EXPECT_EQ(testsupport::controlNamed<QLineEdit>(d, "imageName").text(), "back.gif");
        EXPECT_TRUE(testsupport::controlNamed<QCheckBox>(d, "useImage").isChecked());
        testsupport::controlNamed<QPushButton>(d, "okButton").click();
    }));
    EXPECT_EQ(textOf(*ed), named);
}

TEST_F(StylesDialogTest, UnsetChoicesStayUnsetThroughOkAfterOk) {
    // A settings file with an unset decoration, weight and alignment, loaded
    // and written: opened again, the dialog shows what was written, and OK
    // without a change writes the same bytes.
    StyleSet look = defaults();
    // Unset values are put next to set ones on purpose: H1 and the hover rule lack a decoration
    // but keep a weight, and H2 lacks a weight but keeps an alignment. Reading a gap must not
    // swallow the property behind it.
    look.rule(StyleElement::H1).decoration = unsetChoice;
    look.rule(StyleElement::AHover).decoration = unsetChoice;
    look.rule(StyleElement::H2).weight = unsetChoice;
    look.rule(StyleElement::H3).decoration = unsetChoice;
    look.rule(StyleElement::H3).alignment = unsetChoice;
    testsupport::writeBytes(folder.path() + "look.bdy", formatBodySettings(look));
    editor::EditorControl* ed = openPage("page.htm", head + rest);
    prompter.files = {folder.path() + "look.bdy"};
    EXPECT_TRUE(withDialog([](StylesDialog& d) {
        testsupport::controlNamed<QPushButton>(d, "loadButton").click();
        testsupport::controlNamed<QPushButton>(d, "okButton").click();
    }));
    const std::string first = textOf(*ed);
    EXPECT_EQ(first, head + stylesDialogBlock(look, "", "") + rest);
    // An unset decoration is written with neither a value nor a semicolon, so the weight runs on
    // directly after it. Reading this back must give no decoration and a bold weight, not a
    // decoration called FONT-WEIGHT.
    EXPECT_NE(first.find("H1  { FONT-SIZE:28PX; COLOR: #000000; BACKGROUND-COLOR: #FFFFCC; TEXT-DECORATION: "
                         "FONT-WEIGHT: BOLD; ALIGN: CENTER; }"),
              std::string::npos);
    // The first round reads what was written from the settings file, the second what a round of
    // reading and writing left. A value that drifted a little each time would fail the comparison
    // with the first text.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(withDialog([&](StylesDialog& d) {
            EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "h1Style").currentIndex(), -1);
            EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "h1Weight").currentText(), "bold");
            EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "h1Alignment").currentText(), "center");
            EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "hoverWeight").currentText(), "bold");
            EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "h2Weight").currentIndex(), -1);
            EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "h2Alignment").currentText(), "center");
            EXPECT_EQ(d.values(), look);
            testsupport::controlNamed<QPushButton>(d, "okButton").click();
        }));
        EXPECT_EQ(textOf(*ed), first);
    }
}

TEST_F(StylesDialogTest, EveryByteComesBackAsItWasFromThePageAndFromAFile) {
    // Bytes of every value (control characters, NUL, bytes that are no UTF-8)
    // are shown one character per byte in the page's set and come back unchanged. Each value
    // carries the bytes its place can hold: a rule line no line feed and no ";"
    // in a size that holds a "P", a quoted name no "<"; those go elsewhere.
    std::string low, high;
    // Together the two loops cover the 256 byte values except the line feed and the semicolon,
    // which the background name below holds.
    for (int b = 0; b < 0x80; ++b)
        if (b != '\n' && b != ';') low.push_back(static_cast<char>(b));
    for (int b = 0x80; b < 0x100; ++b) high.push_back(static_cast<char>(b));
    StyleSet written = defaults();
    written.rule(StyleElement::H1).size = low;
    written.rule(StyleElement::H2).size = high;
    written.rule(StyleElement::Hr).borderWidth = high + "<";
    written.backgroundImage = "a;b\nc\"d\xE9";
    written.useBackgroundImage = true;
    // The name contains a double quote, so the tag has to put it in single quotes. OK must leave
    // that form of the tag as it is.
    const std::string page =
        head + stylesDialogBlock(written, "", "") + "</HEAD>\n<BODY BACKGROUND='a;b\nc\"d\xE9'>\nx";
    editor::EditorControl* ed = openPage("bytes.htm", page);
    EXPECT_TRUE(withDialog([&](StylesDialog& d) {
        // Shown in windows-1252, the set of a page that is not UTF-8 and names none.
        const common::qttext::TextCharset& set = common::qttext::TextCharset::of(common::Charset::Windows1252);
        EXPECT_EQ(testsupport::controlNamed<SizeBox>(d, "h2Size").text(), set.toText(high));
        EXPECT_EQ(testsupport::controlNamed<QLineEdit>(d, "imageName").text(), set.toText("a;b\nc\"d\xE9"));
        // The controls hold text but values() gives bytes, so the comparison covers both
        // conversions. A byte lost or replaced in either direction would differ here, before the
        // page is written.
        EXPECT_EQ(d.values(), written);
        testsupport::controlNamed<QPushButton>(d, "okButton").click();
    }));
    EXPECT_EQ(textOf(*ed), page);

    // A settings file: every byte but the line ends, loaded and saved again.
    std::string file;
    for (int line = 1; line <= bodySettingsLineCount; ++line) {
        if (line <= 13)
            for (int b = 0; b < 0x100; ++b)
                if (b != '\r' && b != '\n' && (b % 13) == line - 1) file.push_back(static_cast<char>(b));
        if (line == 65) file += "caf\xE9 \x01\x7F\x80\xFF.gif";
        if (line >= 14 && line < 65) file += line <= 40 ? "1" : "255";
        if (line == 66) file += "1";
        // The last line gets its line end too, so the byte comparison also covers how the saved
        // file ends.
        file += "\r\n";
    }
    testsupport::writeBytes(folder.path() + "in.bdy", file);
    // The first name answers Load and the second Save. A separate output file ensures that the
    // bytes compared were written by the dialog and are not the input left untouched.
    prompter.files = {folder.path() + "in.bdy", folder.path() + "out.bdy"};
    EXPECT_TRUE(withDialog([](StylesDialog& d) {
        testsupport::controlNamed<QPushButton>(d, "loadButton").click();
        testsupport::controlNamed<QPushButton>(d, "saveButton").click();
        d.reject();
    }));
    EXPECT_EQ(testsupport::readBytes(folder.path() + "out.bdy"), file);
}

TEST_F(StylesDialogTest, ValuesTheBoxesCannotShowComeBackUnlessTheUserEditsThem) {
    // Longer than a box holds, and with NUL and control characters: kept as
    // read and written back whole; a box the user edits takes what it shows.
    StyleSet written = defaults();
    // A QLineEdit holds at most 32767 characters by default, so 40000 cannot be shown whole. This
    // box is not edited in the test, and its value must come back at full length.
    written.rule(StyleElement::H3).size = std::string(40000, '7');
    // The length is given because the literal contains a NUL, at which a plain conversion would
    // stop. The 2 is added separately, since written after \x7F it would be read as part of the
    // hex escape.
    written.rule(StyleElement::H4).size = std::string("1\0\x01\x1B\x7F", 5) + "2";
    written.rule(StyleElement::H5).size = std::string(33000, '5');
    // The 6 counts the NUL, the tab and the four characters of .gif.
    written.backgroundImage = std::string(50000, 'n') + std::string("\0\t.gif", 6);
    written.useBackgroundImage = true;
    const std::string page =
        head + stylesDialogBlock(written, "", "") + "</HEAD>\n" + backgroundTagLine(written.backgroundImage) + "x";
    editor::EditorControl* ed = openPage("long.htm", page);
    EXPECT_TRUE(withDialog([&](StylesDialog& d) {
        // The values must already be whole here although the boxes show less, so they cannot have
        // been read from the visible text alone.
        EXPECT_EQ(d.values(), written);
        testsupport::controlNamed<QPushButton>(d, "okButton").click();
    }));
    EXPECT_EQ(textOf(*ed), page);

    EXPECT_TRUE(withDialog([&](StylesDialog& d) {
        testsupport::controlNamed<QTabWidget>(d, "tabs").setCurrentIndex(1);
        auto& h5 = testsupport::controlNamed<SizeBox>(d, "h5Size");
        // 33000 characters are cut to the 32767 the box can hold. Backspace at the end then leaves
        // 32766, and that shortened text becomes the value because the box has been edited.
        EXPECT_EQ(h5.text().size(), 32767);
        h5.setFocus();
        QTest::keyClick(&h5, Qt::Key_End);
        QTest::keyClick(&h5, Qt::Key_Backspace);
        auto& h4 = testsupport::controlNamed<SizeBox>(d, "h4Size");
        h4.setFocus();
        QTest::keyClick(&h4, Qt::Key_Up);  // the arrows count as an edit
        testsupport::controlNamed<QPushButton>(d, "okButton").click();
    }));
    StyleSet edited = written;
    edited.rule(StyleElement::H5).size = std::string(32766, '5');
    // The arrow counts up from the leading 1, not from the 2 behind the control characters, so 1
    // becomes 2 and the rest of the old text goes.
    edited.rule(StyleElement::H4).size = "2";
    // The background name was not edited, so it is still written at its full length beside the two
    // changed sizes.
    EXPECT_EQ(textOf(*ed), head + stylesDialogBlock(edited, "", "") + "</HEAD>\n" +
                               backgroundTagLine(written.backgroundImage) + "x");
}

TEST_F(StylesDialogTest, EveryOtherWayOutLeavesThePageAlone) {
    // This block differs from the one OK would write, even with no edits, so a way out that ran
    // the OK path by mistake would change the text.
    const std::string page = head + fixedDefaultBlock("") + rest;
    const struct {
        const char* name;
        std::function<void(StylesDialog&, QWidget& main)> leave;
    } ways[] = {
        {"Cancel",
         [](StylesDialog& d, QWidget&) {
             QTest::mouseClick(&testsupport::controlNamed<QPushButton>(d, "cancelButton"), Qt::LeftButton);
         }},
        {"the close box", [](StylesDialog& d, QWidget&) { d.close(); }},
        {"Escape", [](StylesDialog& d, QWidget&) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"closing the main window", [](StylesDialog&, QWidget& main) { main.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        editor::EditorControl* ed = openPage("page.htm", page);
        EXPECT_TRUE(withDialog([&](StylesDialog& d) {
            // A size, the tick and the Default button are used first, so there are pending changes
            // that leaving has to discard.
            typeInto(testsupport::controlNamed<SizeBox>(d, "linkSize"), "77");
            testsupport::controlNamed<QCheckBox>(d, "useImage").setChecked(true);
            testsupport::controlNamed<QPushButton>(d, "defaultButton").click();
            way.leave(d, *loops.mainWindow());
        }));
        EXPECT_EQ(textOf(*ed), page);
        EXPECT_FALSE(modified(*activeDocument()));
        EXPECT_TRUE(loops.mainWindow()->isEnabled());
        EXPECT_TRUE(loops.mainWindow()->isVisible());
        // The document is closed so that the next way opens page.htm afresh and its modified flag
        // starts clear.
        documents().closeDocument(*activeDocument());
        testsupport::settle();
    }
}

TEST_F(StylesDialogTest, DefaultAndHelp) {
    const std::string partial = "<STYLE TYPE=\"TEXT/CSS\">\nA:LINK  { FONT-SIZE:9PX; COLOR: #FF0000; }\n</STYLE>\n";
    // The page's single rule leaves the H5 swatch without a colour, so the black it shows after
    // Default must have come from the button.
    openPage("page.htm", head + partial + rest);
    EXPECT_TRUE(withDialog([this](StylesDialog& d) {
        testsupport::controlNamed<QComboBox>(d, "bodyWeight").setCurrentIndex(1);
        testsupport::controlNamed<QLineEdit>(d, "imageName").setText("keep.gif");
        testsupport::controlNamed<QCheckBox>(d, "useImage").setChecked(true);
        QTest::mouseClick(&testsupport::controlNamed<QPushButton>(d, "defaultButton"), Qt::LeftButton);
        StyleSet expected = defaults();
        // The default set has no weight for the body, and Default leaves the user's choice there
        // alone instead of clearing it. The picture's name and tick also stay.
        expected.rule(StyleElement::Body).weight = italic;
        expected.backgroundImage = "keep.gif";
        EXPECT_EQ(d.values(), expected);
        auto& h5 = testsupport::controlNamed<ColourSwatch>(d, "h5Fore");
        EXPECT_TRUE(h5.hasColour());
        EXPECT_EQ(pictureColour(h5), QColor(0, 0, 0));

        QTest::mouseClick(&testsupport::controlNamed<QPushButton>(d, "helpButton"), Qt::LeftButton);
        EXPECT_EQ(help.topics, std::vector<std::string>{"#stylelink"});
        // Help passes its topic on and returns, so the dialog is still open and has to be ended by
        // the test.
        EXPECT_TRUE(d.isVisible());
        d.reject();
    }));
}

TEST_F(StylesDialogTest, SaveAndLoadBodySettings) {
    saveSolidImage(folder.path() + "img/back.bmp", "BMP", Qt::green);
    openPage("page.htm", head + rest);
    const std::string look = folder.path() + "look.bdy";
    const std::string lookAway = folder.path() + "away.bdy";
    const std::string fresh = folder.path() + "fresh.bdy";
    // A folder with the settings file's name exists but can be neither written nor read as a file,
    // which makes both operations fail without changing permissions.
    std::filesystem::create_directory(folder.path() + "folder.bdy");
    // Eight answers for eight clicks: three saves, of which the second is cancelled, then three
    // loads, and last a save and a load that fail. Adding a click means adding an answer at the
    // same position.
    prompter.files = {
        look, "", lookAway, look, lookAway, fresh, folder.path() + "folder.bdy", folder.path() + "folder.bdy"};
    // One answer for each of the two error messages raised near the end.
    prompter.answer(framework::Answer::Ok);
    prompter.answer(framework::Answer::Ok);

    EXPECT_TRUE(withDialog([&](StylesDialog& d) {
        auto& h1 = testsupport::controlNamed<SizeBox>(d, "h1Size");
        auto& name = testsupport::controlNamed<QLineEdit>(d, "imageName");
        auto& use = testsupport::controlNamed<QCheckBox>(d, "useImage");
        auto& weight = testsupport::controlNamed<QComboBox>(d, "bodyWeight");
        auto& save = testsupport::controlNamed<QPushButton>(d, "saveButton");
        auto& load = testsupport::controlNamed<QPushButton>(d, "loadButton");
        // Clears the decoration so that the saved file contains an unset choice. After loading it
        // must be -1 again and not the first entry of the list.
        testsupport::controlNamed<QComboBox>(d, "h2Style").setCurrentIndex(-1);
        name.setText("img/back.bmp");
        use.setChecked(true);
        // Taken before saving, as the reference for both the bytes of the file and the state after
        // loading it back.
        const StyleSet saved = d.values();
        save.click();
        EXPECT_EQ(testsupport::readBytes(look), formatBodySettings(saved));
        save.click();  // no name chosen: nothing written

        name.setText("nowhere/none.bmp");
        save.click();  // lookAway: a name the preview cannot find

        // The controls are moved away from the saved state first, or a Load that did nothing would
        // pass.
        typeInto(h1, "99");
        weight.setCurrentIndex(3);
        name.clear();
        use.setChecked(false);
        load.click();  // look
        StyleSet expected = saved;
        // The body's weight is not part of a settings file, so the choice made just before loading
        // remains while the other values return.
        expected.rule(StyleElement::Body).weight = bolder;
        EXPECT_EQ(d.values(), expected);
        EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "h2Style").currentIndex(), -1);
        EXPECT_EQ(previewOf(d).size(), QSize(170, 170));
        // The file holds the relative name img/back.bmp, so the green preview shows that it was
        // found from the page's folder.
        EXPECT_EQ(previewOf(d).toImage().pixelColor(85, 85), QColor(Qt::green));

        load.click();  // lookAway: the placeholder
        EXPECT_EQ(name.text(), "nowhere/none.bmp");
        EXPECT_TRUE(use.isChecked());
        EXPECT_EQ(previewOf(d).size(), QSize(170, 170));
        EXPECT_NE(previewOf(d).toImage().pixelColor(85, 85), QColor(Qt::green));

        // The chosen file is created by the attempt. With no lines to read, sizes and the name
        // become empty, colours become 0 and the decoration goes to entry 0, unlike the unset -1
        // of the first file. The body's weight again stays.
        load.click();  // a name that does not exist: read as an empty file
        EXPECT_TRUE(testsupport::fileExists(fresh));
        EXPECT_EQ(h1.text(), "");
        EXPECT_EQ(testsupport::controlNamed<QComboBox>(d, "h2Style").currentIndex(), 0);
        EXPECT_EQ(testsupport::controlNamed<ColourSwatch>(d, "h2Fore").colour(), 0);
        EXPECT_TRUE(name.text().isEmpty());
        EXPECT_FALSE(use.isChecked());
        EXPECT_TRUE(previewOf(d).isNull());
        EXPECT_EQ(weight.currentIndex(), 3);

        // Both failures must leave the dialog open with these values, so the user can try another
        // name without losing work.
        const StyleSet before = d.values();
        save.click();  // a folder: cannot be saved
        load.click();  // a folder: cannot be opened
        EXPECT_EQ(d.values(), before);
        EXPECT_TRUE(d.isVisible());
        d.reject();
    }));
    // The order of the kinds shows where messages came: one directly after each failed chooser,
    // and none after the cancelled save or the file that did not exist.
    std::vector<std::string> kinds;
    for (const testsupport::PromptCall& c : prompter.calls) kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"save", "save", "save", "open", "open", "open", "save", "message",
                                               "open", "message"}));
    const testsupport::PromptCall& saveCall = prompter.calls[0];
    EXPECT_EQ(saveCall.title, "Save Body Settings");
    EXPECT_EQ(saveCall.text, folder.path() + "*.bdy");
    EXPECT_EQ(saveCall.filters, "Text (*.txt)|*.txt|HTML (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*");
    // Filters count from 0, so 2 is the third entry, All Files. The starting pattern still narrows
    // the list to the .bdy files.
    EXPECT_EQ(saveCall.filterIndex, 2);
    EXPECT_EQ(prompter.calls[3].title, "Load Body Settings");
    EXPECT_EQ(prompter.calls[3].text, folder.path() + "*.bdy");
    // Entry 7 is the message for the failed save and entry 9 the one for the failed load; each
    // names the path, and both went through the same queue of calls as the choosers.
    EXPECT_EQ(prompter.calls[7].title, "Orvel v3 Error");
    EXPECT_EQ(prompter.calls[7].text, "Unable to save file\n" + folder.path() + "folder.bdy");
    EXPECT_EQ(prompter.calls[7].icon, framework::MessageIcon::Error);
    EXPECT_EQ(prompter.calls[9].text, "Unable to Open file\n" + folder.path() + "folder.bdy");
    // The failed save must not have replaced the folder with a file.
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "folder.bdy"));
}

TEST_F(StylesDialogTest, APageWithoutAHeadIsReportedAndTheDialogCloses) {
    const std::string page = "<P>No head here</P>";
    editor::EditorControl* ed = openPage("bare.htm", page);
    // The answer is queued first because the message appears while OK is still being handled.
    prompter.answer(framework::Answer::Ok);
    // The dialog opens on such a page as usual; the missing head matters only when OK looks for a
    // place for the block. The dialog must then end by itself, since the test does nothing further
    // to close it.
    EXPECT_TRUE(withDialog([](StylesDialog& d) { testsupport::controlNamed<QPushButton>(d, "okButton").click(); }));
    EXPECT_EQ(textOf(*ed), page);
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.calls[0].title, "Orvel v3 Error");
    EXPECT_EQ(prompter.calls[0].text, "Unable to locate HTML Header\nTry making a Blank HTML Page (see help)");
    EXPECT_TRUE(loops.mainWindow()->isEnabled());
}

}  // namespace styles
