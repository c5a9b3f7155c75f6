#pragma once

// The state behind the engine's objects, shared by the engine's sources only. Everything that
// can change sits behind the engine's lock (one mutex, shared by the engine and every object
// it made); what never changes once made is read without it.

#include <cstddef>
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

#include "engine/enginelock.h"
#include "engine/playhead.h"
#include "output/outputobjects.h"

namespace vireo::host::detail {

inline bool isLayerKind(int32_t kind) {
    return kind >= orla::mediadispatch::kProgramMediaVideo &&
           kind <= orla::mediadispatch::kProgramMediaLiveInput;
}

// Durations are 0 or more, and a presentation has a page at least; others are clamped.
inline bool hasValidTimes(const MediaSpec& spec) {
    return spec.durationMs >= 0 && spec.pageCount >= 1;
}

struct MediaSetup {
    std::shared_ptr<std::mutex> engineMutex;
    uint64_t id = 0;
    std::string name;
    int32_t kind = 0;
    int32_t editingMode = orla::mediadispatch::kStageMode;
    int64_t durationMs = 0;
    int32_t pageCount = 1;
    int32_t volume = 0;
    bool muted = false;
    EngineClock clock;
    vireo::mediadispatch::MediaPlayState playState = vireo::mediadispatch::MediaPlayState::Stopped;
};

// A presentation for a setup of that kind, a plain media otherwise.
std::shared_ptr<EngineMedia> makeMedia(const MediaSetup& setup);

struct ProgramSetup {
    std::shared_ptr<std::mutex> engineMutex;
    std::weak_ptr<OutputLayoutMgr> layouts;
    uint64_t id = 0;
    uint64_t groupId = 0;
    int32_t editingMode = orla::mediadispatch::kStageMode;
    ProgramSpec details;
};

// One layer's program media in one program copy. Volume and mute belong to the media, so both
// views always agree. Id, program and owner never change; the media it shows (replaced with
// another resource), its name and resource are guarded by the engine's lock.
class EngineProgramMedia final : public orla::mediadispatch::IProgramMedia {
public:
    EngineProgramMedia(std::shared_ptr<std::mutex> engineMutex, uint64_t id, uint64_t programId,
                       uint64_t ownerKey, std::string name, uint64_t resourceId,
                       std::shared_ptr<EngineMedia> media)
        : _mutex(std::move(engineMutex)),
          _id(id),
          _programId(programId),
          _ownerKey(ownerKey),
          _name(std::move(name)),
          _resourceId(resourceId),
          _media(std::move(media)) {}

    uint64_t id() const override { return _id; }
    std::string name() const override { return lockedRead(*_mutex, _name); }
    std::shared_ptr<vireo::mediadispatch::IMedia> media() const override { return engineMedia(); }
    int32_t kind() const override { return engineMedia()->kind(); }
    int32_t editingMode() const override { return engineMedia()->editingMode(); }
    bool isMuted() const override { return engineMedia()->isMuted(); }
    int32_t volume() const override { return engineMedia()->volume(); }
    void setMuted(bool muted) override { engineMedia()->setMuted(muted); }
    uint64_t programId() const override { return _programId; }
    uint64_t ownerKey() const override { return _ownerKey; }
    uint64_t resourceId() const override { return lockedRead(*_mutex, _resourceId); }

    std::shared_ptr<EngineMedia> engineMedia() const { return lockedRead(*_mutex, _media); }

    // Lock held.
    const std::string& nameLocked() const { return _name; }
    const std::shared_ptr<EngineMedia>& mediaLocked() const { return _media; }
    uint64_t resourceIdLocked() const { return _resourceId; }
    void replaceLocked(std::string name, uint64_t resourceId, std::shared_ptr<EngineMedia> media) {
        _name = std::move(name);
        _resourceId = resourceId;
        _media = std::move(media);
    }

private:
    const std::shared_ptr<std::mutex> _mutex;
    const uint64_t _id;
    const uint64_t _programId;
    const uint64_t _ownerKey;
    std::string _name;
    uint64_t _resourceId;
    std::shared_ptr<EngineMedia> _media;
};

}  // namespace vireo::host::detail

namespace vireo::host {

// Id, name, kind, mode and clock never change; the rest is guarded by the engine's lock.
struct EngineMedia::Impl {
    explicit Impl(const detail::MediaSetup& setup);

    // Lock held.
    vireo::mediadispatch::MediaPlayState state() const { return head.state; }
    void changeState(vireo::mediadispatch::MediaPlayState next) { head.changeState(next, clock()); }

    const std::shared_ptr<std::mutex> engineMutex;
    const uint64_t id;
    const std::string name;
    const int32_t kind;
    const int32_t editingMode;
    const EngineClock clock;
    int32_t volume;
    bool muted;
    detail::PlayHead head;
};

// The page count never changes; the rest is guarded by the engine's lock.
struct EnginePresentation::Pages {
    int32_t count = 1;
    int32_t current = 1;
    // The program media showing it, whose slideChanged reports page changes; set by the
    // engine, reset when the layer shows another media.
    std::weak_ptr<orla::mediadispatch::IProgramMedia> owner;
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

    // Lock held. nullptr when the program has no such program media.
    std::shared_ptr<detail::EngineProgramMedia> programMedia(uint64_t programMediaId) const {
        for (const auto& programMedia : medias) {
            if (programMedia->id() == programMediaId) {
                return programMedia;
            }
        }
        return nullptr;
    }
    // Lock held. nullptr when the index is not one of its layers.
    std::shared_ptr<detail::EngineProgramMedia> programMediaAt(int32_t index) const {
        return index >= 0 && static_cast<std::size_t>(index) < medias.size()
                   ? medias[static_cast<std::size_t>(index)]
                   : nullptr;
    }
};

}  // namespace vireo::host
