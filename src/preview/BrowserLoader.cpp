// The browser module lives beside the program and is loaded when the first preview opens,
// so the web engine costs nothing at start-up.
#include "preview/BrowserLoader.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include "common/BrowserView.h"

// The toolkit's program-wide shared OpenGL context (exported by QtGui; the
// application makes one at start only when asked to before it is created).
QOpenGLContext* qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace preview {

namespace {

struct Module {
    bool tried = false;
    browser::CreateBrowserView create = nullptr;
    std::string error;
};

// The web engine composites through the program-wide shared OpenGL context.
// The application does not make one at start (it costs memory and time every
// run, with or without previews), so it is made here, as the application would
// have made it, just before the engine first loads; it lives until the end.
void provideSharedGlContext() {
    if (qt_gl_global_share_context()) return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

Module& module() {
    static Module m;
    if (!m.tried) {
        m.tried = true;
        provideSharedGlContext();
        // Never unloaded: views made by it may live until the program ends.
        QLibrary lib(QCoreApplication::applicationDirPath() + "/" + browserModuleName);
        if (lib.load())
            m.create = reinterpret_cast<browser::CreateBrowserView>(lib.resolve(createBrowserViewSymbol));
        if (!m.create) m.error = lib.errorString().toStdString();
    }
    return m;
}

}  // namespace

browser::BrowserView* createBrowserView(QWidget* parent, std::string& error) {
    Module& m = module();
    if (!m.create) {
        error = m.error;
        return nullptr;
    }
    return m.create(parent);
}

}  // namespace preview
