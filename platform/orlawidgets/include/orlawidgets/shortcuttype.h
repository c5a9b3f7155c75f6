#pragma once

#include <cstdint>

namespace orla::widgets {

// The configurable shortcuts a button can stand for; the settings library keeps the key bound
// to each value.
enum class EnumShortCutType : int32_t {
    None = 0,
    RecoverDefaultLayout = 193,
    SaveLayout = 194,
    ManageLayouts = 195,
};

}  // namespace orla::widgets
