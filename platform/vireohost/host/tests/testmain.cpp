#include <gtest/gtest.h>

#include <QGuiApplication>

#include <vireohost/headlessplatform.h>

// The runtime needs an application on the main thread: that thread is the host thread of
// every QtRuntime the tests create. A GUI one, for the fonts of the stage picture's names,
// without a display.
int main(int argc, char** argv) {
    vireo::host::chooseHeadlessPlatform(false);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
