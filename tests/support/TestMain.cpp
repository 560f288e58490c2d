// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry for suites that need an application object and a display platform.
#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
    // Headless unless the caller chose a platform (an X server, for example).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
