#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <orla/mediadispatch/editingmode.h>
#include <orla/mediadispatch/iprogramdispatch.h>
#include <vireohost/engineobjects.h>
#include <vireohost/enginetypes.h>

#include "engine/editingcopies.h"
#include "engine/enginelock.h"
#include "engine/enginestate.h"
#include "engine/pendingsignals.h"
#include "engine/programgroup.h"

namespace vireo::host {
class ProgramDispatch;
class OutputLayoutMgr;
}  // namespace vireo::host

namespace vireo::host::detail {

// The engine's state and every operation on it, shared by MediaEngine and the interface
// objects it hands out. Every public operation takes the engine's lock and may be called from
// any thread; a change emits its signals on the calling thread after releasing the lock.
// Operations taking a mode expect an editing mode (callers check it).
//
// Play control changes state in steps (stop the others, move the current program, start),
// each emitting before the next begins, so a slot sees the engine as it stands at its signal.
class EngineCore {
public:
    explicit EngineCore(EngineClock clock);

    // The engine's lock, for the objects beside the core that keep state under it.
    std::mutex& mutex() const { return *_mutex; }
    const EngineClock& clock() const { return _clock; }

    // The objects whose signals the core emits; held weakly, as they hold the core.
    void attach(std::weak_ptr<ProgramDispatch> dispatch, std::weak_ptr<OutputLayoutMgr> layouts);

    uint64_t addGroup(const std::string& name);
    // beforeProgramId 0 appends the program to the group, else it goes before that program.
    uint64_t addProgram(uint64_t groupId, const ProgramSpec& details, Copies copies,
                        uint64_t beforeProgramId = 0);
    uint64_t addLayer(uint64_t programId, const LayerSpec& details, Copies copies,
                      orla::mediadispatch::ProgramMediaOrigin origin =
                          orla::mediadispatch::ProgramMediaOrigin::Host);
    bool removeGroup(uint64_t groupId);
    bool renameGroup(uint64_t groupId, const std::string& name);
    bool moveProgram(uint64_t programId, int32_t index);
    bool removeLayer(uint64_t programMediaId, Copies copies);
    bool setContinuation(uint64_t programMediaId, uint64_t toProgramId, bool continues,
                         int32_t mode);
    int32_t reloadResource(uint64_t resourceId);
    bool addResource(const ResourceSpec& resource);
    std::optional<ResourceSpec> findResource(uint64_t resourceId) const;
    std::vector<ResourceSpec> resources() const;
    bool removeProgram(uint64_t programId, Copies copies);
    bool setProgramLocked(uint64_t programId, bool locked, Copies copies);
    bool renameProgram(uint64_t programId, const std::string& name, Copies copies);

    int32_t editingMode() const;
    std::vector<std::shared_ptr<EngineProgramGroup>> groups() const;
    std::shared_ptr<EngineProgramGroup> findGroup(uint64_t groupId) const;
    int32_t groupIndex(const orla::mediadispatch::IProgramGroup* group) const;
    std::shared_ptr<EngineProgram> findProgram(uint64_t programId, int32_t mode) const;
    std::shared_ptr<EngineProgramMedia> findProgramMedia(uint64_t programMediaId,
                                                         int32_t mode) const;
    std::shared_ptr<EngineMedia> findMedia(uint64_t mediaId, int32_t mode) const;
    std::size_t programCount(int32_t mode) const;
    std::shared_ptr<EngineProgram> currentProgram(int32_t mode) const;
    // Neighbour of the program within its group: step -1 or +1; nullptr at the ends.
    std::shared_ptr<EngineProgram> neighbour(uint64_t groupId, uint64_t programId, int step,
                                             int32_t mode) const;

    // These answer for the current editing mode.
    uint64_t currentGroupId() const;
    uint64_t programIdAt(uint64_t groupId, int32_t index) const;
    std::shared_ptr<EngineProgram> findProgramInCurrentMode(uint64_t programId) const;
    std::vector<std::shared_ptr<EngineProgramMedia>> layers() const;
    int32_t layerIndexOf(uint64_t programMediaId) const;
    // Id of the current program when it has a layer at index, else 0.
    uint64_t programWithLayerAt(int32_t index) const;

