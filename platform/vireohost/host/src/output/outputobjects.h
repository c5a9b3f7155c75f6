#pragma once

// The output side of one program copy: its patches, their manager and its layout.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <orla/mediaoutput/imediaoutputlayoutmgr.h>
#include <vireohost/enginetypes.h>

namespace vireo::host::detail {

// Never changes once made, so it needs no lock.
class EngineOutputPatch final : public orla::mediaoutput::IOutputPatch {
public:
    EngineOutputPatch(uint64_t id, uint64_t programMediaId, const LayerSpec& details,
                      int32_t level);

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

// The patch list grows while others read it, so reads take the engine's lock; operations
// marked "lock held" are the engine's, called with that lock taken.
class EnginePatchManager final : public orla::mediaoutput::IOutputPatchManager {
public:
    explicit EnginePatchManager(std::shared_ptr<std::mutex> engineMutex);

    int32_t patchCount() const override;
    std::shared_ptr<orla::mediaoutput::IOutputPatch> patchAt(int32_t index) const override;
    int32_t indexOf(uint64_t patchId) const override;

    // Lock held.
    int32_t indexOfProgramMedia(uint64_t programMediaId) const;
    void append(std::shared_ptr<EngineOutputPatch> patch);

private:
    const std::shared_ptr<std::mutex> _mutex;
    std::vector<std::shared_ptr<EngineOutputPatch>> _patches;
};

class EngineOutputLayout final : public orla::mediaoutput::IOutputLayout {
public:
    EngineOutputLayout(std::shared_ptr<std::mutex> engineMutex, uint64_t programId);

    uint64_t programId() const override { return _programId; }
    std::shared_ptr<orla::mediaoutput::IOutputPatchManager> patchManager() const override {
        return _patches;
    }

    EnginePatchManager& patches() { return *_patches; }
    const EnginePatchManager& patches() const { return *_patches; }
    // Lock held. Levels count the layers ever added, from 1, so a level never changes once
    // given.
    int32_t takeNextLevel() { return _nextLevel++; }

private:
    const uint64_t _programId;
    const std::shared_ptr<EnginePatchManager> _patches;
    int32_t _nextLevel = 1;
};

}  // namespace vireo::host::detail
