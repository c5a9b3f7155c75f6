#pragma once

// The engine keeps one copy of every program per editing mode; these map modes to copies.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <orla/mediadispatch/editingmode.h>
#include <vireohost/enginetypes.h>

namespace vireo::host::detail {

inline constexpr std::size_t kCopyCount = 2;

inline bool isEditingMode(int32_t mode) {
    return mode == orla::mediadispatch::kStageMode || mode == orla::mediadispatch::kPreviewMode;
}

// Index of a mode's copy in per-copy arrays; mode must be an editing mode.
inline std::size_t copyIndex(int32_t mode) {
    return mode == orla::mediadispatch::kPreviewMode ? 1 : 0;
}

// The editing modes whose copies a building step changes, stage first.
std::vector<int32_t> modesOf(Copies copies);

// Appended to log lines about the preview copy, so lines about the stage read as they always
// have: "program 'Opening' (1002) playing in preview".
const char* copySuffix(int32_t mode);
// " in preview" when a building step names the preview copy alone.
const char* copySuffix(Copies copies);

}  // namespace vireo::host::detail
