// The X11 keyboard hook on a real X server: run under xvfb-run (see CMakeLists.txt); without a
// display or xdotool the test is skipped.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include "keyboardhook/x11keyboardhook.h"

namespace orla::core {
namespace {

bool waitFor(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

TEST(X11KeyboardHook, SeesTheShortcutsTypedAnywhere) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || std::system("command -v xdotool >/dev/null")) {
        GTEST_SKIP() << "needs an X display and xdotool";
    }
    std::vector<HookKey> seen;
    X11KeyboardHook hook;
    ASSERT_TRUE(hook.start([&seen](HookKey key) { seen.push_back(key); }));
    // Plain keys and other combinations are no shortcuts; the last key marks the end.
    ASSERT_EQ(std::system("xdotool key h Left ctrl+Up ctrl+Left ctrl+h ctrl+Right"), 0);
    ASSERT_TRUE(waitFor([&seen] { return seen.size() >= 3; }));
    EXPECT_EQ(seen, (std::vector<HookKey>{HookKey::CtrlLeft, HookKey::CtrlH, HookKey::CtrlRight}));
}

}  // namespace
}  // namespace orla::core

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
