#include <gtest/gtest.h>

#include <QGuiApplication>

// The runtime needs an application on the main thread: that thread is the host thread of
// every QtRuntime the tests create. A GUI one, for the fonts of the stage picture's names, on
// the "minimal" platform with fonts: it needs no display and, unlike "offscreen", leaves no
// screen behind for LeakSanitizer to report.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
    }
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
