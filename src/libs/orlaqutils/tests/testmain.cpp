#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>

// The position check needs a GUI application with screens; the offscreen platform gives one
// everywhere, also when the binary is started by hand.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QCoreApplication::setOrganizationName(QStringLiteral("orgtest"));
    QCoreApplication::setApplicationName(QStringLiteral("apptest"));
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
