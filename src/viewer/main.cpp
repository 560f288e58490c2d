// SPDX-License-Identifier: GPL-3.0-or-later
// Pathlet's entry: platform set-up, then the viewer until it ends.
#include <unistd.h>
#include <QApplication>
#include <QFile>

#include "ViewerConfig.h"
#include "common/ProgramFolders.h"
#include "common/QtText.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerPrompts.h"

int main(int argc, char** argv) {
    // The web engine refuses to run as root with its sandbox on and would take
    // the whole program down; only root gets it switched off.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The editor finds this window by its X window id, so the viewer is an X
    // client whenever the session offers an X display (XWayland included).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The window's WM_CLASS carries this name; the editor checks it before it touches the window.
    QCoreApplication::setApplicationName("Pathlet");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // The editor's folder rule, so that both programs meet in one "Pathlet.ini";
    // started through a link, the program is still found in its own folder.
    const common::programfolders::Surroundings around = common::programfolders::processSurroundings();
    const common::programfolders::Folders folders =
        common::programfolders::locate(common::qttext::fromFileName(QCoreApplication::applicationDirPath()), around);
    viewer::MessageBoxPrompts prompts;
    if (folders.perUser) {
        const common::programfolders::FolderUse use = common::programfolders::prepareSettingsFolder(folders.settings);
        if (use != common::programfolders::FolderUse::Ready) {
            prompts.message(nullptr, "Pathlet",
                            common::qttext::toQString(common::programfolders::folderProblemText(use, folders.settings) +
                                                      "\nThe help cannot be shown."),
                            viewer::PromptIcon::Error);
            return 1;
        }
    }
    viewer::ViewerOptions options;
    options.programFolder = folders.program;
    options.settingsFolder = folders.settings;
    options.dataFolder = folders.data;
    options.browserModule = common::programfolders::moduleFile(folders.program, viewer::browserModuleName, around);
    options.makerAddress = viewer::makerAddress;
    viewer::Viewer viewer(options, prompts);
    if (viewer.start() != viewer::Viewer::StartResult::Running) return 1;
    QObject::connect(&viewer, &viewer::Viewer::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    return QApplication::exec();
}
