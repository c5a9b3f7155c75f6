/*
 * Picks the process's desktop-wide keyboard hook: the X11 backend when DISPLAY is set, otherwise
 * one whose start only warns and fails. One lazily made backend is kept per process, and it can be
 * replaced.
 */
#include "keyboardhook/keyboardhook.h"

#include <QDebug>

#include "keyboardhook/x11keyboardhook.h"

namespace orla::core {

namespace {

// Where the desktop cannot show its keys: the window's own shortcuts still work.
class NoKeyboardHook final : public KeyboardHookBackend {
public:
    bool start(KeyHandler) override {
        qWarning() << "keyboard hook: no X display, the desktop-wide shortcuts are off";
        return false;
    }
};

}  // namespace

std::unique_ptr<KeyboardHookBackend> makeDesktopKeyboardHook() {
    // Unset and empty both count as no display.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return std::make_unique<NoKeyboardHook>();
    }
    return std::make_unique<X11KeyboardHook>();
}

namespace {

std::unique_ptr<KeyboardHookBackend>& processHook() {
    static std::unique_ptr<KeyboardHookBackend> hook;
    return hook;
}

}  // namespace

KeyboardHookBackend& processKeyboardHook() {
    auto& hook = processHook();
    if (!hook) {
        hook = makeDesktopKeyboardHook();
    }
    return *hook;
}

// Replacing the hook destroys the previous one; a null here makes the next processKeyboardHook
// call build the desktop's hook again.
void setProcessKeyboardHook(std::unique_ptr<KeyboardHookBackend> hook) {
    processHook() = std::move(hook);
}

}  // namespace orla::core
