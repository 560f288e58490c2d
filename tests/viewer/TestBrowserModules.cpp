// SPDX-License-Identifier: GPL-3.0-or-later
// Browser modules that fail: one whose entry makes no view, and (built without ENTRY) one that has no entry at all.
#include <QtGlobal>

class QWidget;
namespace viewer {
class BrowserView;
}

#ifdef WITH_ENTRY
extern "C" Q_DECL_EXPORT viewer::BrowserView* pathletCreateBrowserView(QWidget*) { return nullptr; }
#else
extern "C" Q_DECL_EXPORT int somethingElse() { return 0; }
#endif
