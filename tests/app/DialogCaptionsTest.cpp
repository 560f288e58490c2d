// SPDX-License-Identifier: GPL-3.0-or-later
// Every dialog of the editor, walked: each label, check box and button caption fits its control,
// every control has a name for screen readers and the Tab key reaches it.
//
// The dialogs keep the positions and sizes the program gives them; the font is
// chosen so the captions fit (common/DialogLook.h). A dialog added to the
// program gets a row here.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <functional>
#include <memory>

#include "authoring/BulletDialog.h"
#include "authoring/ImageDialog.h"
#include "authoring/LinksDialog.h"
#include "authoring/PageNames.h"
#include "authoring/TableDialog.h"
#include "common/DialogLook.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "frames/FrameDialog.h"
#include "framework/FontColourDialog.h"
#include "framework/MessageBoxWithHelp.h"
#include "ftp/AccountWindow.h"
#include "ftp/TransferWindow.h"
#include "help/AboutBox.h"
#include "search/SearchDialog.h"
#include "site/SiteWindow.h"
#include "spell/LoadingWindow.h"
#include "spell/SpellDialog.h"
#include "styles/StylesDialog.h"
#include "support/OrvelFixture.h"

namespace app {

// The account window reads passwords as it opens; captions need none.
class NoSecrets : public ftp::SecretStore {
public:
    std::optional<std::string> read(const std::string&) override { return std::nullopt; }
    bool write(const std::string&, const std::string&) override { return false; }
    bool remove(const std::string&) override { return true; }
};

class DialogCaptionsTest : public testsupport::OrvelFixture {
protected:
    void SetUp() override {
        testsupport::OrvelFixture::SetUp();
        ASSERT_TRUE(startOrvel());
        ftp_ = std::make_unique<ftp::Services>(ftp::Services{settings, prompter, loops, *orvel->help(), opener});
        documents().newDocument();
        testsupport::settle();
    }
    const ftp::Services& ftpServices() const { return *ftp_; }
    std::unique_ptr<ftp::Services> ftp_;
    search::SearchState searchState;
    authoring::PageNames pageNames;
    authoring::BulletSettings bullets;
    NoSecrets secrets;
    ftp::SelectedAccount account{"user", "account", "ftp.example.org", "", ""};
    frames::FramePages framePages;
};

struct DialogRow {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// The controls a user works: they need a name a screen reader can say.
bool isControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const editor::EditorControl*>(w);
}

// Whether Tab stops at the control (a field that only shows need not): at it
// or at the widget it hands its focus to; a button of an exclusive group is reached where Tab stops in the group
// (the arrow keys go on from there, as among radio buttons).
bool reachedByTab(const QWidget* w) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(w); edit && edit->isReadOnly()) return true;  // shows only
    if (const QWidget* proxy = w->focusProxy()) w = proxy;
    if (w->focusPolicy() & Qt::TabFocus) return true;
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    if (const QButtonGroup* g = b ? b->group() : nullptr; g && g->exclusive())
        for (const QAbstractButton* other : g->buttons())
            if (other->focusPolicy() & Qt::TabFocus) return true;
    return false;
}

// Every visible control without a name, and (with keyboard) every enabled one
// the Tab key cannot reach, as "objectName (class)" lines.
std::string unreachable(const QWidget* top, bool keyboard) {
    std::string out;
    for (const QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible() || !isControl(w)) continue;
        // A scroll bar belongs to its view, and the field inside a number box
        // to the box: those are reached and named.
        if (qobject_cast<const QScrollBar*>(w) || qobject_cast<const QAbstractSpinBox*>(w->parentWidget())) continue;
        const QString what = w->objectName() + " (" + w->metaObject()->className() + ")";
        QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(w));
        if (!acc || acc->text(QAccessible::Name).trimmed().isEmpty()) out += "\n  no name: " + what.toStdString();
        if (keyboard && w->isEnabled() && !reachedByTab(w)) out += "\n  not reached by Tab: " + what.toStdString();
    }
    return out;
}

TEST_F(DialogCaptionsTest, EveryCaptionFitsItsControlAndEveryControlIsNamedAndReachedByTab) {
    const DialogRow dialogs[] = {
        {"Search and Replace",
         [&] { return std::make_unique<search::SearchDialog>(loops, prompter, searchState, *activeDocument()); }},
        {"Spell Check", [&] { return std::make_unique<spell::SpellDialog>(loops.mainWindow()); }},
        {"Loading Dictionary", [&] { return std::make_unique<spell::LoadingWindow>(loops.mainWindow(), 100); }},
        {"About",
         [&] {
             return std::make_unique<help::AboutBox>(
                 loops.mainWindow(),
                 help::aboutTexts("orvel", "Drumlo", "HTML Editor and FTP", "V3.0", help::buildDate(), "#contact"),
                 QIcon(), &opener);
         }},
        {"message box with every button and Help",
         [&] {
             return std::make_unique<framework::MessageBoxWithHelp>(
                 loops.mainWindow(), "Orvel v 3", "page.htm has changed.\nDo you wish to save changes?",
                 framework::MessageIcon::Question, framework::MessageButtons::YesNoCancel, [] {});
         }},
        {"Links and Targets",
         [&] { return std::make_unique<authoring::LinksDialog>(*orvel->authoring(), pageNames, *activeDocument()); }},
        {"Insert Image",
         [&] {
             return std::make_unique<authoring::ImageDialog>(*orvel->authoring(), *activeDocument(),
                                                             programFile("a.gif"));
         }},
        {"Bullet List Options",
         [&] { return std::make_unique<authoring::BulletDialog>(*orvel->authoring(), bullets, *activeDocument()); }},
        {"Table Settings",
         [&] { return std::make_unique<authoring::TableDialog>(*orvel->authoring(), *activeDocument()); }},
        {"Internet File Transfer Account Management",
         [&] { return std::make_unique<ftp::AccountWindow>(ftpServices(), secrets, account); }},
        {"File Transfers",
         [&] { return std::make_unique<ftp::TransferWindow>(ftpServices(), account, ftp::SessionFactory{}); }},
        {"Scanning", [&] { return std::make_unique<ftp::ProgressWindow>(loops.mainWindow()); }},
        {"Styles", [&] { return std::make_unique<styles::StylesDialog>(*orvel->authoring(), 13, styles::StyleSet{}); }},
        {"Custom Framing",
         [&] {
             return std::make_unique<frames::FrameDialog>(*orvel->authoring(), framePages,
                                                          settings.programFolder + "page.htm");
         }},
        {"Check Site results", [&] { return std::make_unique<site::SiteWindow>(); }},
        {"font and colour chooser",
         [&] {
             return std::make_unique<framework::FontColourDialog>(loops.mainWindow(), QFont("DejaVu Sans Mono"),
                                                                  Qt::black);
         }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        std::unique_ptr<QWidget> w = d.make();
        w->show();
        testsupport::settle();
        std::string cut;
        for (const QString& c : common::dialoglook::captionsCutOff(w.get())) cut += "\n  " + c.toStdString();
        EXPECT_TRUE(cut.empty()) << "captions wider than their controls:" << cut;
        EXPECT_EQ(unreachable(w.get(), true), "");
        w->hide();
    }
}

// The main window's toolbar buttons are named by their tooltips (their
// commands are reached by keyboard through the menus), the document windows by
// their files.
TEST_F(DialogCaptionsTest, EveryControlOfTheMainWindowIsNamed) {
    loops.mainWindow()->show();
    testsupport::settle();
    EXPECT_EQ(unreachable(loops.mainWindow(), false), "");
}

}  // namespace app
