// SPDX-License-Identifier: GPL-3.0-or-later
// Image, Bullet List, Music or Movie and Insert Table on real documents, their dialogs driven through their widgets.
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "DialogDriver.h"
#include "PictureFixtures.h"
#include "authoring/AuthoringDialog.h"
#include "authoring/BulletDialog.h"
#include "authoring/ImageDialog.h"
#include "authoring/TableDialog.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "support/AuthoringFixture.h"

namespace authoring {

using namespace dialogdriver;
using authoring::BulletDialog;
using authoring::ImageDialog;
using authoring::TableDialog;
namespace pf = picturefixtures;

namespace {

// Runs the insertion commands on open pages, works their dialogs by control number and compares
// the resulting text byte for byte. File boxes and message boxes take their replies from prompter,
// which must be filled before the step that opens the box; an empty path means that no file was
// chosen. withDialog dispatches a command and hands the open dialog to a callback, which must end
// it before the dispatch can return and the text be checked. Commands that open no dialog of their
// own run on the fixture without windows.
constexpr const char* pictureBoxes =
    "Giff (*.gif)|*.gif|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|All Images (*.gif,*.bmp,*.ico)|*.gif;*.bmp;*.ico|"
    "All Files (*.*)|*.*";

// The null check keeps two empty pictures from counting as equal. Both sides are converted to one
// format because QImage treats images of different formats as different, even when their pixels
// look the same.
bool samePicture(const QPixmap& a, const QPixmap& b) {
    return !a.isNull() &&
           a.toImage().convertToFormat(QImage::Format_ARGB32) == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The pixmap's size is independent of the label's geometry, so tests can compare the picture and
// the box around it separately.
QPixmap shown(const QWidget* dialog, int box) { return control<QLabel>(dialog, box)->pixmap(); }

// Types into a number box as a user would, whatever the arrows allow.
void typeNumber(const QWidget* dialog, int box, const char* text) {
    // A spin box keeps its text in a child line edit. Setting it there skips the range that
    // setValue would apply and the validator, so 12, -3 or abc arrive as typed.
    if (auto* edit = control<QAbstractSpinBox>(dialog, box)->findChild<QLineEdit*>()) edit->setText(text);
}

}  // namespace

// The commands that need no dialog, on documents without windows.
class InsertCommandsOnDocuments : public testsupport::AuthoringOnDocuments {
protected:
    editor::EditorControl* page(const std::string& bytes, const std::string& name = "a.htm") {
        std::filesystem::create_directories(std::filesystem::path(programFile(name)).parent_path());
        return openFile(name, bytes);
    }
};

class InsertCommandsTest : public testsupport::AuthoringTest {
protected:
    editor::EditorControl* page(const std::string& bytes, const std::string& name = "a.htm") {
        // A name may carry folders, as in site/a.htm, and they must exist before the page is
        // opened; folders already there are no error.
        std::filesystem::create_directories(std::filesystem::path(programFile(name)).parent_path());
        return openFile(name, bytes);
    }
    // T has to be named at the call, since it cannot be deduced from a lambda. The callback must
    // close the dialog by a button or by close(), because dispatch returns only after that; the
    // checks on the main window inside and after the run show that it is blocked for exactly that
    // time.
    template <typename T>
    void withDialog(int command, const std::function<void(T*)>& act) {
        drive<T>([this, command] { dispatch(command); },
                 [&](T* d) {
                     EXPECT_FALSE(loops.mainWindow()->isEnabled())
                         << "the main window is disabled while the dialog runs";
                     act(d);
                 });
        EXPECT_TRUE(loops.mainWindow()->isEnabled()) << "the main window is enabled again";
    }
};

// ---- Image ---------------------------------------------------------------

TEST_F(InsertCommandsTest, ImageDialogLayoutAndItsFirstFileBox) {
    editor::EditorControl* ed = page("<P>");
    // The file box comes before the dialog, so an empty choice ends the command with a single
    // prompt and no dialog.
    prompter.files.push_back("");
    dispatch(framework::cmd::Image);
    ASSERT_EQ(prompter.calls.size(), 1u) << "no file, no dialog";
    EXPECT_EQ(prompter.last().title, "Image to Show");
    EXPECT_EQ(prompter.last().text, programFile("*.bmp"));
    EXPECT_EQ(prompter.last().filters, pictureBoxes);
    EXPECT_EQ(prompter.last().filterIndex, 3);

    testsupport::writeBytes(programFile("b.gif"), pf::gif(20, 10));
    prompter.files.push_back(programFile("b.gif"));
    withDialog<ImageDialog>(framework::cmd::Image, [&](ImageDialog* d) {
        // The order of the rows is checked as the Tab order, so a new control belongs where it is
        // made, not where it appears. Control 55 comes before 56 although it lies lower in the
        // dialog. Labels take no focus and are left out of that check.
        expectLayout(d, loops.mainWindow(), "Insert Image", {293, 126}, {327, 188},
                     {
                         {49, "QLabel", {10, 0, 160, 160}, "", nullptr},
                         {50, "QLabel", {180, 10, 40, 20}, "Width", nullptr},
                         {51, "QLabel", {180, 40, 40, 20}, "Height", nullptr},
                         {52, "QLabel", {10, 160, 30, 20}, "Text", nullptr},
                         {53, "QLineEdit", {220, 10, 40, 20}, nullptr, "Image Width"},
                         {54, "QLineEdit", {220, 40, 40, 20}, nullptr, "Image Height"},
                         {55, "QLineEdit", {40, 160, 130, 20}, nullptr, "Text to display with image"},
                         {20, "QLabel", {180, 70, 40, 20}, "HSpace", nullptr},
                         {56, "QLineEdit", {220, 70, 40, 20}, nullptr, "Horizontal Space"},
                         {32, "QLabel", {180, 100, 40, 20}, "VSpace", nullptr},
                         {57, "QLineEdit", {220, 100, 40, 20}, nullptr, "Vertical Space"},
                         {58, "QComboBox", {180, 160, 140, 20}, nullptr, "Image Alignment"},
                         {59, "QComboBox", {240, 130, 80, 20}, nullptr, "Border Width"},
                         {60, "QPushButton", {180, 130, 50, 20}, "Image", "Select an image to insert"},
                         {61, "QPushButton", {270, 10, 50, 30}, "OK", "Insert Image"},
                         {62, "QPushButton", {270, 50, 50, 30}, "Cancel", "Close Dialog"},
                         {63, "QPushButton", {270, 90, 50, 30}, "Help", "Help on Image Tag"},
                     });
        // The picture keeps its 20 by 10 pixels inside a label of 160 by 160.
        EXPECT_EQ(shown(d, 49).size(), QSize(20, 10)) << "the picture is not scaled";
        EXPECT_TRUE(fieldText(d, 53).isEmpty()) << "the first choice leaves the size empty";
        EXPECT_TRUE(fieldText(d, 54).isEmpty());
        EXPECT_EQ(current(d, 58), "Align = \"LEFT\"");
        // Uses at(), so a list with fewer than seven entries raises an exception instead of
        // reading past its end.
        EXPECT_EQ(items(d, 58).at(6), "Align = \"ABS MIDDLE\"");
        EXPECT_EQ(current(d, 59), "0 Border");
        // Help must leave the dialog open; the Cancel after it ends the run without touching the
        // page.
        click(d, 63);
        EXPECT_TRUE(d->isVisible());
        click(d, 62);
    });
    EXPECT_EQ(help.topics, (std::vector<std::string>{"#Image"}));
    EXPECT_EQ(textOf(*ed), "<P>");
}

TEST_F(InsertCommandsTest, ImageTagFromTheDialog) {
    writeFileIn(programFile("site/img/b.gif"), pf::gif(4, 4));
    editor::EditorControl* ed = page("[x]", "site/a.htm");
    // Selects the whole text, and the tag replaces it: neither bracket is left in the result.
    select(*ed, 0, 3);
    prompter.files.push_back(programFile("site/img/b.gif"));
    withDialog<ImageDialog>(framework::cmd::Image, [&](ImageDialog* d) {
        // The fields are filled in a different order from the one in the tag, which has a fixed
        // sequence of attributes. VSpace stays empty and gives no attribute at all.
        type(d, 55, "Logo");
        control<QComboBox>(d, 59)->setCurrentIndex(2);
        type(d, 56, "5");
        type(d, 53, "32");
        type(d, 54, "16");
        click(d, 61);
    });
    // The path is relative to the page's folder: site/img/b.gif seen from site/a.htm becomes
    // img/b.gif.
    EXPECT_EQ(textOf(*ed),
              "<IMG SRC=\"img/b.gif\"  ALT = \"Logo\" BORDER = 2 HSPACE = 5 WIDTH = 32 HEIGHT = 16 Align = \"LEFT\">");
}

TEST_F(InsertCommandsTest, ImageTagKeepsEveryByteOfThePicturesName) {
    // Every byte a file name holds (all but "/" and NUL) reaches the tag as it
    // is; typed text goes in the page's character set: UTF-8 for a page that
    // is valid UTF-8, one byte a character for a page that is not.
    std::string name;
    // The counter is an int because an eight-bit type could never reach 256 and the loop would not
    // end. The name gets 254 bytes: 1 to 255 without the slash.
    for (int b = 1; b < 256; ++b)
        if (b != '/') name.push_back(static_cast<char>(b));
    // In the Latin-1 row the byte E9 is followed by a t, which is not valid UTF-8, so the typed
    // text is written with one byte for its last letter instead of two.
    const struct {
        const char* what;
        std::string page;
        std::string alt;
    } rows[] = {
        {"an empty page", "", "caf\xC3\xA9"},
        {"a UTF-8 page", "\xC3\xA9t\xC3\xA9 ", "caf\xC3\xA9"},
        {"a Latin-1 page", "\xE9t\xE9 ", "caf\xE9"},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets its own file name, as the pages of earlier rows are still open. All of
        // them lie in site, so the same relative path fits every row.
        editor::EditorControl* ed = page(row.page, "site/a" + std::to_string(n++) + ".htm");
        prompter.files.push_back(programFile("site/img/" + name));
        withDialog<ImageDialog>(framework::cmd::Image, [&](ImageDialog* d) {
            type(d, 55, QString::fromUtf8("caf\xC3\xA9"));
            click(d, 61);
        });
        // No picture was written under that name, so the tag has no size. It stands in front of
        // the page's own text, where the caret is after opening.
        EXPECT_EQ(textOf(*ed),
                  "<IMG SRC=\"img/" + name + "\"  ALT = \"" + row.alt + "\" BORDER = 0 Align = \"LEFT\">" + row.page);
    }
}

TEST_F(InsertCommandsTest, ImageButtonFillsTheSizeOnlyFromAPictureThatLoads) {
    testsupport::writeBytes(programFile("big.png"), pf::written(300, 200, "PNG"));
    testsupport::writeBytes(programFile("small.gif"), pf::gif(6, 3));
    testsupport::writeBytes(programFile("empty.gif"), "");
    editor::EditorControl* ed = page("");
    // This file is never written; the dialog still opens and shows the placeholder.
    prompter.files.push_back(programFile("missing.gif"));
    withDialog<ImageDialog>(framework::cmd::Image, [&](ImageDialog* d) {
        EXPECT_TRUE(samePicture(shown(d, 49), authoring::placeholderPicture())) << "a missing picture";
        // Queued inside the callback, right before the click that opens the next file box, so that
        // each click takes its own file.
        prompter.files.push_back(programFile("big.png"));
        click(d, 60);
        EXPECT_EQ(fieldText(d, 53), "300");
        EXPECT_EQ(fieldText(d, 54), "200");
        EXPECT_EQ(shown(d, 49).size(), QSize(300, 200));
        EXPECT_EQ(control<QLabel>(d, 49)->geometry(), QRect(10, 0, 160, 160)) << "the box keeps its size";
        // A file of no bytes exists but cannot be decoded. The picture changes to the placeholder
        // while the 300 and 200 of the last good picture stay in the fields.
        prompter.files.push_back(programFile("empty.gif"));
        click(d, 60);
        EXPECT_EQ(fieldText(d, 53), "300") << "a picture that does not load leaves the numbers";
        EXPECT_TRUE(samePicture(shown(d, 49), authoring::placeholderPicture()));
        prompter.files.push_back("");
        click(d, 60);  // no file: nothing changes
        prompter.files.push_back(programFile("small.gif"));
        click(d, 60);
        // The fields still held 300 and 200, so the 6 proves that a picture that loads overwrites
        // old numbers.
        EXPECT_EQ(fieldText(d, 53), "6");
        click(d, 61);
    });
    // The empty text field leaves out ALT, and the name and size both come from the last picture
    // chosen.
    EXPECT_EQ(textOf(*ed), "<IMG SRC=\"small.gif\" BORDER = 0 WIDTH = 6 HEIGHT = 3 Align = \"LEFT\">");
}

// ---- Bullet List -----------------------------------------------------------

TEST_F(InsertCommandsTest, BulletDialogLayoutAndItsFirstState) {
    page("");
    withDialog<BulletDialog>(framework::cmd::BulletList, [&](BulletDialog* d) {
        // Load, Frame Bullet Icon and the text field start disabled, so expectLayout checks their
        // place, caption and tooltip but leaves them out of the Tab order and name checks.
        expectLayout(d, loops.mainWindow(), "Bullet List Options", {314, 151}, {200, 170},
                     {
                         {64, "QLabel", {10, 10, 30, 30}, "", nullptr},
                         {65, "QCheckBox", {10, 50, 110, 30}, "Use Custom Bullet", "Use a custom image as a bullet"},
                         {66, "QPushButton", {50, 10, 70, 30}, "Load", "Load a custom bullet icon"},
                         {67, "QCheckBox", {10, 90, 110, 30}, "Frame Bullet Icon", "Frame a custom bullet"},
                         {68, "QPushButton", {130, 10, 60, 30}, "List", "Insert a list of bullets"},
                         {69, "QPushButton", {130, 50, 60, 30}, "Item", "Insert 1 buttlet item"},
                         {70, "QPushButton", {130, 90, 60, 30}, "Cancel", "Close without making bullets"},
                         {71, "QPushButton", {130, 130, 60, 30}, "Help", "Help about Bullets"},
                         {17, "QLabel", {10, 140, 30, 20}, "Text", nullptr},
                         {55, "QLineEdit", {40, 140, 80, 20}, nullptr, "Alt text to show with custom bullets"},
                     });
        // Item is the default button, so Enter inserts a single bullet.
        EXPECT_TRUE(control<QPushButton>(d, 69)->isDefault());
        EXPECT_TRUE(samePicture(shown(d, 64), authoring::toolbarPicture(framework::cmd::BulletList)));
        EXPECT_FALSE(control<QCheckBox>(d, 65)->isChecked());
        EXPECT_FALSE(control<QCheckBox>(d, 67)->isChecked());
        // These three follow the check box for custom bullets and are tested in both directions.
        for (int n : {66, 67, 55}) EXPECT_FALSE(control<QWidget>(d, n)->isEnabled()) << n;
        control<QCheckBox>(d, 65)->setChecked(true);
        for (int n : {66, 67, 55}) EXPECT_TRUE(control<QWidget>(d, n)->isEnabled()) << n;
        control<QCheckBox>(d, 65)->setChecked(false);
        EXPECT_FALSE(control<QWidget>(d, 66)->isEnabled());
        click(d, 71);
        EXPECT_TRUE(d->isVisible());
        click(d, 70);
    });
    EXPECT_EQ(help.topics, (std::vector<std::string>{"#bullet"}));
}

// List writes six items whatever the selection holds: two selected lines fill the first two and
// leave four empty, and no selection leaves all six empty. Item wraps the selection in a single
// one.
TEST_F(InsertCommandsTest, PlainBulletsFromTheSelection) {
    const struct {
        int button;
        const char* selection;
        const char* inserted;
    } rows[] = {
        {68, "Apples\nPears\n",
         "<UL>\n<LI>Apples</LI>\n<LI>Pears</LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n</UL>\n"},
        {68, "", "<UL>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n<LI></LI>\n</UL>\n"},
        {69, "Pears", "<LI>Pears</LI>\n"},
    };
    for (const auto& r : rows) {
        editor::EditorControl* ed = page(std::string("[") + r.selection + "]", "plain.htm");
        // The selection lies between the brackets: the 13 characters of the first row give 1 to
        // 14. Both brackets must survive, which shows that nothing outside the selection is
        // replaced.
        select(*ed, 1, 1 + static_cast<long>(std::strlen(r.selection)));
        withDialog<BulletDialog>(framework::cmd::BulletList, [&](BulletDialog* d) { click(d, r.button); });
        EXPECT_EQ(textOf(*ed), std::string("[") + r.inserted + "]") << r.selection;
        // The page has been changed, so closing it asks about saving; No drops the text and lets
        // the next row open the same name again.
        prompter.answer(framework::Answer::No);
        dispatch(framework::cmd::Close);
    }
}

TEST_F(InsertCommandsTest, PictureBulletsAndTheSettingsTheyKeep) {
    writeFileIn(programFile("pics/dot.gif"), pf::gif(12, 12));
    editor::EditorControl* ed = page("[stays]");
    // BORDER = 1 comes from the frame check box and ALT from the text field. The size in the tag
    // is 24, although the loaded picture measures 12.
    const std::string line =
        "<IMG SRC=\"pics/dot.gif\" ALT = \"*\" BORDER = 1 WIDTH = 24 HEIGHT = 24 ALIGN=\"TOP\"> - <BR><BR>";
    withDialog<BulletDialog>(framework::cmd::BulletList, [&](BulletDialog* d) {
        // Must come first: Load is disabled until then, and click() on a disabled button does
        // nothing.
        control<QCheckBox>(d, 65)->setChecked(true);
        prompter.files.push_back(programFile("pics/dot.gif"));
        click(d, 66);
        EXPECT_EQ(prompter.last().title, "Select Bullet Icon");
        EXPECT_EQ(prompter.last().text, programFile("*.bmp"));
        EXPECT_EQ(prompter.last().filterIndex, 3);
        EXPECT_EQ(shown(d, 64).size(), QSize(12, 12));
        EXPECT_EQ(control<QLabel>(d, 64)->geometry(), QRect(10, 10, 30, 30));
        control<QCheckBox>(d, 67)->setChecked(true);
        type(d, 55, "*");
        click(d, 68);
    });
    std::string six;
    // List ends each of its six lines with a line end; Item, further down, inserts the same line
    // without one.
    for (int k = 0; k < 6; ++k) six += line + "\n";
    EXPECT_EQ(textOf(*ed), six + "[stays]");

    // The settings and the picture stay for the next opening; Item goes in front of the selection.
    select(*ed, static_cast<long>(six.size()) + 1, static_cast<long>(six.size()) + 6);
    withDialog<BulletDialog>(framework::cmd::BulletList, [&](BulletDialog* d) {
        EXPECT_TRUE(control<QCheckBox>(d, 65)->isChecked());
        EXPECT_TRUE(control<QCheckBox>(d, 67)->isChecked());
        EXPECT_EQ(fieldText(d, 55), "*");
        EXPECT_EQ(shown(d, 64).size(), QSize(12, 12));
        click(d, 69);
    });
    // A picture bullet leaves the selected text in place, unlike a plain one, which wraps it in
    // LI.
    EXPECT_EQ(textOf(*ed), six + "[" + line + "stays]");

    // Cancel keeps the values of the last List or Item.
    withDialog<BulletDialog>(framework::cmd::BulletList, [&](BulletDialog* d) {
        control<QCheckBox>(d, 67)->setChecked(false);
        type(d, 55, "changed");
        click(d, 70);
    });
    withDialog<BulletDialog>(framework::cmd::BulletList, [&](BulletDialog* d) {
        EXPECT_TRUE(control<QCheckBox>(d, 67)->isChecked());
        EXPECT_EQ(fieldText(d, 55), "*");
        // A picture that does not load: the placeholder, and its name is kept.
        prompter.files.push_back(programFile("gone.gif"));
        click(d, 66);
        EXPECT_TRUE(samePicture(shown(d, 64), authoring::placeholderPicture()));
        // The page can be changed while the dialog is open, and the item goes to the caret as it
        // is at the click. Position 0 puts it at the very start, where the check below looks.
        select(*ed, 0, 0);
        click(d, 69);
    });
    // The first 24 characters reach just past ALT, enough to show that the name of a picture that
    // did not load is still used.
    EXPECT_EQ(textOf(*ed).substr(0, 24), "<IMG SRC=\"gone.gif\" ALT ");
}

TEST_F(InsertCommandsTest, WithoutACustomPictureTheSettingsResetAndBulletsArePlain) {
    editor::EditorControl* ed = page("");
    withDialog<BulletDialog>(framework::cmd::BulletList, [&](BulletDialog* d) {
        // Load is never pressed here. The choice of a custom bullet then has nothing to show, so
        // Item falls back to a plain one and the settings are cleared for the next opening.
        control<QCheckBox>(d, 65)->setChecked(true);
        control<QCheckBox>(d, 67)->setChecked(true);
        type(d, 55, "alt");
        click(d, 69);
    });
    EXPECT_EQ(textOf(*ed), "<LI></LI>\n") << "Use Custom Bullet without a picture gives a plain item";
    withDialog<BulletDialog>(framework::cmd::BulletList, [&](BulletDialog* d) {
        EXPECT_FALSE(control<QCheckBox>(d, 65)->isChecked());
        EXPECT_FALSE(control<QCheckBox>(d, 67)->isChecked());
        EXPECT_TRUE(fieldText(d, 55).isEmpty());
        // Closing the window ends the run as a button would, which drive needs in order to return.
        d->close();
    });
}

// ---- Music or Movie ----------------------------------------------------------

TEST_F(InsertCommandsOnDocuments, MediaTagAfterTheBodyLine) {
    const std::string head = "<HTML>\n<HEAD>\n<TITLE>T</TITLE>\n</HEAD>\n<BODY>\n";
    // The length is given because the literal contains a NUL, at which the string would otherwise
    // end after four characters. The 31 counts the NUL and the line end.
    const std::string rest = std::string("text\0after a NUL\n</BODY></HTML>", 31);
    const std::string tag = "<EMBED SRC=\"music/Song.MID\" AUTOSTART=TRUE LOOP=TRUE VOLUME=60 HIDDEN=TRUE>";
    // Both options are on to show that this tag passes through neither: EMBED stays in upper case
    // and Song.MID keeps its name.
    setOption(framework::cmd::LowerCaseTags, true);
    setOption(framework::cmd::LowerCaseFiles, true);
    editor::EditorControl* ed = page(head + rest);
    // The caret stands two characters into the body, away from the place of insertion, to show
    // that the tag goes behind the BODY line and not to the caret.
    select(*ed, static_cast<long>(head.size()) + 2, static_cast<long>(head.size()) + 2);
    prompter.files.push_back(programFile("music/Song.MID"));
    dispatch(framework::cmd::MusicOrMovie);
    const testsupport::PromptCall& box = prompter.last();
    EXPECT_EQ(box.title, "Select Media File");
    EXPECT_EQ(box.text, programFile("*.mid"));
    EXPECT_EQ(box.filters, "Midi music (*.mid)|*.mid|Wav sounds (*.wav)|*.wav|MP3 Music (*.mp3)|*.mp3|All Music "
                           "(*.mid;*.wav;*.mp3)|*.mid;*.wav;*.mp3|All Files (*.*)|*.*");
    EXPECT_EQ(box.filterIndex, 3);
    EXPECT_EQ(textOf(*ed), head + tag + rest) << "no case filter, every byte after the NUL kept";
    // The caret stays on the same character: it moves on by the length of the tag inserted before
    // it.
    EXPECT_EQ(caret(*ed), static_cast<long>(head.size() + 2 + tag.size()));
    ASSERT_TRUE(undo(*ed));
    EXPECT_EQ(textOf(*ed), head + rest) << "one undo step";
}

TEST_F(InsertCommandsOnDocuments, MediaWithoutBodyOrHeadIsRefused) {
    editor::EditorControl* ed = page("<P>no frame</P>");
    prompter.answer(framework::Answer::Ok);
    dispatch(framework::cmd::MusicOrMovie);
    // The one prompt is the error, so the page is examined before a file is asked for.
    ASSERT_EQ(prompter.calls.size(), 1u) << "no file box";
    EXPECT_EQ(prompter.last().title, "Orvel v3 Tag Error");
    EXPECT_EQ(prompter.last().text, "Unable to locate </HEAD> tag");
    EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Error);
    EXPECT_EQ(textOf(*ed), "<P>no frame</P>");

