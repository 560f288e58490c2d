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
#include "authoring/AuthoringServices.h"
#include "common/IniFile.h"
#include "common/PathParts.h"
#include "common/SafeFile.h"
#include "documents/InterruptedSaves.h"
#include "editor/Editor.h"
#include "editor/EditorAccessible.h"
#include "frames/FrameDialog.h"
#include "framework/CommandTable.h"
#include "framework/IdleStep.h"
#include "framework/ModalLoops.h"
#include "framework/Pictures.h"
#include "framework/ProgressWork.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "ftp/Ftp.h"
#include "help/Help.h"
#include "help/HelpLauncher.h"
#include "preview/LivePreview.h"
#include "preview/Preview.h"
#include "recovery/Recovery.h"
#include "search/Search.h"
#include "site/SiteCommands.h"
#include "spell/Spell.h"
#include "spell/SpellChecker.h"
#include "styles/StyleCommands.h"
#include "styles/StylesDialog.h"
#include "typing/TypingAidsEditor.h"
#include "windows/ChildWindows.h"

namespace app {

namespace {

// The process's working folder, "/" when it cannot be told.
std::string currentFolder() {
    std::string buf(4096, '\0');
    // When the path does not fit, getcwd fails with ERANGE and the buffer doubles: 4096, 8192 and
    // so on. The limit is tested before growing, so the last try uses 2 MiB. Another error, such
    // as a deleted working folder, gives "/" at once.
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return "/";
        buf.resize(buf.size() * 2);
    }
    // Going through c_str() cuts the string at the terminating zero; returning buf itself would
    // carry the unused zero bytes into the path.
    return buf.c_str();
}

}  // namespace

// Only references are kept here, so the settings and loops must outlive this object: the
// destructor still reaches into loops_.
Orvel::Orvel(framework::Settings& settings, framework::ModalLoops& loops, Platform platform)
    : settings_(settings), loops_(loops), platform_(std::move(platform)) {}

Orvel::~Orvel() { tearDown(); }

// Runs from the destructor and at the top of start, so it must cope with an object that is empty
// or half built; resetting an empty pointer does nothing. pictures_ and fileWork_ are left alone,
// and by the time they are replaced the window and documents that were given them are gone.
void Orvel::tearDown() {
    // Records go before their documents; documents before the windows that
    // show them; the windows before the main window they live in.
    recovery_.reset();
    // site_ was handed a reference to the FTP commands, so it has to go before ftp_.
    site_.reset();
    livePreview_.reset();
    spell_.reset();
    ftp_.reset();
    authoring_.reset();
    documents_.reset();
    windows_.reset();
    // loops_ belongs to the caller and holds a plain pointer to the window. It is cleared while
    // window_ still has the address to compare, and only if it is still this window.
    if (loops_.mainWindow() == window_.get()) loops_.setMainWindow(nullptr);
    window_.reset();
    // help_ may point at the launcher, so it is cleared before the launcher goes.
    help_ = nullptr;
    helpLauncher_.reset();
    // The table outlives the window, which holds a reference to it. Its handlers still refer to
    // parts destroyed above, so no command may be dispatched during this method.
    commands_.reset();
    // The idle step goes last because documents_ and spell_ were both given a pointer to it.
    if (loops_.idle() == idle_.get()) loops_.setIdle(nullptr);
    idle_.reset();
}

