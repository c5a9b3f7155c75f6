#pragma once

#include "keyboardhook/keyboardhook.h"

namespace orla::core::testing {

// The desktop's shortcuts as a test types them: the handler the window gave, to call.
class FakeKeyboardHook final : public KeyboardHookBackend {
public:
    bool start(KeyHandler onKey) override {
        handler = std::move(onKey);
        return true;
    }
    KeyHandler handler;
};

}  // namespace orla::core::testing
