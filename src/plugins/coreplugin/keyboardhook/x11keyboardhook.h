#pragma once

#include <memory>

#include "keyboardhook/keyboardhook.h"

namespace orla::core {

// Follows the X server's key events through the RECORD extension, on two connections of its
// own (one to set up and stop the recording, one the events stream in on) and a thread that
// reads them. Control is tracked from the recorded presses and releases of both Control keys;
// an H, Left or Right press while it is down is a shortcut. Nothing is grabbed.
class X11KeyboardHook final : public KeyboardHookBackend {
public:
    X11KeyboardHook();
    ~X11KeyboardHook() override;

    bool start(KeyHandler onKey) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::core