// May be called again on the same object, since whatever an earlier start built is dropped first.
// The order below follows who needs whom: a part is made only after those it takes by reference.
bool Orvel::start(const std::vector<std::string>& parameters) {
    tearDown();
    editor::followAssistiveTechnology();
    pictures_ = std::make_unique<framework::Pictures>();
    pictures_->load();

    // The values are copied into the shared settings_ before the parts that read it are built. The
    // recent files stay in s until documents_ exists to take them.
    const StartupSettings s = settings::readStartupSettings(common::ini::readIniFile(settings_.settingsFile));
    settings_.fileCase = s.fileCase;
    settings_.tagCase = s.tagCase;
    settings_.typing = s.typing;
    settings_.editor = s.editor;
    settings_.dictionary = s.dictionary;
    settings_.livePreview = s.livePreview;
    settings_.storedGeometry = s.window;

    framework::Prompter& prompter = platform_.prompter;
    const bool editorWorks = platform_.editorCheck ? platform_.editorCheck() : editor::editorControlWorks();
    if (!editorWorks) {
        prompter.message("Scintilla Error", "Unable to load Scintilla.dll", framework::MessageIcon::Error,
                         framework::MessageButtons::Ok);
        return false;
    }
    // Without its settings folder the editor still works; the user learns at
    // once that nothing of the settings will last.
    if (!settings_.settingsFolderProblem.empty())
        prompter.message("Orvel",
                         settings_.settingsFolderProblem +
                             "\nSettings and added words are not kept in this run, and help cannot be shown.",
                         framework::MessageIcon::Error, framework::MessageButtons::Ok);

    // Comes after the editor check, because a start that fails there must leave the settings file
    // untouched.
    help::writeHelpSettings(settings_);
    helpLauncher_ = help::makeLauncher(settings_, prompter);
    // A help service the platform gives (a test's recorder) is used instead.
    help_ = platform_.help ? platform_.help : helpLauncher_.get();

    commands_ = std::make_unique<framework::CommandTable>(loops_);
    idle_ = std::make_unique<framework::IdleStep>();
    loops_.setIdle(idle_.get());

    // The callback looks windows_ up at call time, as the child windows are made only later and
    // need this window's MDI area. While there are none it answers false, meaning not all closed.
    window_ = std::make_unique<MainWindow>(*commands_, loops_, settings_, *pictures_,
                                           [this] { return windows_ && windows_->closeAll(); });
    loops_.setMainWindow(window_.get());
    documents_ = std::make_unique<documents::Documents>(settings_, prompter, idle_.get(), platform_.availableMemory);
    // Large files are read and written beside the event loop, with a progress window.
    fileWork_ = std::make_unique<framework::ProgressWork>(loops_);
    documents_->setLongWork(fileWork_.get());
    windows_ = std::make_unique<windows::ChildWindows>(*window_->mdiArea(), *documents_, loops_);
    recovery_ = recovery::installRecovery(*documents_, prompter, settings_.recoveryFolder);
    commands_->setActiveWindow(windows_.get());
    documents_->recent() = documents::RecentFiles(s.recentFiles);
    // The signal is connected only on the next line, so the first captions are set directly.
    window_->updateRecentCaptions(documents_->recent());
    QObject::connect(documents_.get(), &documents::Documents::recentFilesChanged, window_.get(),
                     [this] { window_->updateRecentCaptions(documents_->recent()); });
    // Queued, so quit runs from the event loop after the handler that emitted the signal has
    // returned, not in the middle of it.
    QObject::connect(window_.get(), &MainWindow::quitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    framework::CommandTable& table = *commands_;
    documents_->registerCommands(table);
    windows_->registerCommands(table);
    registerEditCommands(table, *documents_);
    registerViewCommands(table, *documents_, settings_, prompter);
    registerWindowCommands(table, *window_);
    table.add(framework::cmd::Exit, framework::Needs::Nothing, [this](int) { window_->exitCommand(); });
    help::registerHelpCommands(table, *help_, loops_, settings_, platform_.opener);
    preview::installPreview(table, *documents_, *windows_, prompter, platform_.opener);
    livePreview_ = preview::installLivePreview(table, *documents_, *windows_, prompter, settings_, loops_);
    search::installSearch(table, *documents_, prompter, loops_);
    authoring_.reset(new authoring::Services{*documents_, prompter, settings_, loops_, *help_, windows_.get()});
    authoring::installAuthoring(table, *authoring_);
    styles::registerStyleCommands(table, *authoring_);
    styles::registerStylesDialog(table, *authoring_);
    frames::registerFrameCommands(table, *authoring_);
    typing::installTypingAids(table, *documents_, settings_);
    spell_ = spell::installSpell(
        table, spell::Services{*documents_, prompter, settings_, loops_, *help_, idle_.get(), windows_.get()});
    ftp_ = ftp::installFtp(table, ftp::Services{settings_, prompter, loops_, *help_, platform_.opener});
    site_ = site::installSite(table, *documents_, *windows_, prompter, settings_, loops_, *ftp_);

    // Placed before it is shown, so the window does not appear elsewhere and then jump.
    window_->placeFromSettings();
    window_->show();
    documents::tellOfInterruptedSaves(prompter);

    // Must precede the command-line file, whose own folder replaces this one when it is opened.
    settings_.documentFolder = settings_.firstDocumentFolder;
    openFromCommandLine(parameters);
    if (recovery_) recovery_->offerLeftRecords();
    spell_->startDictionaryLoad();
    return true;
}

// All parameters are joined into one name, so at most one file is opened. A relative name is taken
// from the process's working folder.
void Orvel::openFromCommandLine(const std::vector<std::string>& parameters) {
    const std::string joined = commandline::joinedFileName(parameters);
    if (joined.empty()) return;
    const std::string name = commandline::absoluteFileName(joined, currentFolder());
    const auto size = common::safefile::regularFileSize(name);
    framework::Prompter& prompter = platform_.prompter;
    // Tests whether a size was obtained, not its value: an empty file has size 0 and goes on to be
    // opened.
    if (!size) {
        prompter.message("Orvel", "Unable to load file\n" + name, framework::MessageIcon::None,
                         framework::MessageButtons::Ok);
        return;
    }
    // A file of exactly maxFileSize is still accepted.
    if (*size > commandline::maxFileSize) {
        prompter.message("Orvel", "File Too Large", framework::MessageIcon::Error, framework::MessageButtons::Ok);
        return;
    }
    documents_->openDocument(name);
    settings_.documentFolder = common::paths::folderPart(name);
}

// Does nothing when start failed before making the window. The parts stay alive, with the window
// only hidden, until tearDown destroys them.
void Orvel::shutdown() {
    if (!window_) return;
    window_->saveWindowGeometry();
    window_->hide();
    help::releaseHelpViewer(settings_, platform_.prompter, helpLauncher_.get());
    if (idle_) idle_->stop();
}

// The caller must have created the QApplication already. exec returns once the queued quit from
// the main window arrives; a failed start skips both the loop and shutdown.
int Orvel::run(const std::vector<std::string>& parameters) {
    if (!start(parameters)) return 0;
    QApplication::exec();
    shutdown();
    return 0;
}

}  // namespace app
