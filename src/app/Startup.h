// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown of the editor around the event loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct AppContext;
class CommandTable;
class DocumentManager;
class IdleStep;
class MainWindow;
class Pictures;
namespace help {
class HelpLauncher;
}
namespace ftp {
class FtpCommands;
}
namespace recovery {
class RecoveryKeeper;
}
namespace spell {
class SpellChecker;
}

class Orvel {
public:
    explicit Orvel(AppContext& ctx);
    ~Orvel();

    // Everything up to the event loop. False when the program must end at once
    // (no editing control): no window opened and the settings file untouched.
    bool start(const std::vector<std::string>& parameters);
    // Stores the window geometry and closes the main window.
    void shutdown();
    // start, the event loop, shutdown; the exit code (always 0).
    int run(const std::vector<std::string>& parameters);

    MainWindow* mainWindow() const { return window_.get(); }
    DocumentManager* documents() const;
    CommandTable& commands() const { return *commands_; }
    // The launcher of the help viewer (also behind ctx.help unless a test plugged in another).
    help::HelpLauncher* helpLauncher() const { return helpLauncher_.get(); }
    // The FTP commands and the account they transfer with.
    ftp::FtpCommands* ftp() const { return ftp_.get(); }
    // The keeper of recovery records, none when ctx.recoveryFolder is empty.
    recovery::RecoveryKeeper* recovery() const { return recovery_.get(); }

private:
    // Undoes a start: every part goes, and the context no longer points to any.
    void tearDown();
    void openFromCommandLine(const std::vector<std::string>& parameters);

    AppContext& ctx_;
    std::unique_ptr<Pictures> pictures_;
    std::unique_ptr<CommandTable> commands_;
    std::unique_ptr<IdleStep> idle_;
    std::unique_ptr<help::HelpLauncher> helpLauncher_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<spell::SpellChecker> spell_;
    std::unique_ptr<ftp::FtpCommands> ftp_;
    std::unique_ptr<recovery::RecoveryKeeper> recovery_;
};
