#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <orla/mediadispatch/editingmode.h>
#include <vireohost/engineobjects.h>
#include <vireohost/enginetypes.h>

#include "engineinternals.h"

namespace vireo::host {
class ProgramDispatch;
class OutputLayoutMgr;
}  // namespace vireo::host

namespace vireo::host::detail {

// The engine's state and every operation on it, shared by MediaEngine and the interface
// objects it hands out. Host thread only, no locking. Operations that emit work on snapshots
// of the program lists, so slots may call back into the engine.
class EngineCore {
public:
    explicit EngineCore(EngineClock clock);

    // The objects whose signals the core emits; held weakly, as they hold the core.
    void attach(std::weak_ptr<ProgramDispatch> dispatch, std::weak_ptr<OutputLayoutMgr> layouts);

    uint64_t addGroup(const std::string& name);
    uint64_t addProgram(uint64_t groupId, const ProgramSpec& details);
    uint64_t addLayer(uint64_t programId, const LayerSpec& details);
    bool removeProgram(uint64_t programId);
    bool setProgramLocked(uint64_t programId, bool locked);
    bool renameProgram(uint64_t programId, const std::string& name);

    int32_t editingMode() const { return _editingMode; }
    const std::vector<std::shared_ptr<EngineProgramGroup>>& groups() const { return _groups; }
    std::vector<std::shared_ptr<EngineProgram>> allPrograms() const;
    std::shared_ptr<EngineProgramGroup> findGroup(uint64_t groupId) const;
    std::shared_ptr<EngineProgram> findProgram(uint64_t programId) const;
    std::shared_ptr<EngineProgramMedia> findProgramMedia(uint64_t programMediaId) const;
    std::shared_ptr<EngineMedia> findMedia(uint64_t mediaId) const;
    std::shared_ptr<EngineProgram> currentProgram() const;
    uint64_t currentGroupId() const;
    // Neighbour of the program within its group: step -1 or +1; nullptr at the ends.
    std::shared_ptr<EngineProgram> neighbour(uint64_t groupId, uint64_t programId, int step) const;
    int32_t layerIndexOf(uint64_t programMediaId) const;

    void play(uint64_t programId);
    void pause(uint64_t programId);
    void stop(uint64_t programId);
    void select(uint64_t groupId, uint64_t programId);
    void globalPlay();
    void globalPause();
    void globalStop();
    void switchEditingMode(int32_t mode);

private:
    uint64_t nextId() { return _nextId++; }
    // Sets the program's and its medias' states, logs, then emits (medias first).
    void applyPlayState(const std::shared_ptr<EngineProgram>& program,
                        orla::mediadispatch::ProgramPlayState next);
    void setCurrent(uint64_t programId);
    // The first program of the first group, 0 when there is none.
    uint64_t firstProgramId() const;
    // Puts the first program of the first group on stage when nothing is there.
    void ensureCurrent();

    EngineClock _clock;
    std::weak_ptr<ProgramDispatch> _dispatch;
    std::weak_ptr<OutputLayoutMgr> _layouts;
    std::vector<std::shared_ptr<EngineProgramGroup>> _groups;
    uint64_t _nextId;
    uint64_t _currentProgramId = 0;
    int32_t _editingMode = orla::mediadispatch::kStageMode;
};

}  // namespace vireo::host::detail
