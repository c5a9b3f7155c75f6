#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <orla/mediadispatch/iprogramdispatch.h>
#include <vireohost/enginetypes.h>
#include <sigslot/signal.hpp>

namespace vireo::host {

// IProgramDispatch of the in-memory engine. Made by MediaEngine.
//
// Every program has a copy per editing mode (kStageMode, kPreviewMode). Operations taking a
// mode act on that mode's copies and that mode's current program; any other value finds
// nothing and changes nothing. Operations without one (currentGroupId, programIdAt, select,
// layers, layerIndexOf, layerAt) answer for the engine's current editing mode; seek takes the
// copy from each request's origin (kOriginStage is the stage copy).
//
// Program media operations name a program media by its group (ownerKey), program and id, and
// warn about a request that names none. A media played alone plays while its program does not;
// stopping it puts it back in step with its program, and the program's own play, pause and
// stop carry it along. Deleting announces each program media with programMediaAboutToBeDeleted
// (single deletions as edits, removeAllMedias as a batch) while it can still be looked up, then
// takes it and its patch away (the patches above move down a level) and emits
// outputPatchDeleted; a locked program is refused.
//
// Threading: every operation may be called from any thread (the engine's state is behind one
// lock). Signals are emitted on the thread that made the change, after the lock is released,
// so slots may call back into the engine; the in-memory host changes things on its host thread.
class ProgramDispatch final : public orla::mediadispatch::IProgramDispatch {
public:
    // Only the engine has a core to give.
    explicit ProgramDispatch(std::shared_ptr<detail::EngineCore> core);
    ~ProgramDispatch() override;
    ProgramDispatch(const ProgramDispatch&) = delete;
    ProgramDispatch& operator=(const ProgramDispatch&) = delete;

    int32_t editingMode() const override;
    uint64_t currentGroupId() const override;
    uint64_t programIdAt(uint64_t groupId, int32_t index) const override;
    std::shared_ptr<orla::mediadispatch::IProgram> currentProgram(
        int32_t editingMode) const override;
    std::shared_ptr<orla::mediadispatch::IProgram> programById(uint64_t programId,
                                                               int32_t editingMode) const override;
    std::shared_ptr<orla::mediadispatch::IProgramMedia> programMedia(
        uint64_t programMediaId, int32_t editingMode) const override;
    std::shared_ptr<orla::mediadispatch::IProgramGroup> programGroup(
        uint64_t groupId) const override;
    // Replaces the contents of out.
    void programGroups(
        std::vector<std::weak_ptr<orla::mediadispatch::IProgramGroup>>& out) const override;
    int32_t groupIndex(
        const std::shared_ptr<orla::mediadispatch::IProgramGroup>& group) const override;

    void play(const orla::mediadispatch::ProgramRequest& request) override;
    void pause(const orla::mediadispatch::ProgramRequest& request) override;
    void stop(const orla::mediadispatch::ProgramRequest& request) override;
    void select(uint64_t groupId, uint64_t programId) override;
    // Makes the program the current one of the given mode.
    void select(uint64_t groupId, uint64_t programId, int32_t editingMode);
    std::shared_ptr<orla::mediadispatch::IProgram> nextProgram(uint64_t groupId, uint64_t programId,
                                                               int32_t editingMode) const override;
    std::shared_ptr<orla::mediadispatch::IProgram> previousProgram(
        uint64_t groupId, uint64_t programId, int32_t editingMode) const override;
    void globalPlay(int32_t editingMode, int32_t reserved) override;
    void globalPause(int32_t editingMode, int32_t reserved) override;
    void globalStop(int32_t editingMode) override;

    // Replaces the contents of out.
    void layers(
        std::vector<std::shared_ptr<orla::mediadispatch::IProgramMedia>>& out) const override;
    int32_t layerIndexOf(uint64_t programMediaId) const override;
    std::shared_ptr<orla::mediadispatch::ILayer> layerAt(int32_t index) const override;
    std::shared_ptr<orla::mediadispatch::IProgram> programOwning(
        uint64_t programMediaId, int32_t editingMode) const override;

    void playAlone(const orla::mediadispatch::ProgramMediaRequest& request) override;
    void stopAlone(const orla::mediadispatch::ProgramMediaRequest& request) override;
    void seek(const std::vector<orla::mediadispatch::SeekRequest>& requests) override;
    void deleteProgramMedia(const orla::mediadispatch::ProgramMediaRequest& request,
                            int32_t origin) override;
    void removeAllMedias(uint64_t programId, int32_t editingMode, int32_t origin) override;
    // The resource's kind decides the layer's (a live input or network media is shown as a
    // live input, a presentation as one, anything else as a video or image); its duration
    // comes from its facts. The layer is an edit (ProgramMediaOrigin::Edit) whoever asks.
    std::shared_ptr<orla::mediadispatch::IProgramMedia> addMedia(
        uint64_t programId, int32_t editingMode,
        const std::shared_ptr<vireo::resource::IResource>& resource, int32_t origin) override;
    // The thumbnail of a program is the resource its topmost layer shows, found through the
    // resource finder; nullptr without one.
    std::shared_ptr<vireo::resource::IResource> programResource(int32_t requestKind,
                                                                uint64_t programId) const override;

    void setResourceFinder(ResourceFinder finder);

    // (id of the mode's new current program, 0 when there is none; editing mode)
    sigslot::signal<uint64_t, int32_t> currentProgramChanged;

private:
    std::shared_ptr<detail::EngineCore> _core;
    mutable std::mutex _finderMutex;
    ResourceFinder _finder;
};

}  // namespace vireo::host
