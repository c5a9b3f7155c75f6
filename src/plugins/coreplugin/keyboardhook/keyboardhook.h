#pragma once

#include <functional>
#include <memory>

namespace orla::core {

// The desktop-wide shortcuts the main window follows whichever window has the focus.
enum class HookKey : int { CtrlH = 0, CtrlLeft = 1, CtrlRight = 2 };

// Sees key presses anywhere on the desktop without taking them from the window they go to.
// One per process: the desktop has one keyboard.
class KeyboardHookBackend {
public:
    using KeyHandler = std::function<void(HookKey)>;

    virtual ~KeyboardHookBackend() = default;

    // Starts reporting the shortcuts. `onKey` runs on the thread that called start, which must
    // run a Qt event loop. False, with a warning, when the desktop offers no way to see them.
    virtual bool start(KeyHandler onKey) = 0;
};

// The desktop's backend: X11's RECORD extension when an X display is named; otherwise one
// that reports nothing.
std::unique_ptr<KeyboardHookBackend> makeDesktopKeyboardHook();

// The process's hook, made on first use: the desktop's, unless another was put in place
// before (tests put a fake there).
KeyboardHookBackend& processKeyboardHook();
void setProcessKeyboardHook(std::unique_ptr<KeyboardHookBackend> hook);

}  // namespace orla::core
