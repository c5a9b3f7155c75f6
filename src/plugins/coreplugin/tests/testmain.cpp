#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "qtwarnings.h"

// The plug-in writes its settings and user folders under the user's data folder: the tests
// get one of their own, gone when they end. Its widgets need no display (the offscreen
// platform). A Qt warning no test expects is a failure.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (!home.isValid()) {
        return 1;
    }
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    orla::core::testing::failOnUnexpectedQtWarnings();
    return RUN_ALL_TESTS();
}
