#pragma once

#include <QString>

namespace orla::core {

// Whether a shortcut text goes out to the window's listeners: any non-empty one, and while
// shortcuts are held back only those that must keep working (copy, paste, arrows with
// modifiers, undo, Esc, Space, ...).
bool shortCutGoesOut(const QString& text, bool held);

}  // namespace orla::core
