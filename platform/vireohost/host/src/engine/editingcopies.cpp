/*
 * Translates a Copies choice into the editing modes it covers, and picks the log suffix for a mode
 * or a choice.
 */
#include "engine/editingcopies.h"

namespace vireo::host::detail {

using orla::mediadispatch::kPreviewMode;
using orla::mediadispatch::kStageMode;

std::vector<int32_t> modesOf(Copies copies) {
    switch (copies) {
        case Copies::Stage:
            return {kStageMode};
        case Copies::Preview:
            return {kPreviewMode};
        // Both, and any value outside the enum, falls through to both modes, stage first.
        case Copies::Both:
            break;
    }
    return {kStageMode, kPreviewMode};
}

const char* copySuffix(int32_t mode) {
    return mode == kPreviewMode ? " in preview" : "";
}

// Stage and Both map to the stage mode, so only Preview alone gets a suffix.
const char* copySuffix(Copies copies) {
    return copySuffix(copies == Copies::Preview ? kPreviewMode : kStageMode);
}

}  // namespace vireo::host::detail
