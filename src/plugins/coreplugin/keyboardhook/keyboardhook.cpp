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
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return std::make_unique<NoKeyboardHook>();
    }
    return std::make_unique<X11KeyboardHook>();
}

}  // namespace orla::core
