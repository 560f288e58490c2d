// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry for the help viewer's tests: the platform set-up the viewer program makes, then the tests.
#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <cstdlib>

#include "viewer/ViewerChild.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // A test run again as a child that must meet the permission checks of an
    // ordinary user: as root it becomes the nobody user before anything starts.
    if (std::getenv(viewer::viewertest::unprivilegedChild) && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(viewer::viewertest::nobodyGroup) != 0 ||
         setuid(viewer::viewertest::nobodyUser) != 0))
        return 3;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
