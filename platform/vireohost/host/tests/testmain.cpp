#include <gtest/gtest.h>

#include <QCoreApplication>

// The runtime needs a QCoreApplication on the main thread: that thread is the host thread of
// every QtRuntime the tests create.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