    // The program media at index of the program's copy in mode; nullptr when there is none.
    std::shared_ptr<EngineProgramMedia> programMediaAt(uint64_t programId, int32_t index,
                                                       int32_t mode) const;
    std::shared_ptr<EngineProgram> programOwning(uint64_t programMediaId, int32_t mode) const;

    void play(uint64_t programId, int32_t mode);
    void pause(uint64_t programId, int32_t mode);
    void stop(uint64_t programId, int32_t mode);
    void select(uint64_t groupId, uint64_t programId, int32_t mode);
    void globalPlay(int32_t mode);
    void globalPause(int32_t mode);
    void globalStop(int32_t mode);
    void switchEditingMode(int32_t mode);

    // Program medias: mode is the request's editing mode.
    void playAlone(const orla::mediadispatch::ProgramMediaRequest& request);
    void stopAlone(const orla::mediadispatch::ProgramMediaRequest& request);
    void seek(const orla::mediadispatch::SeekRequest& request, int32_t mode);
    // False when nothing was deleted (unknown program media, locked program).
    bool deleteProgramMedia(const orla::mediadispatch::ProgramMediaRequest& request);
    void removeAllMedias(uint64_t programId, int32_t mode);

    // Patches of the current editing mode's copies.
    void setPatchesLocked(const std::vector<uint64_t>& patchIds, bool locked);
    bool setPatchSelected(uint64_t patchId, bool selected);
    bool isLockGuarded() const;
    void setLockGuarded(bool guarded);

    // General commands, on the current editing mode's copies. kNoPatch names the patch the
    // operator selected in the current program.
    static constexpr uint64_t kNoPatch = UINT64_MAX;
    bool fullScreen(uint64_t patchId);
    struct Replacement {
        bool success = false;
        // The patch showing the resource: the one named, or the new layer's.
        uint64_t patchId = kNoPatch;
    };
    // Puts the resource on the patch's layer, or on a new layer on top of the current program.
    Replacement replaceMedia(uint64_t patchId, uint64_t resourceId, bool newLayer);
    // A layer showing the resource on top of every copy of the program, the resource joining
    // the library when it is new to it. The program media id, 0 when the program is unknown
    // or locked.
    uint64_t addResourceLayer(uint64_t programId, const ResourceSpec& resource);

    // A request (pause, stop) that moves a program copy to another play state.
    struct Transition;

private:
    // Runs body(signals) under the engine's lock, then emits what it queued.
    template <typename Body>
    auto change(Body&& body) {
        return changeLocked(*_mutex, std::forward<Body>(body));
    }
    // Queue emit(target) for when the lock is released, if the target still exists then.
    template <typename Emit>
    void toDispatch(PendingSignals& signals, Emit emit) const {
        queueOn(signals, _dispatch, std::move(emit));
    }
    template <typename Emit>
    void toLayouts(PendingSignals& signals, Emit emit) const {
        queueOn(signals, _layouts, std::move(emit));
    }

    using Programs = std::vector<std::shared_ptr<EngineProgram>>;

    void transition(const Transition& rule, uint64_t programId, int32_t mode);

    // A program media named by a request, with the program copy holding it.
    struct Requested {
        std::shared_ptr<EngineProgram> program;
        std::shared_ptr<EngineProgramMedia> programMedia;
    };

