// SPDX-License-Identifier: GPL-3.0-or-later
// The browser module lives beside the program and is loaded when the first preview opens,
// so the web engine costs nothing at start-up.
#include "preview/BrowserLoader.h"

#include <QCoreApplication>
#include <QLibrary>

#include "common/BrowserView.h"
#include "common/ProgramFolders.h"
#include "common/QtText.h"
#include "preview/SharedGlContext.h"

namespace preview {

namespace {

struct Module {
    bool tried = false;
    common::browser::CreateBrowserView create = nullptr;
    std::string error;
};

Module& module() {
    static Module m;
    if (!m.tried) {
        m.tried = true;
        provideSharedGlContext();
        // Never unloaded: views made by it may live until the program ends.
        QLibrary lib(common::qttext::toFileName(
            common::programfolders::moduleFile(common::qttext::fromFileName(QCoreApplication::applicationDirPath()),
                                               browserModuleName, common::programfolders::processSurroundings())));
        if (lib.load())
            m.create = reinterpret_cast<common::browser::CreateBrowserView>(lib.resolve(createBrowserViewSymbol));
        if (!m.create) m.error = common::qttext::toBytes(lib.errorString());
    }
    return m;
}

}  // namespace

common::browser::BrowserView* createBrowserView(QWidget* parent, std::string& error) {
    Module& m = module();
    if (!m.create) {
        error = m.error;
        return nullptr;
    }
    return m.create(parent);
}

}  // namespace preview
