// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown of the editor around the event loop, and the wiring of every part.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/AuthoringServices.h"
#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/HelpService.h"
#include "framework/IdleStep.h"
#include "framework/ModalLoops.h"
#include "framework/Pictures.h"
#include "framework/ProgressWork.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "ftp/Ftp.h"
#include "help/HelpLauncher.h"
#include "preview/LivePreview.h"
#include "recovery/Recovery.h"
#include "site/SiteCommands.h"
#include "spell/SpellChecker.h"
#include "windows/ChildWindows.h"

namespace app {

class MainWindow;

// The platform's services the program is given; tests give scripted ones.
struct Platform {
    framework::Prompter& prompter;
    framework::DesktopOpener& opener;
    // Shows help topics; none: the help viewer's launcher.
    framework::HelpService* help = nullptr;
    // Checks that an editing control can be made; none: the real check.
    std::function<bool()> editorCheck;
    // Bytes of memory the machine has free, asked before each file is loaded;
    // none: the system's own figure.
    documents::Documents::MemoryProbe availableMemory;
};

class Orvel {
public:
    // `settings` holds the folders; start-up reads the rest into it. `loops`
    // is the one the prompter guards its boxes with.
    Orvel(framework::Settings& settings, framework::ModalLoops& loops, Platform platform);
    ~Orvel();

    // Everything up to the event loop. False when the program must end at once
    // (no editing control): no window opened and the settings file untouched.
    bool start(const std::vector<std::string>& parameters);
    // Stores the window geometry and closes the main window.
    void shutdown();
    // start, the event loop, shutdown; the exit code (always 0).
    int run(const std::vector<std::string>& parameters);

    // The running program's parts, none before start.
    MainWindow* mainWindow() const { return window_.get(); }
    documents::Documents* documents() const { return documents_.get(); }
    windows::ChildWindows* windows() const { return windows_.get(); }
    framework::CommandTable& commands() const { return *commands_; }
    framework::IdleStep* idle() const { return idle_.get(); }
    // What shows help topics: the one the platform gave, or the launcher.
    framework::HelpService* help() const { return help_; }
    // The launcher of the help viewer.
    help::HelpLauncher* helpLauncher() const { return helpLauncher_.get(); }
    // The FTP commands and the account they transfer with.
    ftp::FtpCommands* ftp() const { return ftp_.get(); }
    // The keeper of recovery records, none when the settings name no recovery folder.
    recovery::RecoveryKeeper* recovery() const { return recovery_.get(); }
    spell::SpellChecker* spell() const { return spell_.get(); }
    // The Site menu's checks and their results window.
    site::SiteCommands* site() const { return site_.get(); }
    // What reloads previews after a save or a pause in typing.
    preview::LivePreview* livePreview() const { return livePreview_.get(); }
    // What the authoring, style and frame commands work with.
    const authoring::Services* authoring() const { return authoring_.get(); }

private:
    // Undoes a start: every part goes, in the order that lets each leave cleanly.
    void tearDown();
    void openFromCommandLine(const std::vector<std::string>& parameters);

    framework::Settings& settings_;
    framework::ModalLoops& loops_;
    Platform platform_;
    framework::HelpService* help_ = nullptr;
    std::unique_ptr<framework::Pictures> pictures_;
    std::unique_ptr<framework::CommandTable> commands_;
    std::unique_ptr<framework::IdleStep> idle_;
    std::unique_ptr<help::HelpLauncher> helpLauncher_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<framework::ProgressWork> fileWork_;
    std::unique_ptr<documents::Documents> documents_;
    std::unique_ptr<windows::ChildWindows> windows_;
    std::unique_ptr<authoring::Services> authoring_;
    std::unique_ptr<spell::SpellChecker> spell_;
    std::unique_ptr<ftp::FtpCommands> ftp_;
    std::unique_ptr<recovery::RecoveryKeeper> recovery_;
    std::unique_ptr<preview::LivePreview> livePreview_;
    std::unique_ptr<site::SiteCommands> site_;
};

}  // namespace app
