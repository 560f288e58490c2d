// Every dialog of the editor, walked: each label, check box and button caption fits its control.
//
// The dialogs keep the positions and sizes the program gives them; the font is
// chosen so the captions fit (common/DialogLook.h). A dialog added to the
// program gets a row here.
#include <QDialog>
#include <QLabel>
#include <functional>
#include <memory>

#include "authoring/BulletDialog.h"
#include "authoring/ImageDialog.h"
#include "authoring/LinksDialog.h"
#include "authoring/PageNames.h"
#include "authoring/TableDialog.h"
#include "common/DialogLook.h"
#include "documents/DocumentManager.h"
#include "editor/Editor.h"
#include "editor/SearchDialog.h"
#include "frames/FrameDialog.h"
#include "framework/FontColourDialog.h"
#include "framework/MessageBoxWithHelp.h"
#include "ftp/AccountWindow.h"
#include "ftp/TransferWindow.h"
#include "help/AboutBox.h"
#include "spell/LoadingWindow.h"
#include "spell/SpellDialog.h"
#include "styles/StylesDialog.h"
#include "support/OrvelFixture.h"

// The account window reads passwords as it opens; captions need none.
class NoSecrets : public ftp::SecretStore {
public:
    std::optional<std::string> read(const std::string&) override { return std::nullopt; }
    bool write(const std::string&, const std::string&) override { return false; }
    bool remove(const std::string&) override { return true; }
};

class DialogCaptionsTest : public OrvelFixture {
protected:
    void SetUp() override {
        OrvelFixture::SetUp();
        ASSERT_TRUE(startOrvel());
        ctx.documents->newDocument();
        settle();
    }
    search::SearchState searchState;
    authoring::PageNames pageNames;
    authoring::BulletSettings bullets;
    NoSecrets secrets;
    ftp::SelectedAccount account{"user", "account", "ftp.example.org", "", ""};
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
        {"Links and Targets",
         [&] { return std::make_unique<authoring::LinksDialog>(ctx, pageNames, *ctx.documents->activeRecord()); }},
        {"Insert Image",
         [&] {
             return std::make_unique<authoring::ImageDialog>(ctx, *ctx.documents->activeRecord(), programFile("a.gif"));
         }},
        {"Bullet List Options",
         [&] { return std::make_unique<authoring::BulletDialog>(ctx, bullets, *ctx.documents->activeRecord()); }},
        {"Table Settings",
         [&] { return std::make_unique<authoring::TableDialog>(ctx, *ctx.documents->activeRecord()); }},
        {"Internet File Transfer Account Management",
         [&] { return std::make_unique<ftp::AccountWindow>(ctx, secrets, account); }},
        {"File Transfers", [&] { return std::make_unique<ftp::TransferWindow>(ctx, account, ftp::SessionFactory{}); }},
        {"Scanning", [&] { return std::make_unique<ftp::ProgressWindow>(ctx.mainWindow); }},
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
