// SPDX-License-Identifier: GPL-3.0-or-later
// Orvel's entry: platform set-up, the folders and the platform's services, start-up, loop and shutdown.
#include <unistd.h>
#include <QApplication>
#include <QFile>

#include "app/Startup.h"
#include "common/ProgramFolders.h"
#include "common/QtText.h"
#include "framework/ModalLoops.h"
#include "framework/QtPrompter.h"
#include "framework/Settings.h"
#include "recovery/RecoveryFolder.h"

int main(int argc, char** argv) {
    // The web engine refuses to run as root with its sandbox on and would take
    // the whole program down; only root gets it switched off.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The help viewer's window is found and raised over X, so the editor is an
    // X client whenever the session offers an X display (XWayland included).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // No shared OpenGL context: it would be created at start-up (about 13 MB and
    // 70 ms, for the software renderer) only to serve the web engine, which is
    // loaded when the first preview opens and then composites without it.
    // Every piece of the command line belongs to the file name: copied before
    // the application object takes the toolkit's own options (-reverse, -style,
    // ...) out of it. Toolkit options given through the environment still work.
    std::vector<std::string> parameters;
    for (int i = 1; i < argc; ++i) parameters.emplace_back(argv[i]);
    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    framework::Settings settings;
    // Started through a link (~/bin/orvel), the program is still found in its own folder.
    const common::programfolders::Surroundings around = common::programfolders::processSurroundings();
    const common::programfolders::Folders folders =
        common::programfolders::locate(common::qttext::fromFileName(QCoreApplication::applicationDirPath()), around);
    settings.setFolders(folders, around.home);
    if (folders.perUser)
        settings.settingsFolderProblem = common::programfolders::folderProblemText(
            common::programfolders::prepareSettingsFolder(folders.settings), folders.settings);
    settings.recoveryFolder = recovery::recoveryFolderPath();
    framework::ModalLoops loops;
    framework::QtPrompter prompter(loops);
    framework::QtDesktopOpener opener;

    app::Orvel orvel(settings, loops, app::Platform{prompter, opener});
    return orvel.run(parameters);
}