    // A page with </HEAD> and no BODY is accepted, so the file box opens this time.
    editor::EditorControl* framed = page("</HEAD>", "b.htm");
    prompter.files.push_back("");
    dispatch(framework::cmd::MusicOrMovie);
    EXPECT_EQ(textOf(*framed), "</HEAD>") << "no file chosen";
    prompter.files.push_back(programFile("a.wav"));
    dispatch(framework::cmd::MusicOrMovie);
    EXPECT_EQ(textOf(*framed), "<EMBED SRC=\"a.wav\" AUTOSTART=TRUE LOOP=TRUE VOLUME=60 HIDDEN=TRUE></HEAD>")
        << "no line end after the tag: the very start";
}

// ---- Insert Table --------------------------------------------------------------

TEST_F(InsertCommandsTest, TableDialogLayoutAndNumberBoxes) {
    editor::EditorControl* ed = page("");
    withDialog<TableDialog>(framework::cmd::InsertTable, [&](TableDialog* d) {
        // Number boxes are matched by their full class name with its namespace, as the meta object
        // reports it. Control numbers are unique only within a dialog: 17, 20, 32 and 71 also
        // occur in others.
        expectLayout(d, loops.mainWindow(), "Table Settings", {315, 202}, {288, 158},
                     {
                         {17, "QLabel", {10, 10, 40, 20}, "Rows", nullptr},
                         {98, "authoring::NumberBox", {50, 10, 60, 20}, nullptr, "Number of rows tall"},
                         {18, "QLabel", {10, 40, 40, 20}, "Columns", nullptr},
                         {99, "authoring::NumberBox", {50, 40, 60, 20}, nullptr, "number of columns wide"},
                         {19, "QLabel", {10, 70, 40, 20}, "Padding", nullptr},
                         {100, "authoring::NumberBox", {50, 70, 60, 20}, nullptr, "size of each cell"},
                         {20, "QLabel", {10, 100, 40, 20}, "Spacing", nullptr},
                         {101, "authoring::NumberBox", {50, 100, 60, 20}, nullptr, "size of border between cells"},
                         {32, "QLabel", {10, 130, 40, 20}, "Framing", nullptr},
                         {102, "authoring::NumberBox", {50, 130, 60, 20}, nullptr, "size of frame around table"},
                         {103, "QCheckBox", {120, 10, 100, 20}, "Include Heading", "create a table heading"},
                         {104, "QCheckBox", {120, 40, 90, 20}, "Bold Heading", "bold table heading"},
                         {105, "QCheckBox", {120, 70, 70, 20}, "Underline", "underline the table heading"},
                         {106, "QPushButton", {220, 10, 60, 30}, "Create ", "Create the table"},
                         {107, "QPushButton", {220, 50, 60, 30}, "Cancel", "cancel creation and exit"},
                         {71, "QPushButton", {220, 90, 60, 30}, "Help", "help about tables"},
                     });
        // Cancel is the default here, so Enter does not create a table.
        EXPECT_TRUE(control<QPushButton>(d, 107)->isDefault());
        auto* rows = control<QAbstractSpinBox>(d, 98);
        EXPECT_TRUE(rows->text().isEmpty()) << "the boxes start empty";
        // An empty box counts as 0 for the arrows, so the first step gives 1.
        rows->stepUp();
        EXPECT_EQ(rows->text(), "1");
        // Twelve more steps from 1 would lead to 13, and twelve down from 10 to -2, so both limits
        // are passed by a margin.
        for (int k = 0; k < 12; ++k) rows->stepUp();
        EXPECT_EQ(rows->text(), "10") << "the arrows stop at 10";
        for (int k = 0; k < 12; ++k) rows->stepDown();
        EXPECT_EQ(rows->text(), "0") << "and at 0";
        click(d, 71);
        EXPECT_TRUE(d->isVisible());
        click(d, 107);
    });
    EXPECT_EQ(help.topics, (std::vector<std::string>{"#Table"}));
    EXPECT_EQ(textOf(*ed), "");
}

TEST_F(InsertCommandsTest, TableTextFromTheBoxesAsTyped) {
    // Each cell holds its row number followed by its column number, so row 2, column 1 reads 21,
    // and row 1, column 12 reads 112. A heading is an extra row above the ones asked for.
    const struct {
        const char* what;
        // The last three reach the tag as typed text in reverse order: 3, 2, 1 gives BORDER=1,
        // CELLSPACING=2 and CELLPADDING=3. Empty boxes leave a bare equals sign, and abc is copied
        // as it is.
        const char* boxes[5];  // rows, columns, padding, spacing, framing
        // With -3 rows and abc columns there are no cells, yet the heading still writes its empty
        // TR.
        bool heading;
        // Has no effect without a heading, as the second row shows.
        bool bold;
        std::string table;
    } rows[] = {
        {"the example",
         {"2", "2", "3", "2", "1"},
         true,
         true,
         "<TABLE BORDER=1 CELLSPACING=2 CELLPADDING=3 >\n<TR><TD><B> H1 </B></TD><TD><B> H2 </B></TD></TR>\n"
         "<TR><TD>11</TD><TD>12</TD></TR>\n<TR><TD>21</TD><TD>22</TD></TR>\n</TABLE>\n"},
        {"typed 12 counts 12",
         {"1", "12", "", "", ""},
         false,
         true,
         "<TABLE BORDER= CELLSPACING= CELLPADDING= >\n<TR><TD>11</TD><TD>12</TD><TD>13</TD><TD>14</TD><TD>15</TD>"
         "<TD>16</TD><TD>17</TD><TD>18</TD><TD>19</TD><TD>110</TD><TD>111</TD><TD>112</TD></TR>\n</TABLE>\n"},
        {"-3 and abc",
         {"-3", "abc", "-3", "abc", "12"},
         true,
         false,
         "<TABLE BORDER=12 CELLSPACING=abc CELLPADDING=-3 >\n<TR></TR>\n</TABLE>\n"},
    };
    for (const auto& r : rows) {
        editor::EditorControl* ed = page("[]", "table.htm");
        select(*ed, 1, 1);
        withDialog<TableDialog>(framework::cmd::InsertTable, [&](TableDialog* d) {
            // The boxes are numbered 98 to 102 in the order of the array, so the index can be
            // added to the first number.
            for (int k = 0; k < 5; ++k) typeNumber(d, 98 + k, r.boxes[k]);
            control<QCheckBox>(d, 103)->setChecked(r.heading);
            control<QCheckBox>(d, 104)->setChecked(r.bold);
            click(d, 106);
        });
        EXPECT_EQ(textOf(*ed), "[" + r.table + "]") << r.what;
        prompter.answer(framework::Answer::No);
        dispatch(framework::cmd::Close);
    }
}

TEST_F(InsertCommandsTest, ATableTooLargeToBuildIsRefusedAndTheDialogStays) {
    editor::EditorControl* ed = page("");
    withDialog<TableDialog>(framework::cmd::InsertTable, [&](TableDialog* d) {
        // The first number is too large for a signed 64-bit integer, 1000 by 1000 is far above the
        // limit, and 2 by 50001 gives 100002 cells, just two over it.
        for (const auto& [rows, columns] : {std::pair{"12345678901234567890", "2"}, {"1000", "1000"}, {"2", "50001"}}) {
            typeNumber(d, 98, rows);
            typeNumber(d, 99, columns);
            // The reply must be waiting before the click, which returns only once the message has
            // been answered.
            prompter.answer(framework::Answer::Ok);
            click(d, 106);
            EXPECT_EQ(prompter.last().title, "Table Settings") << rows << " x " << columns;
            EXPECT_EQ(prompter.last().text,
                      "A table takes up to 100000 cells: Rows times Columns, the heading row included.");
            EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Information);
            EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::Ok);
            EXPECT_TRUE(d->isVisible());
        }
        d->close();
    });
    // The refused attempts have left no partial table behind.
    EXPECT_EQ(textOf(*ed), "");
    // A long table of one column is no size to refuse.
    withDialog<TableDialog>(framework::cmd::InsertTable, [&](TableDialog* d) {
        typeNumber(d, 98, "1001");
        typeNumber(d, 99, "1");
        click(d, 106);
    });
    const std::string table = textOf(*ed);
    // One line end for the opening tag, 1001 for the rows and one for the closing tag make 1003.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 1003);
}

}  // namespace authoring
