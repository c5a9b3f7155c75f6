#pragma once

// The state behind the engine's objects, shared by the engine's sources only. Everything that
// can change sits behind the engine's lock (one mutex, shared by the engine and every object
// it made); what never changes once made is read without it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <orla/mediadispatch/editingmode.h>
#include <orla/mediadispatch/iprogram.h>
#include <vireo/mediadispatch/imedia.h>
#include <vireohost/engineobjects.h>
#include <vireohost/enginetypes.h>

#include "output/outputobjects.h"

namespace vireo::host::detail {

// A copy of a value guarded by the engine's lock.
template <typename T>
T lockedRead(std::mutex& engineMutex, const T& value) {
    const std::lock_guard lock(engineMutex);
    return value;
}

inline bool isLayerKind(int32_t kind) {
    return kind >= orla::mediadispatch::kProgramMediaVideo &&
           kind <= orla::mediadispatch::kProgramMediaLiveInput;
}

struct MediaSetup {
    std::shared_ptr<std::mutex> engineMutex;
    uint64_t id = 0;
    std::string name;
    int32_t kind = 0;
    int32_t editingMode = orla::mediadispatch::kStageMode;
    int64_t durationMs = 0;
    int32_t volume = 0;
    bool muted = false;
    EngineClock clock;
    vireo::mediadispatch::MediaPlayState playState = vireo::mediadispatch::MediaPlayState::Stopped;
};

struct ProgramSetup {
    std::shared_ptr<std::mutex> engineMutex;
    uint64_t id = 0;
    uint64_t groupId = 0;
    int32_t editingMode = orla::mediadispatch::kStageMode;
    ProgramSpec details;
};

// Never changes once made: volume and mute belong to the media, so both views always agree.
class EngineProgramMedia final : public orla::mediadispatch::IProgramMedia {
public:
    EngineProgramMedia(uint64_t id, std::string name, std::shared_ptr<EngineMedia> media)
        : _id(id), _name(std::move(name)), _media(std::move(media)) {}

    uint64_t id() const override { return _id; }
    std::string name() const override { return _name; }
    std::shared_ptr<vireo::mediadispatch::IMedia> media() const override { return _media; }
    int32_t kind() const override { return _media->kind(); }
    int32_t editingMode() const override { return _media->editingMode(); }
    bool isMuted() const override { return _media->isMuted(); }
    int32_t volume() const override { return _media->volume(); }

    const std::shared_ptr<EngineMedia>& engineMedia() const { return _media; }

private:
    const uint64_t _id;
    const std::string _name;
    const std::shared_ptr<EngineMedia> _media;
};

}  // namespace vireo::host::detail

namespace vireo::host {

// The setup the media was made with, plus where its position stands. Id, name, kind, mode and
// clock never change; the rest is guarded by the engine's lock.
struct EngineMedia::Impl : detail::MediaSetup {
    explicit Impl(const detail::MediaSetup& setup) : detail::MediaSetup(setup) {}

    // Position reached when it last stopped advancing (or was sought to).
    int64_t heldMs = 0;
    // Clock reading when it last started advancing; meaningful while playing.
    int64_t sinceMs = 0;

    // Lock held, like the two below.
    int64_t position() const;
    // Freezes or restarts the position as the new state requires; stopping rewinds to 0.
    void changePlayState(vireo::mediadispatch::MediaPlayState next);
    // Keeps the position where it is now while the duration changes; false when unchanged.
    bool changeDuration(int64_t durationMs);
};

// Id, group, mode, follow flag and layout never change; the rest is guarded by the engine's
// lock.
struct EngineProgram::Impl {
    std::shared_ptr<std::mutex> engineMutex;
    uint64_t id = 0;
    uint64_t groupId = 0;
    int32_t editingMode = orla::mediadispatch::kStageMode;
    bool followsStage = false;
    std::shared_ptr<detail::EngineOutputLayout> layout;
    std::string name;
    bool locked = false;
    orla::mediadispatch::ProgramPlayState playState =
        orla::mediadispatch::ProgramPlayState::Stopped;
    std::vector<std::shared_ptr<detail::EngineProgramMedia>> medias;
};

}  // namespace vireo::host
