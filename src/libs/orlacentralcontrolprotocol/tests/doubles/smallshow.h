/*
 * Play-state constants and a small in-memory show for the tests. The constants turn the host's
 * enum values into the int32 form that playStateOf() returns, so tests can compare them directly.
 * SmallShow builds its groups, programs and layers once, in its constructor, and keeps the ids the
 * engine hands back, which its accessors pass back to the engine.
 */
#pragma once

#include <cstdint>

#include <vireohost/globalctrl.h>
#include <vireohost/mediaengine.h>
#include <vireohost/outputlayoutmgr.h>
#include <vireohost/programdispatch.h>

namespace orla::centralcontrol::testing {

// Play states as the host reports them.
inline constexpr int32_t kProgramPlaying =
    static_cast<int32_t>(orla::mediadispatch::ProgramPlayState::Playing);
inline constexpr int32_t kProgramPaused =
    static_cast<int32_t>(orla::mediadispatch::ProgramPlayState::Paused);
inline constexpr int32_t kProgramStopped =
    static_cast<int32_t>(orla::mediadispatch::ProgramPlayState::Stopped);
inline constexpr int32_t kMediaPlaying =
    static_cast<int32_t>(vireo::mediadispatch::MediaPlayState::Playing);
inline constexpr int32_t kMediaStopped =
    static_cast<int32_t>(vireo::mediadispatch::MediaPlayState::Stopped);

// A small show on the in-memory engine: group "A" with "p1" (two layers) and
// "p2" (one layer), group "B" with "p3" (no layer). "p1" starts on stage.
struct SmallShow {
    // The layer of p2 is added but its id is not kept, since no test field refers to it.
    SmallShow() {
        groupA = engine.addGroup("A");
        p1 = engine.addProgram(groupA, {"p1", false, false});
        p1Bottom = engine.addLayer(p1, layer("p1 bottom", 1));
        p1Top = engine.addLayer(p1, layer("p1 top", 2));
        p2 = engine.addProgram(groupA, {"p2", false, false});
        engine.addLayer(p2, layer("p2 only", 1));
        groupB = engine.addGroup("B");
        p3 = engine.addProgram(groupB, {"p3", false, false});
    }

    // Every layer lasts 60000 ms; only the name and kind vary per caller.
    static vireo::host::LayerSpec layer(const char* name, int32_t kind) {
        vireo::host::LayerSpec spec;
        spec.name = name;
        spec.kind = kind;
        spec.durationMs = 60000;
        return spec;
    }

    int32_t playStateOf(uint64_t programId) const { return engine.program(programId)->playState(); }
    // Returns 0 when the dispatch has no current program in stage mode.
    uint64_t onStage() const {
        const auto current =
            engine.programDispatch()->currentProgram(orla::mediadispatch::kStageMode);
        return current ? current->id() : 0;
    }

    vireo::host::MediaEngine engine;
    // Stay 0 until the constructor fills them with engine ids.
    uint64_t groupA = 0, groupB = 0;
    uint64_t p1 = 0, p2 = 0, p3 = 0;
    uint64_t p1Bottom = 0, p1Top = 0;
};

}  // namespace orla::centralcontrol::testing
