// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up sequence, the command-line file and the shutdown sequence.
#include "app/Startup.h"

#include <unistd.h>
#include <QApplication>
#include <cerrno>

#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/StartupSettings.h"
#include "app/ViewCommands.h"
#include "authoring/Authoring.h"
#include "common/IniFile.h"
#include "common/PathParts.h"
#include "common/SafeFile.h"
#include "documents/DocumentManager.h"
#include "documents/InterruptedSaves.h"
#include "editor/Editor.h"
#include "editor/EditorAccessible.h"
#include "editor/Search.h"
#include "frames/FrameDialog.h"
#include "framework/AppContext.h"
#include "framework/CommandTable.h"
#include "framework/IdleStep.h"
#include "framework/Pictures.h"
#include "framework/Prompter.h"
#include "ftp/Ftp.h"
#include "help/Help.h"
#include "help/HelpLauncher.h"
#include "preview/Preview.h"
#include "recovery/Recovery.h"
#include "spell/Spell.h"
#include "spell/SpellChecker.h"
#include "styles/StyleCommands.h"
#include "styles/StylesDialog.h"

namespace {

// The process's working folder, "/" when it cannot be told.
std::string currentFolder() {
    std::string buf(4096, '\0');
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return "/";
        buf.resize(buf.size() * 2);
    }
    return buf.c_str();
}

}  // namespace

Orvel::Orvel(AppContext& ctx) : ctx_(ctx) {}

Orvel::~Orvel() { tearDown(); }

void Orvel::tearDown() {
    // Before the documents go: their records go with them.
    recovery_.reset();
    spell_.reset();
    ftp_.reset();
    if (ctx_.mainWindow == window_.get()) ctx_.mainWindow = nullptr;
    window_.reset();
    if (ctx_.help == helpLauncher_.get()) ctx_.help = nullptr;
    helpLauncher_.reset();
    if (ctx_.commands == commands_.get()) ctx_.commands = nullptr;
    commands_.reset();
    if (ctx_.idle == idle_.get()) ctx_.idle = nullptr;
    idle_.reset();
}

DocumentManager* Orvel::documents() const { return ctx_.documents; }

bool Orvel::start(const std::vector<std::string>& parameters) {
    tearDown();
    editor::followAssistiveTechnology();
    pictures_ = std::make_unique<Pictures>();
    pictures_->load();

    const StartupSettings s = settings::readStartupSettings(ini::readIniFile(ctx_.settingsFile));
    ctx_.fileCase = s.fileCase;
    ctx_.tagCase = s.tagCase;
    ctx_.editor = s.editor;
    ctx_.dictionary = s.dictionary;
    ctx_.storedGeometry = s.window;
    ctx_.dictionaryLoading = false;

    const bool editorWorks = ctx_.editorCheck ? ctx_.editorCheck() : editorControlWorks();
    if (!editorWorks) {
        ctx_.prompter->message("Scintilla Error", "Unable to load Scintilla.dll", MessageIcon::Error,
                               MessageButtons::Ok);
        return false;
    }
    // Without its settings folder the editor still works; the user learns at
    // once that nothing of the settings will last.
    if (!ctx_.settingsFolderProblem.empty())
        ctx_.prompter->message("Orvel",
                               ctx_.settingsFolderProblem +
                                   "\nSettings and added words are not kept in this run, and help cannot be shown.",
                               MessageIcon::Error, MessageButtons::Ok);

    help::writeHelpSettings(ctx_);
    helpLauncher_ = help::makeLauncher(ctx_);
    // A help service plugged in before start-up (a test's recorder) stays, as a plugged-in prompter does.
    if (!ctx_.help) ctx_.help = helpLauncher_.get();

    commands_ = std::make_unique<CommandTable>(ctx_);
    ctx_.commands = commands_.get();
    idle_ = std::make_unique<IdleStep>();
    ctx_.idle = idle_.get();

    window_ = std::make_unique<MainWindow>(ctx_, *pictures_);
    auto* manager = new DocumentManager(ctx_, window_->mdiArea());
    recovery_ = recovery::installRecovery(ctx_, *manager);
    commands_->setActiveWindow(manager);
    manager->recent() = RecentFiles(s.recentFiles);
    window_->updateRecentCaptions(manager->recent());
    QObject::connect(manager, &DocumentManager::recentFilesChanged, window_.get(),
                     [this, manager] { window_->updateRecentCaptions(manager->recent()); });
    QObject::connect(window_.get(), &MainWindow::quitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    manager->registerCommands(*commands_);
    registerEditCommands(*commands_);
    registerViewCommands(*commands_, ctx_);
    registerWindowCommands(*commands_, *window_);
    commands_->add(cmd::Exit, Needs::Nothing, [this](int) { window_->exitCommand(); });
    help::registerHelpCommands(ctx_, *commands_);
    preview::installPreview(ctx_, *commands_);
    search::installSearch(ctx_, *commands_);
    authoring::installAuthoring(ctx_, *commands_);
    styles::registerStyleCommands(ctx_, *commands_);
    styles::registerStylesDialog(ctx_, *commands_);
    frames::registerFrameCommands(ctx_, *commands_);
    spell_ = spell::installSpell(ctx_, *commands_);
    ftp_ = ftp::installFtp(ctx_, *commands_);

    window_->placeFromSettings();
    window_->show();
    documents::tellOfInterruptedSaves(ctx_);

    ctx_.documentFolder = ctx_.firstDocumentFolder;
    openFromCommandLine(parameters);
    if (recovery_) recovery_->offerLeftRecords();
    spell_->startDictionaryLoad();
    return true;
}

void Orvel::openFromCommandLine(const std::vector<std::string>& parameters) {
    const std::string joined = commandline::joinedFileName(parameters);
    if (joined.empty()) return;
    const std::string name = commandline::absoluteFileName(joined, currentFolder());
    const auto size = safefile::regularFileSize(name);
    if (!size) {
        ctx_.prompter->message("Orvel", "Unable to load file\n" + name, MessageIcon::None, MessageButtons::Ok);
        return;
    }
    if (*size > commandline::maxFileSize) {
        ctx_.prompter->message("Orvel", "File Too Large", MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    ctx_.documents->openDocument(name);
    ctx_.documentFolder = paths::folderPart(name);
}

void Orvel::shutdown() {
    if (!window_) return;
    window_->saveWindowGeometry();
    window_->hide();
    help::releaseHelpViewer(ctx_, helpLauncher_.get());
    if (ctx_.idle) ctx_.idle->stop();
}

int Orvel::run(const std::vector<std::string>& parameters) {
    if (!start(parameters)) return 0;
    QApplication::exec();
    shutdown();
    return 0;
}
