// Widgets need an application object; the main window tests and the end-to-end tests run offscreen.
#include "HidController.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings.ini goes to a folder of our own.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QApplication app(argc, argv);
    // No test reaches for real USB devices: the simulated bus, empty until a test plugs in.
    HidController::useSimulatedBackend();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
