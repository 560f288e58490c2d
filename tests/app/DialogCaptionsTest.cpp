// Every dialog of the editor, walked: each label, check box and button caption fits its control.
//
// The dialogs keep the positions and sizes the program gives them; the font is
// chosen so the captions fit (common/DialogLook.h). A dialog added to the
// program gets a row here.
#include <QDialog>
#include <QLabel>
#include <functional>
#include <memory>

#include "common/DialogLook.h"
#include "documents/DocumentManager.h"
#include "editor/Editor.h"
#include "editor/SearchDialog.h"
#include "frames/FrameDialog.h"
#include "framework/FontColourDialog.h"
#include "framework/MessageBoxWithHelp.h"
#include "help/AboutBox.h"
#include "spell/LoadingWindow.h"
#include "spell/SpellDialog.h"
#include "styles/StylesDialog.h"
#include "support/OrvelFixture.h"

class DialogCaptionsTest : public OrvelFixture {
protected:
    void SetUp() override {
        OrvelFixture::SetUp();
        ASSERT_TRUE(startOrvel());
        ctx.documents->newDocument();
        settle();
    }
    search::SearchState searchState;
    frames::FramePages framePages;
};

TEST_F(DialogCaptionsTest, EveryCaptionFitsItsControl) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    } dialogs[] = {
        {"Search and Replace",
         [&] { return std::make_unique<search::SearchDialog>(ctx, searchState, *activeEditor()); }},
        {"Spell Check", [&] { return std::make_unique<spell::SpellDialog>(ctx.mainWindow); }},
        {"Loading Dictionary", [&] { return std::make_unique<spell::LoadingWindow>(ctx.mainWindow, 100); }},
        {"About",
         [&] {
             return std::make_unique<help::AboutBox>(
                 ctx.mainWindow,
                 help::aboutTexts("orvel", "Drumlo", "HTML Editor and FTP", "V3.0", help::buildDate(), "#contact"),
                 QIcon(), ctx.opener);
         }},
        {"message box with every button and Help",
         [&] {
             return std::make_unique<MessageBoxWithHelp>(ctx.mainWindow, "Orvel v 3",
                                                         "page.htm has changed.\nDo you wish to save changes?",
                                                         MessageIcon::Question, MessageButtons::YesNoCancel, [] {});
         }},
        {"Styles", [&] { return std::make_unique<styles::StylesDialog>(ctx, 13, styles::StyleSet{}); }},
        {"Custom Framing",
         [&] { return std::make_unique<frames::FrameDialog>(ctx, framePages, ctx.programFolder + "page.htm"); }},
        {"font and colour chooser",
         [&] { return std::make_unique<FontColourDialog>(ctx.mainWindow, QFont("DejaVu Sans Mono"), Qt::black); }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        std::unique_ptr<QWidget> w = d.make();
        w->show();
        settle();
        std::string cut;
        for (const QString& c : dialoglook::captionsCutOff(w.get())) cut += "\n  " + c.toStdString();
        EXPECT_TRUE(cut.empty()) << "captions wider than their controls:" << cut;
        w->hide();
    }
}
