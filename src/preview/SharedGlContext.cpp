// SPDX-License-Identifier: GPL-3.0-or-later
// The one place that reaches into the toolkit to give the web engine its shared OpenGL context late.
//
// The web engine composites through the toolkit's program-wide shared OpenGL
// context and wants the attribute Qt::AA_ShareOpenGLContexts. The supported
// way, setting the attribute before the application object is made, has the
// toolkit create that context at every start: about 13 MB and 70 ms for the
// software renderer, in every run, previews or not. So the context is made here,
// as the toolkit itself would have made it, through its internal setter (there
// is no public one), just before the engine first loads, and the attribute is
// set then. The toolkit warns that the attribute "must be set before
// QCoreApplication is created": true for programs that rely on the toolkit to
// make the context, not here, where it exists before anything looks at the
// attribute; that one warning is kept out of the program's output.
// tests/preview checks every assumption made here, so a toolkit that changes
// under it fails the suite instead of failing users.
#include "preview/SharedGlContext.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Exported by QtGui, not declared in its public headers.
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace preview {

namespace {

QtMessageHandler previousHandler = nullptr;

void dropLateAttributeWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.contains(QLatin1String("AA_ShareOpenGLContexts")) &&
        message.contains(QLatin1String("must be set before QCoreApplication is created")))
        return;
    if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

void provideSharedGlContext() {
    if (QOpenGLContext::globalShareContext() && QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) return;
    if (!QOpenGLContext::globalShareContext()) {
        // Lives until the program ends, as the toolkit's own would.
        auto* context = new QOpenGLContext;
        context->setFormat(QSurfaceFormat::defaultFormat());
        context->create();
        qt_gl_set_global_share_context(context);
    }
    previousHandler = qInstallMessageHandler(dropLateAttributeWarning);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

}  // namespace preview
