#include <gtest/gtest.h>

#include <QCoreApplication>

// Qt Multimedia finds its audio plug-ins through the application object.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