    // The rest runs with the lock held.
    uint64_t nextId() { return _nextId++; }
    // Applies update to the state of each named copy of the program (it tells whether it
    // changed that copy), queues changed() of each copy changed and, when any was, logs
    // "program '<name>' (<id>) <what>". The copies changed; nullopt, with a warning naming the
    // operation, when none of the named copies exists.
    template <typename Update>
    std::optional<Programs> updateCopiesLocked(uint64_t programId, Copies copies,
                                               const char* operation, const std::string& what,
                                               PendingSignals& signals, Update update);
    std::shared_ptr<EngineProgramGroup> findGroupLocked(uint64_t groupId) const;
    std::shared_ptr<EngineProgram> findProgramLocked(uint64_t programId, int32_t mode) const;
    std::shared_ptr<EngineProgram> programOwningLocked(uint64_t programMediaId, int32_t mode) const;
    // The copies of the program that exist among those named, stage first.
    Programs copiesLocked(uint64_t programId, Copies copies) const;
    // Every program of the mode, in group order.
    Programs programsLocked(int32_t mode) const;
    std::shared_ptr<EngineProgram> currentProgramLocked(int32_t mode) const;
    uint64_t& currentIdOf(int32_t mode) { return _currentProgramIds[copyIndex(mode)]; }
    struct AddedLayer {
        uint64_t programMediaId = 0;
        uint64_t patchId = 0;
    };
    // Appends the layer on top of each program copy given (all one program's); queues
    // programMediaAdded and outputPatchsAdded for each.
    AddedLayer addLayerLocked(const Programs& programs, const LayerSpec& details,
                              orla::mediadispatch::ProgramMediaOrigin origin,
                              PendingSignals& signals);
    // A media of the spec with the next id; the caller fills in the rest.
    MediaSetup mediaSetupLocked(const MediaSpec& spec);
    std::shared_ptr<EngineProgramMedia> makeProgramMediaLocked(const EngineProgram::Impl& program,
                                                               uint64_t programMediaId,
                                                               const std::string& name,
                                                               uint64_t resourceId,
                                                               const MediaSetup& media) const;
    // Lets a presentation report its page changes through its program media (none: empty).
    static void ownLocked(const std::shared_ptr<EngineMedia>& media,
                          std::weak_ptr<orla::mediadispatch::IProgramMedia> owner);
    const ResourceSpec* findResourceLocked(uint64_t resourceId) const;
    // The program copy whose layout holds the patch, nullptr when none does.
    std::shared_ptr<EngineProgram> programShowingLocked(uint64_t patchId, int32_t mode) const;
    void setPlayingAlone(const orla::mediadispatch::ProgramMediaRequest& request, bool alone);
    // nullopt, with a warning naming the operation, when the request names no program media.
    std::optional<Requested> requestedLocked(
        const orla::mediadispatch::ProgramMediaRequest& request, const char* operation) const;
    // Takes the program medias (and their patches) out of the program copy; returns those
    // that were there and queues outputPatchDeleted when there were any.
    std::vector<std::shared_ptr<EngineProgramMedia>> removeMediasLocked(
        uint64_t programId, int32_t mode, const std::vector<uint64_t>& programMediaIds,
        PendingSignals& signals);
    // The patch of the mode's copies with that id, nullptr when there is none.
    std::shared_ptr<EngineOutputPatch> findPatchLocked(uint64_t patchId, int32_t mode) const;
    void setMediaStateLocked(const std::shared_ptr<EngineMedia>& media,
                             vireo::mediadispatch::MediaPlayState next, PendingSignals& signals);
    // Sets the copy's and its medias' states and logs; queues the signals, medias first.
    void applyPlayStateLocked(const std::shared_ptr<EngineProgram>& program,
                              orla::mediadispatch::ProgramPlayState next, PendingSignals& signals);
    void setCurrentLocked(int32_t mode, uint64_t programId, PendingSignals& signals);
    // The first program of the first group, 0 when there is none.
    uint64_t firstProgramIdLocked(int32_t mode) const;
    // Makes the first program of the first group current when nothing is.
    void ensureCurrentLocked(int32_t mode, PendingSignals& signals);

    const std::shared_ptr<std::mutex> _mutex;
    const EngineClock _clock;
    std::weak_ptr<ProgramDispatch> _dispatch;
    std::weak_ptr<OutputLayoutMgr> _layouts;
    std::vector<std::shared_ptr<EngineProgramGroup>> _groups;
    uint64_t _nextId;
    std::array<uint64_t, kCopyCount> _currentProgramIds{};
    int32_t _editingMode = orla::mediadispatch::kStageMode;
    bool _lockGuarded = false;
    std::vector<ResourceSpec> _resources;
    // Layers that keep playing into another program: (program media id, mode) -> program id.
    std::map<std::pair<uint64_t, int32_t>, uint64_t> _continuations;
};

}  // namespace vireo::host::detail
