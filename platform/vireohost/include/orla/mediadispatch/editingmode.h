#pragma once

#include <cstdint>

namespace orla::mediadispatch {

// The engine keeps two copies of every program: the one on stage (shown on the
// wall) and the one being edited in preview. Controllers address the stage copy.
inline constexpr int32_t kStageMode = 4096;
inline constexpr int32_t kPreviewMode = 4097;

// Host play-state values of a program.
enum class ProgramPlayState : int32_t { Stopped = 0, Playing = 2, Paused = 3 };

}  // namespace orla::mediadispatch
