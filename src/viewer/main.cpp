// Pathlet's entry: platform set-up, then the viewer until it ends.
#include <QApplication>
#include <QFile>
#include <unistd.h>

#include "ViewerConfig.h"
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

    viewer::ViewerOptions options;
    options.programFolder = qttext::fromFileName(QCoreApplication::applicationDirPath()) + "/";
    options.browserModule = options.programFolder + viewer::browserModuleName;
    options.makerAddress = viewer::makerAddress;
    viewer::MessageBoxPrompts prompts;
    viewer::Viewer viewer(options, prompts);
    if (viewer.start() != viewer::Viewer::StartResult::Running) return 1;
    QObject::connect(&viewer, &viewer::Viewer::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    return QApplication::exec();
}
