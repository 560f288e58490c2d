// Orvel's entry: platform set-up, the program context, start-up, loop and shutdown.
#include <QApplication>
#include <QFile>
#include <unistd.h>

#include "app/AppContext.h"
#include "app/MainWindow.h"
#include "app/QtPrompter.h"
#include "app/Startup.h"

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
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    AppContext ctx;
    ctx.setProgramFolder(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    QtPrompter prompter([&ctx]() -> QWidget* {
        if (QWidget* modal = QApplication::activeModalWidget()) return modal;
        return ctx.mainWindow;
    });
    QtDesktopOpener opener;
    ctx.prompter = &prompter;
    ctx.opener = &opener;

    std::vector<std::string> parameters;
    for (int i = 1; i < argc; ++i) parameters.emplace_back(argv[i]);
    Orvel orvel(ctx);
    return orvel.run(parameters);
}
