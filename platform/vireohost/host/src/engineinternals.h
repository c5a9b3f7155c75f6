/*
 * Holds the concrete objects behind the engine's dispatch and output interfaces, along with the
 * setup records used to build medias and programs. A program owns its program medias, each
 * wrapping one EngineMedia, and an output layout whose patch manager holds one patch per layer,
 * linked back by program media id. Ids and patch geometry are fixed at construction, while groups
 * hand their mutable program list straight to the core. Groups answer interface queries only for
 * the stage and preview editing modes.
 */
#pragma once

// The engine's object state, shared by the engine's sources only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <orla/mediadispatch/editingmode.h>
#include <orla/mediadispatch/iprogram.h>
#include <orla/mediaoutput/imediaoutputlayoutmgr.h>
#include <vireo/mediadispatch/imedia.h>
#include <vireohost/engineobjects.h>
#include <vireohost/enginetypes.h>

namespace vireo::host::detail {

inline bool isEditingMode(int32_t mode) {
    return mode == orla::mediadispatch::kStageMode || mode == orla::mediadispatch::kPreviewMode;
}

// Accepts every kind from kProgramMediaVideo to kProgramMediaLiveInput inclusive.
inline bool isLayerKind(int32_t kind) {
    return kind >= orla::mediadispatch::kProgramMediaVideo &&
           kind <= orla::mediadispatch::kProgramMediaLiveInput;
}

// A media's starting values; playState defaults to Stopped unless the creator sets it.
struct MediaSetup {
    uint64_t id = 0;
    std::string name;
    int32_t kind = 0;
    int64_t durationMs = 0;
    int32_t volume = 0;
    bool muted = false;
    EngineClock clock;
    vireo::mediadispatch::MediaPlayState playState = vireo::mediadispatch::MediaPlayState::Stopped;
};

struct ProgramSetup {
    uint64_t id = 0;
    uint64_t groupId = 0;
    ProgramSpec details;
};

class EngineProgramMedia final : public orla::mediadispatch::IProgramMedia {
public:
    EngineProgramMedia(uint64_t id, std::string name, std::shared_ptr<EngineMedia> media)
        : _id(id), _name(std::move(name)), _media(std::move(media)) {}

    uint64_t id() const override { return _id; }
    std::string name() const override { return _name; }
    std::shared_ptr<vireo::mediadispatch::IMedia> media() const override { return _media; }
    int32_t kind() const override { return _media->kind(); }
    // Reports stage mode whatever mode the engine is in.
    int32_t editingMode() const override { return orla::mediadispatch::kStageMode; }
    // Volume and mute belong to the media, so both views always agree.
    bool isMuted() const override { return _media->isMuted(); }
    int32_t volume() const override { return _media->volume(); }

    const std::shared_ptr<EngineMedia>& engineMedia() const { return _media; }

private:
    const uint64_t _id;
    const std::string _name;
    const std::shared_ptr<EngineMedia> _media;
};

class EngineOutputPatch final : public orla::mediaoutput::IOutputPatch {
public:
    // Geometry and lock flags are copied from the layer details; the level comes from the owning
    // layout.
    EngineOutputPatch(uint64_t id, uint64_t programMediaId, const LayerSpec& details, int32_t level)
        : _id(id),
          _programMediaId(programMediaId),
          _x(details.x),
          _y(details.y),
          _width(details.width),
          _height(details.height),
          _rotation(details.rotation),
          _level(level),
          _locked(details.patchLocked),
          _ratioLocked(details.ratioLocked) {}

