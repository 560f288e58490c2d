// SPDX-License-Identifier: GPL-3.0-or-later
// The "Links and Targets" dialog behind command 45, driven through its widgets.
#include <sys/stat.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "DialogDriver.h"
#include "PictureFixtures.h"
#include "authoring/LinksDialog.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "support/AuthoringFixture.h"

namespace authoring {

using namespace dialogdriver;
using authoring::LinksDialog;
using Names = std::vector<std::string>;

namespace {

// Five label and pattern pairs parted by bars, with a semicolon between the patterns inside one
// pair. The image test compares the whole string with the filters the box was given, so a changed
// label, order or blank fails it.
constexpr const char* imageFilters =
    "Giff (*.gif)|*.gif|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|All Images (*.gif,*.bmp,*.ico)|*.gif;*.bmp;*.ico|"
    "All Files (*.*)|*.*";

}  // namespace

// Opens pages through the fixture, runs the dialog on the active one and checks the page bytes
// afterwards. The widgets are addressed by their control numbers, and answers to input, message
// and file boxes are queued in `prompter` before the click that raises the box. Each callback
// given to `withDialog` ends the dialog itself, by Cancel, by an inserting button or by a close
// request, and a new one must do the same.
class LinksDialogTest : public testsupport::AuthoringTest {
protected:
    // Command 45 on the active document; `act` drives the dialog.
    void withDialog(const std::function<void(LinksDialog*)>& act) {
        // The command opens the dialog and `act` gets the open dialog. Checks of the page text
        // belong after this call, when the insertion is done.
        drive<LinksDialog>([this] { dispatch(framework::cmd::PageLink); }, act);
    }
    // The four lists of the dialog on the active document, then Cancel.
    std::vector<Names> lists() {
        std::vector<Names> out;
        withDialog([&](LinksDialog* d) {
            // The order fixes the indexes the tests use: 0 is page links, 1 page targets, 2 links
            // without a target and 3 targets without a link. So `lists().at(3)` asks which targets
            // still lack a link.
            for (int n : {73, 74, 95, 97}) out.push_back(items(d, n));
            // Leaving by Cancel inserts nothing, so reading the lists doesn't change what the next
            // call sees.
            click(d, 93);
        });
        return out;
    }
    // The returned editor stays in use after the dialog has closed, to read what was inserted. The
    // default name serves tests that open a single page.
    editor::EditorControl* page(const std::string& bytes, const std::string& name = "a.htm") {
        // A name may carry folders, such as site/pages/a.htm, and these must exist before the file
        // is written. Folders that exist already are no error.
        std::filesystem::create_directories(std::filesystem::path(programFile(name)).parent_path());
        return openFile(name, bytes);
    }
};

// Fixes the look of the dialog and its modal behaviour in one run. The checks on enabled state and
// closing come last because the final request ends the dialog.
TEST_F(LinksDialogTest, WindowControlsAndTheirOrder) {
    editor::EditorControl* ed = page("<P>text</P>");
    withDialog([&](LinksDialog* d) {
        // Each row holds the control number, widget class, rectangle, text and tip. Controls 17
        // and 32 both stand at 8, 8 because one belongs to the Links tab and the other to the
        // Image tab, so positions repeat between the tabs.
        expectLayout(d, loops.mainWindow(), "Links and Targets", {284, 161}, {310, 293},
                     {
                         {90, "QPushButton", {260, 10, 40, 30}, "Target", "Insert Target"},
                         {91, "QPushButton", {260, 50, 40, 30}, "Link", "Insert Text Link"},
                         {92, "QPushButton", {260, 90, 40, 30}, "Image", "Insert Image Link"},
                         {93, "QPushButton", {260, 130, 40, 30}, "Cancel", "Cancel Link and close"},
                         {71, "QPushButton", {260, 170, 40, 30}, "Help", "Help About Links"},
                         {72, "QTabWidget", {10, 10, 240, 280}, nullptr, nullptr},
                         {17, "QLabel", {8, 8, 60, 20}, "Page Links:", nullptr},
                         {73, "QComboBox", {78, 8, 90, 20}, nullptr, "Available Page Links"},
                         {75, "QPushButton", {178, 8, 50, 20}, "New", "Add a new Page Link"},
                         {18, "QLabel", {8, 38, 70, 20}, "PageTargets", nullptr},
                         {74, "QComboBox", {78, 38, 90, 20}, nullptr, "Available Page Targets"},
                         {76, "QPushButton", {178, 38, 50, 20}, "New", "Add a New Page Target"},
                         {19, "QLabel", {8, 68, 40, 20}, "External", nullptr},
                         {77, "QLineEdit", {48, 68, 120, 20}, nullptr, "External Page Link"},
                         {78, "QPushButton", {178, 68, 50, 20}, "Browse", "Browse for external page link"},
                         {20, "QLabel", {8, 98, 40, 20}, "Text", nullptr},
                         {79, "QLineEdit", {48, 98, 120, 20}, nullptr, "Displayed Text"},
                         {26, "QGroupBox", {8, 128, 220, 120}, "Known Mistakes (Links without Targets)", nullptr},
                         {94, "QLabel", {18, 148, 30, 20}, "Links", nullptr},
                         {95, "QComboBox", {48, 148, 120, 20}, nullptr, "Link without Target"},
                         {96, "QLabel", {18, 178, 30, 20}, "Target", nullptr},
                         {97, "QComboBox", {48, 178, 120, 20}, nullptr, "Target Without Link"},
                         {32, "QLabel", {8, 8, 30, 20}, "Name", nullptr},
                         {80, "QLineEdit", {38, 8, 140, 20}, nullptr, "Name of image"},
                         {81, "QPushButton", {188, 8, 40, 20}, "Browse", "Browse for image"},
                         {82, "QLabel", {8, 38, 30, 20}, "Text", nullptr},
                         {55, "QLineEdit", {38, 38, 190, 20}, nullptr, "Text to display over image"},
                         {83, "QLabel", {8, 68, 30, 20}, "Width", nullptr},
                         {84, "QLineEdit", {38, 68, 30, 20}, nullptr, "width of image"},
                         {85, "QLabel", {78, 68, 30, 20}, "Height", nullptr},
                         {86, "QLineEdit", {108, 68, 30, 20}, nullptr, "height of image"},
                         {87, "QComboBox", {148, 68, 80, 20}, nullptr, "Border of image"},
                         {88, "QComboBox", {18, 98, 210, 20}, nullptr, "alignment of image"},
                         {89, "QLabel", {8, 128, 130, 120}, "", nullptr},
                     });
        auto* tabs = control<QTabWidget>(d, 72);
        // An assertion, since the two tab texts below mean nothing with another number of tabs.
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(0), "Links");
        EXPECT_EQ(tabs->tabText(1), "Image");
        EXPECT_TRUE(control<QPushButton>(d, 93)->isDefault());
        EXPECT_EQ(items(d, 87),
                  (Names{"0 Border", "1 Border", "2 Border", "3 Border", "4 Border", "5 Border", "6 Border"}));
        EXPECT_EQ(current(d, 87), "0 Border");
        EXPECT_EQ(items(d, 88).size(), 10u);
        EXPECT_EQ(current(d, 88), "Align =\"LEFT\"");
        EXPECT_EQ(control<QLabel>(d, 89)->frameShadow(), QFrame::Sunken);
        // All the free text fields start empty. The number is streamed out so that a failure says
        // which field was filled.
        for (int n : {77, 79, 80, 55, 84, 86}) EXPECT_TRUE(fieldText(d, n).isEmpty()) << n;
        // Only digits go into the size fields.
        QLineEdit* width = control<QLineEdit>(d, 84);
        // The validator takes the text and the cursor position by reference and may change both,
        // so they have to be named variables. Position 3 is behind the last character of "12a".
        QString typed = "12a";
        int at = 3;
        // Digits followed by a letter must not count as finished input. Whether the validator
        // calls it invalid or merely incomplete is left open.
        EXPECT_NE(width->validator()->validate(typed, at), QValidator::Acceptable);
        EXPECT_FALSE(loops.mainWindow()->isEnabled()) << "the main window is disabled while the dialog runs";
        EXPECT_TRUE(d->isEnabled());
        // Only the dialog acts: commands wait.
        commands().dispatch(framework::cmd::BoldText);
        // The bold command must neither close the dialog nor touch the page. The second half shows
        // in the unchanged text checked after the dialog has ended.
        EXPECT_TRUE(d->isVisible());
        // A close request for the main window ends the dialog, inserting nothing, and leaves the program open.
        loops.mainWindow()->close();
        // The same close request has two opposite results: the main window refuses it and stays,
        // while the dialog goes. `d` is still read here, so the dialog object has to outlive its
        // own closing until the callback returns.
        EXPECT_TRUE(loops.mainWindow()->isVisible());
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_TRUE(loops.mainWindow()->isEnabled());
    EXPECT_EQ(textOf(*ed), "<P>text</P>");
}

TEST_F(LinksDialogTest, EveryWayOutEnablesTheMainWindowAndHelpKeepsItOpen) {
    // The page brings one target, so list 74 has a current entry and button 90 can insert instead
    // of complaining.
    editor::EditorControl* ed = page("<A NAME=\"Top\">");
    // Of the three ways out just the last one changes the page. That's why the final text holds
    // one inserted target in front of the original one.
    const std::function<void(LinksDialog*)> ways[] = {
        [](LinksDialog* d) { click(d, 93); }, [](LinksDialog* d) { d->close(); },  // the close box
        [](LinksDialog* d) { click(d, 90); },                                      // Target inserts and closes
    };
    for (const auto& way : ways) {
        withDialog([&](LinksDialog* d) {
            // Help is pressed once in each of the three rounds, before the way out, which gives
            // the three equal topics expected at the end.
            click(d, 71);
            EXPECT_TRUE(d->isVisible()) << "Help leaves the dialog open";
            way(d);
        });
        EXPECT_TRUE(loops.mainWindow()->isEnabled());
    }
    EXPECT_EQ(help.topics, (std::vector<std::string>{"#linktext", "#linktext", "#linktext"}));
    // In a freshly opened page the insertion lands at the start, so the new target, its end tag
    // and the line break stand before the old text.
    EXPECT_EQ(textOf(*ed), "<A NAME=\"Top\"></A><BR><A NAME=\"Top\">");
}

TEST_F(LinksDialogTest, ListsHoldThisDocumentsNamesOnly) {
    // Top is both linked and defined, Missing is linked without a target, and Alone is a target
    // nobody links to. The two mistake lists should therefore hold Missing and Alone and leave Top
    // out.
    page("<a name=\"Top\"></a>\n<A HREF=\"#Top\">up</A> <A HREF=\"#Missing\">x</A>\n<A NAME=\"Alone\">", "one.htm");
    // Remembered now because opening the second page makes that one active.
    const int first = activeChild();
    page("<A NAME=\"Other\"><A HREF=\"page.htm\">", "two.htm");
    // The link to page.htm has no leading # and is no page link, so lists 73 and 95 stay empty.
    // Other has no link to it and shows up as a target and as a mistake.
    EXPECT_EQ(lists(), (std::vector<Names>{{}, {"Other"}, {}, {"Other"}}));
    activate(first);
    EXPECT_EQ(lists(), (std::vector<Names>{{"Top", "Missing"}, {"Top", "Alone"}, {"Missing"}, {"Alone"}}));
    // All four lists have entries on this page, so index 0 means that each opens on its first
    // name; an empty combo box would report -1.
    withDialog([](LinksDialog* d) {
        for (int n : {73, 74, 95, 97}) EXPECT_EQ(control<QComboBox>(d, n)->currentIndex(), 0) << n;
        click(d, 93);
    });
}

// Follows made names through their life: made in the dialog, refused when repeated, kept after
// Cancel, and counted against a missing target only after insertion. The steps build on each
// other, so their order matters.
TEST_F(LinksDialogTest, NewNamesAndTheirRefusals) {
    page("<A HREF=\"#Missing\">gone</A>", "one.htm");
    withDialog([&](LinksDialog* d) {
        // The answer has to be queued before the click, which raises the input box and uses the
        // answer at once.
        prompter.texts.push_back("Missing");
        click(d, 76);
        const testsupport::PromptCall& ask = prompter.last();
        EXPECT_EQ(ask.title, "Orvel v3 Link Manager");
        EXPECT_EQ(ask.text, "name of new Target");
        EXPECT_EQ(ask.preset, "MyLink");
        // The page held a link named Missing but no target, so the new target is accepted. Links
        // and targets are checked for repeats separately.
        EXPECT_EQ(items(d, 74), (Names{"Missing"}));
        EXPECT_EQ(current(d, 74), "Missing");
        EXPECT_EQ(items(d, 97), Names{}) << "the link to it stands in the page";
        // A made target that isn't in the page yet doesn't cure the mistake: a reader following
        // the link would still find nothing.
        EXPECT_EQ(items(d, 95), (Names{"Missing"})) << "still listed until the target is inserted";

        // Two answers are needed, the typed name for the input box and then Ok for the refusal it
        // causes.
        prompter.texts.push_back("Missing");
        prompter.answer(framework::Answer::Ok);
        click(d, 75);
        // The refusal is the last recorded call, so the input box that led to it is the one
        // before.
        EXPECT_EQ(prompter.calls.at(prompter.calls.size() - 2).text, "name of new Link");
        EXPECT_EQ(prompter.last().title, "Orvel v3 Link Manager");
        EXPECT_EQ(prompter.last().text, "Link name already exists");
        EXPECT_EQ(prompter.last().icon, framework::MessageIcon::None);
        prompter.texts.push_back("Missing");
        prompter.answer(framework::Answer::Ok);
        click(d, 76);
        EXPECT_EQ(prompter.last().text, "Target name already exists");

        // No value at all and an empty text are treated alike: nothing is added and no message
        // appears. No Ok is queued here, and the check for unscripted boxes at the end of the test
        // would catch one.
        for (const std::optional<std::string> nothing :
             {std::optional<std::string>(), std::optional<std::string>("")}) {
            prompter.texts.push_back(nothing);
            click(d, 75);
        }
        EXPECT_EQ(items(d, 73), (Names{"Missing"}));

        prompter.texts.push_back("Fresh");
        click(d, 75);
        // New names go to the end of the list and become the current entry. Fresh also enters list
        // 95, because no target of that name exists.
        EXPECT_EQ(items(d, 73), (Names{"Missing", "Fresh"}));
        EXPECT_EQ(current(d, 73), "Fresh");
        EXPECT_EQ(items(d, 95), (Names{"Missing", "Fresh"}));
        EXPECT_EQ(current(d, 95), "Fresh");
        click(d, 93);
    });
    // Made names stay for the next opening; the target counts once it is inserted.
    EXPECT_EQ(lists(), (std::vector<Names>{{"Missing", "Fresh"}, {"Missing"}, {"Missing", "Fresh"}, {}}));
    // Missing is the current entry of list 74, so this inserts its target. The link Missing then
    // drops out of list 95 and leaves Fresh there alone.
    withDialog([](LinksDialog* d) { click(d, 90); });
    EXPECT_EQ(lists(), (std::vector<Names>{{"Missing", "Fresh"}, {"Missing"}, {"Fresh"}, {}}));

    // The same name in another document is its own.
    page("", "two.htm");
    withDialog([&](LinksDialog* d) {
        prompter.texts.push_back("Missing");
        click(d, 75);
        // No refusal comes although the first page has a link Missing, since names are compared
        // within one document.
        EXPECT_EQ(items(d, 73), (Names{"Missing"}));
        click(d, 93);
    });
    // Each box raised in this test met a queued answer, so no extra message slipped by unnoticed.
    EXPECT_TRUE(prompter.unscripted().empty());
}

TEST_F(LinksDialogTest, NothingChosenIsToldAndTheDialogStays) {
    editor::EditorControl* ed = page("<P>", "one.htm");
    withDialog([&](LinksDialog* d) {
        // Without a link, button 92 complains about the link and not about the picture, so the
        // link is checked first.
        const struct {
            int button;
            const char* text;
        } rows[] = {{90, "No target name selected"}, {91, "No Link name selected"}, {92, "No Link name selected"}};
        for (const auto& r : rows) {
            prompter.answer(framework::Answer::Ok);
            click(d, r.button);
            EXPECT_EQ(prompter.last().title, "Orvel v3");
            EXPECT_EQ(prompter.last().text, r.text);
            EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::Ok);
            EXPECT_TRUE(d->isVisible());
        }
        // An external page satisfies the link check, which lets the image button get as far as the
        // missing picture.
        type(d, 77, "b.htm");
        prompter.answer(framework::Answer::Ok);
        click(d, 92);
        EXPECT_EQ(prompter.last().text, "No Image selected");
        EXPECT_TRUE(d->isVisible());
        click(d, 93);
    });
    EXPECT_EQ(textOf(*ed), "<P>");
}

TEST_F(LinksDialogTest, TextLinksFromThePageOrTheExternalField) {
    // `external` is typed into field 77, and `linkPlaced` tells whether the made page link Top
    // ends up in the page. In the third row the field already holds a whole opening tag, which is
    // inserted as typed and not wrapped in another HREF.
    const struct {
        const char* what;
        const char* external;
        const char* inserted;
        bool linkPlaced;
    } rows[] = {
        {"the chosen page link", "", "<A HREF=\"#Top\">Up</A>", true},
        {"an external page wins and the page link stays unplaced", "pages/b.htm", "<A HREF=\"pages/b.htm\">Up</A>",
         false},
        {"an opening typed whole", "<A HREF=\"x.htm\" TARGET=\"_blank\">", "<A HREF=\"x.htm\" TARGET=\"_blank\">Up</A>",
         false},
    };
    for (const auto& r : rows) {
        // The row's index, taken from its address, gives page0.htm, page1.htm and page2.htm. A
        // page of its own for each row keeps the link made in one row out of the next.
        editor::EditorControl* ed = page("<A NAME=\"Top\">", std::string("page") + std::to_string(&r - rows) + ".htm");
        const int window = activeChild();
        withDialog([&](LinksDialog* d) {
            // The made link becomes the current entry of list 73, so it is there to be used in all
            // three rows, even where the external field wins.
            prompter.texts.push_back("Top");
            click(d, 75);
            type(d, 77, r.external);
            type(d, 79, "Up");
            click(d, 91);
        });
        EXPECT_EQ(textOf(*ed), std::string(r.inserted) + "<A NAME=\"Top\">") << r.what;
        EXPECT_EQ(activeChild(), window) << "the document stays the active one";
        // A target without a placed link is a known mistake.
        EXPECT_EQ(lists().at(3), r.linkPlaced ? Names{} : Names{"Top"}) << r.what;
    }
}

TEST_F(LinksDialogTest, ImageLinksWithTheChosenPicture) {
    // A real picture of 32 by 32 is needed because the dialog reads the size fields from the file.
    writeFileIn(programFile("images/b.gif"), picturefixtures::gif(32, 32));
    editor::EditorControl* ed = page("<A NAME=\"Top\">", "a.htm");
    withDialog([&](LinksDialog* d) {
        prompter.texts.push_back("Top");
        click(d, 75);
        prompter.files.push_back(programFile("images/b.gif"));
        click(d, 81);
        const testsupport::PromptCall& box = prompter.last();
        EXPECT_EQ(box.kind, "open");
        EXPECT_EQ(box.title, "Image Link");
        // The box opens in the folder of the page, with the pattern appended to the path.
        EXPECT_EQ(box.text, programFile("*.gif"));
        EXPECT_EQ(box.filters, imageFilters);
        EXPECT_EQ(box.filterIndex, 3);
        // The chosen path is stored relative to the page's folder, with forward slashes.
        EXPECT_EQ(fieldText(d, 80), "images/b.gif");
        EXPECT_EQ(fieldText(d, 84), "32");
        EXPECT_EQ(fieldText(d, 86), "32");
        // The preview fills the 130 by 120 label, so a square picture of 32 by 32 is stretched
        // without keeping its proportions.
        EXPECT_EQ(control<QLabel>(d, 89)->pixmap().size(), QSize(130, 120));
        // Field 55 ends up as the ALT text, while field 79 becomes the text that follows the image
        // inside the link.
        type(d, 55, "Logo");
        type(d, 79, "Home");
        click(d, 92);
    });
    EXPECT_EQ(textOf(*ed),
              "<A HREF=\"#Top\"> <IMG SRC = \"images/b.gif\" ALT = \"Logo\"  BORDER =0  WIDTH =32  HEIGHT =32 Align "
              "=\"LEFT\">Home</A><A NAME=\"Top\">");
    EXPECT_EQ(lists().at(3), Names{}) << "the page link is placed with the image";
}

TEST_F(LinksDialogTest, PicturePreviewsIconsAndPicturesThatDoNotLoad) {
    testsupport::writeBytes(programFile("icon.ico"), picturefixtures::written(16, 16, "ICO"));
    // A GIF starts with 13 bytes of signature and screen description. Cutting after 15 bytes
    // leaves a file that looks like a GIF at its start but has no complete picture.
    testsupport::writeBytes(programFile("broken.gif"), picturefixtures::gif(8, 8).substr(0, 15));
    // A folder with a picture's name exists as a path but can't be read as a file.
    mkdir(programFile("folder.gif").c_str(), 0700);
    editor::EditorControl* ed = page("", "a.htm");
    withDialog([&](LinksDialog* d) {
        prompter.files.push_back(programFile("icon.ico"));
        click(d, 81);
        EXPECT_EQ(control<QLabel>(d, 89)->pixmap().size(), QSize(16, 16)) << "icons keep their size";
        EXPECT_EQ(fieldText(d, 84), "16");
        for (const char* bad : {"broken.gif", "folder.gif", "missing.gif"}) {
            // The sizes are typed anew before each bad file, so that a value left from the icon or
            // written by a failed load would be seen.
            type(d, 84, "7");
            type(d, 86, "9");
            prompter.files.push_back(programFile(bad));
            click(d, 81);
            EXPECT_EQ(fieldText(d, 80).toStdString(), bad) << "the name is taken all the same";
            EXPECT_EQ(fieldText(d, 84), "7") << bad;
            EXPECT_EQ(fieldText(d, 86), "9") << bad;
            const QPixmap shown = control<QLabel>(d, 89)->pixmap();
            // A failed load doesn't leave the 16 by 16 icon standing: the label gets a picture of
            // its full size.
            EXPECT_EQ(shown.size(), QSize(130, 120)) << bad;
            EXPECT_EQ(control<QLabel>(d, 89)->geometry(), QRect(8, 128, 130, 120));
        }
        // A cancelled box changes nothing.
        prompter.files.push_back("");
        click(d, 81);
        // An empty answer stands for the cancelled box, so the name from the last bad file is
        // still there.
        EXPECT_EQ(fieldText(d, 80), "missing.gif");
        click(d, 93);
    });
    EXPECT_EQ(textOf(*ed), "");
}

TEST_F(LinksDialogTest, BrowsingForAnExternalPage) {
    page("", "site/pages/a.htm");
    withDialog([&](LinksDialog* d) {
        // The page lies in site/pages and the chosen file one folder above, so the field must show
        // ../b.htm.
        prompter.files.push_back(programFile("site/b.htm"));
        click(d, 78);
        const testsupport::PromptCall& box = prompter.last();
        EXPECT_EQ(box.title, "External Link");
        // The starting folder is that of the page, not the program folder the files are laid out
        // in.
        EXPECT_EQ(box.text, programFile("site/pages/*.htm"));
        EXPECT_EQ(box.filters, "Text (*.txt)|*.txt|HTML (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*");
        EXPECT_EQ(box.filterIndex, 1);
        EXPECT_EQ(fieldText(d, 77), "../b.htm");
        click(d, 93);
    });
}

TEST_F(LinksDialogTest, EveryByteOfThePagesNamesAndOfChosenFilesReachesThePage) {
    // Shown one character per byte in the page's set (windows-1252, chosen for
    // a page that is not UTF-8), given back as the bytes they are: a target
    // name holds every byte but the quote that ends it, a file name every byte
    // but "/" and NUL, which no file name holds.
    std::string name, file;
    // The counter is an int because a one-byte counter could never reach 256 and the loop wouldn't
    // end.
    for (int b = 0; b < 256; ++b) {
        if (b != '"') name.push_back(static_cast<char>(b));
        if (b != '/' && b != 0) file.push_back(static_cast<char>(b));
    }
    // Gives the text the widgets should show for raw bytes, so each comparison is between decoded
    // text and decoded text.
    auto shown = [](const std::string& bytes) {
        return common::qttext::TextCharset::of(common::Charset::Windows1252).toText(bytes);
    };
    const std::string target = "<A NAME=\"" + name + "\">";
    editor::EditorControl* ed = page(target, "a.htm");
    withDialog([&](LinksDialog* d) {
        EXPECT_EQ(items(d, 74), Names{shown(name).toStdString()});
        click(d, 90);
    });
    // Raw bytes are compared here, which proves that the way from page to list and back loses
    // nothing.
    EXPECT_EQ(textOf(*ed), target + "</A><BR>" + target);

    // So are file names chosen for it.
    setText(*ed, "\xE9");
    withDialog([&](LinksDialog* d) {
        prompter.files.push_back(programFile(file));
        click(d, 78);
        EXPECT_EQ(fieldText(d, 77), shown(file));
        // Dropping the first byte and adding .gif makes the image name differ from the link name,
        // so the two can't be mixed up in the result. Neither file exists on disk; the names alone
        // are tested.
        prompter.files.push_back(programFile(file.substr(1) + ".gif"));
        click(d, 81);
        EXPECT_EQ(fieldText(d, 80), shown(file.substr(1) + ".gif"));
        click(d, 92);
    });
    const std::string linked = textOf(*ed);
    // Searching backwards from position 0 can match at the very start alone, so this is a test for
    // the prefix. The rest of the image tag isn't compared.
    EXPECT_EQ(linked.rfind("\xE9<A HREF=\"" + file + "\"> <IMG SRC = \"" + file.substr(1) + ".gif\" ", 0), 0u)
        << linked;

    // A name typed into the input box goes into the page in the page's
    // character set: one byte a character in a single-byte set (a typed
    // character the set lacks as a numeric character reference), UTF-8 in a
    // page shown in UTF-8.
    const struct {
        // The typed text ends in a euro sign, which separates the sets: windows-1252 has it as
        // byte 80, ISO 8859-1 lacks it and gets &#8364; (hexadecimal 20AC), and UTF-8 writes E2 82
        // AC.
        common::Charset set;
        const char* page;
        const char* name;  // typed, in UTF-8
        const char* written;
    } typedRows[] = {
        {common::Charset::Windows1252, "\xE9", "caf\xC3\xA9", "\xE9<A HREF=\"#caf\xE9\">d\xE9j\xE0 \x80</A>"},
        {common::Charset::Iso8859_1, "\xE9", "na\xC3\xAF", "\xE9<A HREF=\"#na\xEF\">d\xE9j\xE0 &#8364;</A>"},
        {common::Charset::Utf8, "\xC3\xA9", "caf\xC3\xA9",
         "\xC3\xA9<A HREF=\"#caf\xC3\xA9\">d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC</A>"},
    };
    for (const auto& row : typedRows) {
        SCOPED_TRACE(common::charsetName(row.set));
        // The set is chosen before the text is replaced, because it decides how the row's bytes
        // are read and how typed text is written back.
        activeDocument()->setCharset(row.set, true);
        setText(*ed, row.page);
        withDialog([&](LinksDialog* d) {
            prompter.texts.push_back(row.name);
            click(d, 75);
            EXPECT_EQ(current(d, 73), row.name);
            type(d, 79, QString::fromUtf8("d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC"));
            click(d, 91);
        });
        // After `setText` the insertion lands behind the existing character, unlike in a freshly
        // opened page, where it comes first.
        EXPECT_EQ(textOf(*ed), row.written);
    }
}

TEST_F(LinksDialogTest, InsertedTextsPassTheCaseFilter) {
    setOption(framework::cmd::LowerCaseTags, true);
    editor::EditorControl* ed = page("<A NAME=\"Top\">", "a.htm");
    withDialog([](LinksDialog* d) { click(d, 90); });
    // Tag and attribute names are lowered, but the value Top keeps its case, as a link to it must
    // still match. The page's own tag isn't touched because the filter sees the inserted text
    // alone.
    EXPECT_EQ(textOf(*ed), "<a name=\"Top\"></a><br><A NAME=\"Top\">");
}

}  // namespace authoring
