#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <vireohost/engineobjects.h>
#include <vireohost/enginetypes.h>
#include <vireohost/globalctrl.h>
#include <vireohost/outputlayoutmgr.h>
#include <vireohost/programdispatch.h>

namespace vireo::host {

// An in-memory media engine: groups of programs, each program a stack of layers (media shown
// through output patches), play states, the program on stage and the editing mode.
//
// Threading: the engine and every object it hands out live on the host thread and are used
// only there; nothing inside locks.
//
// Ids: every object (group, program, media, program media, output patch) gets the next value
// of one counter starting at kFirstId, so a show built the same way always has the same ids.
// addLayer takes three: the media, then the program media, then the patch.
//
// The program on stage: when there is none, it is the first program of the first group (so
// it is set as soon as that group gets a program, and again when the one on stage is removed).
//
// Every change a controller can cause is logged at info, one line each, e.g.
// "program 'Opening' (1002) playing".
class MediaEngine {
public:
    static constexpr uint64_t kFirstId = 1001;

    // An empty clock means std::chrono::steady_clock.
    explicit MediaEngine(EngineClock clock = {});
    ~MediaEngine();
    MediaEngine(const MediaEngine&) = delete;
    MediaEngine& operator=(const MediaEngine&) = delete;

    // Each shares the engine's state, so it stays safe to use after the engine is gone.
    std::shared_ptr<ProgramDispatch> programDispatch() const;
    std::shared_ptr<OutputLayoutMgr> outputLayoutMgr() const;
    std::shared_ptr<GlobalCtrl> globalCtrl() const;

    // Building. Each returns the new object's id, or 0 (with a warning logged) when the owner
    // is unknown or the details are invalid (unknown layer kind). Out-of-range volume and negative
    // durations are clamped.
    uint64_t addGroup(const std::string& name);
    uint64_t addProgram(uint64_t groupId, const ProgramSpec& details);
    // Appends a layer on top of the program; returns the program media id.
    uint64_t addLayer(uint64_t programId, const LayerSpec& details);
    // A playing or paused program is stopped first. False when unknown.
    bool removeProgram(uint64_t programId);
    // False when unknown; emits the lock signals only when the lock changes.
    bool setProgramLocked(uint64_t programId, bool locked);
    bool renameProgram(uint64_t programId, const std::string& name);

    // Lookups, nullptr when unknown.
    std::shared_ptr<EngineProgram> program(uint64_t programId) const;
    std::shared_ptr<EngineMedia> media(uint64_t mediaId) const;
    std::shared_ptr<EngineMedia> mediaOfLayer(uint64_t programMediaId) const;
    std::size_t groupCount() const;
    std::size_t programCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vireo::host