    uint64_t id() const override { return _id; }
    uint64_t programMediaId() const override { return _programMediaId; }
    float x() const override { return _x; }
    float y() const override { return _y; }
    float width() const override { return _width; }
    float height() const override { return _height; }
    float rotation() const override { return _rotation; }
    int32_t level() const override { return _level; }
    bool isLocked() const override { return _locked; }
    bool isRatioLocked() const override { return _ratioLocked; }

private:
    const uint64_t _id;
    const uint64_t _programMediaId;
    const float _x;
    const float _y;
    const float _width;
    const float _height;
    const float _rotation;
    const int32_t _level;
    const bool _locked;
    const bool _ratioLocked;
};

class EnginePatchManager final : public orla::mediaoutput::IOutputPatchManager {
public:
    int32_t patchCount() const override { return static_cast<int32_t>(_patches.size()); }
    // An out-of-range index returns nullptr.
    std::shared_ptr<orla::mediaoutput::IOutputPatch> patchAt(int32_t index) const override {
        if (index < 0 || index >= patchCount()) {
            return nullptr;
        }
        return _patches[static_cast<std::size_t>(index)];
    }
    int32_t indexOf(uint64_t patchId) const override {
        for (std::size_t i = 0; i < _patches.size(); ++i) {
            if (_patches[i]->id() == patchId) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }

    // The first patch that shows the given program media, or -1 when none does.
    int32_t indexOfProgramMedia(uint64_t programMediaId) const {
        for (std::size_t i = 0; i < _patches.size(); ++i) {
            if (_patches[i]->programMediaId() == programMediaId) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }
    void append(std::shared_ptr<EngineOutputPatch> patch) { _patches.push_back(std::move(patch)); }

private:
    std::vector<std::shared_ptr<EngineOutputPatch>> _patches;
};

class EngineOutputLayout final : public orla::mediaoutput::IOutputLayout {
public:
    explicit EngineOutputLayout(uint64_t programId)
        : _programId(programId), _patches(std::make_shared<EnginePatchManager>()) {}

    uint64_t programId() const override { return _programId; }
    std::shared_ptr<orla::mediaoutput::IOutputPatchManager> patchManager() const override {
        return _patches;
    }

    // Mutable access, so the core can append patches.
    EnginePatchManager& patches() { return *_patches; }
    const EnginePatchManager& patches() const { return *_patches; }
    // Levels count the layers ever added, from 1, so a level never changes once given.
    int32_t takeNextLevel() { return _nextLevel++; }

private:
    const uint64_t _programId;
    const std::shared_ptr<EnginePatchManager> _patches;
    int32_t _nextLevel = 1;
};

class EngineProgramGroup final : public orla::mediadispatch::IProgramGroup {
public:
    EngineProgramGroup(uint64_t id, std::string name) : _id(id), _name(std::move(name)) {}

    uint64_t id() const override { return _id; }
    std::string name() const override { return _name; }
    void programs(std::vector<std::weak_ptr<orla::mediadispatch::IProgram>>& out,
                  int32_t editingMode) const override {
        // The output is cleared first, so an unknown mode leaves it empty.
        out.clear();
        if (!isEditingMode(editingMode)) {
            return;
        }
        // The caller receives weak pointers and does not share ownership of the programs.
        out.assign(_programs.begin(), _programs.end());
    }
    int32_t indexOf(uint64_t programId, int32_t editingMode) const override {
        // -1 both for an unknown mode and for a program not in this group.
        return isEditingMode(editingMode) ? position(programId) : -1;
    }

    int32_t position(uint64_t programId) const {
        for (std::size_t i = 0; i < _programs.size(); ++i) {
            if (_programs[i]->id() == programId) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }
    // Mutable access, so the core inserts and erases programs directly.
    std::vector<std::shared_ptr<EngineProgram>>& list() { return _programs; }
    const std::vector<std::shared_ptr<EngineProgram>>& list() const { return _programs; }

private:
    const uint64_t _id;
    const std::string _name;
    std::vector<std::shared_ptr<EngineProgram>> _programs;
};

}  // namespace vireo::host::detail

namespace vireo::host {

// The setup the media was made with, plus where its position stands.
struct EngineMedia::Impl : detail::MediaSetup {
    // Copies the whole setup; the held position and start reading both begin at 0.
    explicit Impl(const detail::MediaSetup& setup) : detail::MediaSetup(setup) {}

    // Position reached when it last stopped advancing (or was sought to).
    int64_t heldMs = 0;
    // Clock reading when it last started advancing; meaningful while playing.
    int64_t sinceMs = 0;

    int64_t position() const;
    // Freezes or restarts the position as the new state requires; stopping rewinds to 0.
    void changePlayState(vireo::mediadispatch::MediaPlayState next);
};

struct EngineProgram::Impl {
    uint64_t id = 0;
    uint64_t groupId = 0;
    std::string name;
    bool locked = false;
    bool followsStage = false;
    orla::mediadispatch::ProgramPlayState playState =
        orla::mediadispatch::ProgramPlayState::Stopped;
    std::vector<std::shared_ptr<detail::EngineProgramMedia>> medias;
    // addLayer dereferences this, so it must be set before any layer is added.
    std::shared_ptr<detail::EngineOutputLayout> layout;
};

}  // namespace vireo::host
