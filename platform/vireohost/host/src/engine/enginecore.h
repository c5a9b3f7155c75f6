#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <orla/mediadispatch/editingmode.h>
#include <vireohost/engineobjects.h>
#include <vireohost/enginetypes.h>

#include "engine/editingcopies.h"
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

    // The objects whose signals the core emits; held weakly, as they hold the core.
    void attach(std::weak_ptr<ProgramDispatch> dispatch, std::weak_ptr<OutputLayoutMgr> layouts);

    uint64_t addGroup(const std::string& name);
    uint64_t addProgram(uint64_t groupId, const ProgramSpec& details, Copies copies);
    uint64_t addLayer(uint64_t programId, const LayerSpec& details, Copies copies);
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

    void play(uint64_t programId, int32_t mode);
    void pause(uint64_t programId, int32_t mode);
    void stop(uint64_t programId, int32_t mode);
    void select(uint64_t groupId, uint64_t programId, int32_t mode);
    void globalPlay(int32_t mode);
    void globalPause(int32_t mode);
    void globalStop(int32_t mode);
    void switchEditingMode(int32_t mode);

    // A request (pause, stop) that moves a program copy to another play state.
    struct Transition;

private:
    // Runs body(signals) under the lock, then emits what it queued; returns what body returns.
    template <typename Body>
    auto change(Body&& body) {
        PendingSignals signals;
        if constexpr (std::is_void_v<std::invoke_result_t<Body&, PendingSignals&>>) {
            {
                const std::lock_guard lock(*_mutex);
                body(signals);
            }
            signals.emit();
        } else {
            auto result = [&] {
                const std::lock_guard lock(*_mutex);
                return body(signals);
            }();
            signals.emit();
            return result;
        }
    }
    // Queues emit(dispatch) for when the lock is released, if the dispatch still exists then.
    template <typename Emit>
    void toDispatch(PendingSignals& signals, Emit emit) const {
        signals.add([dispatch = _dispatch, emit = std::move(emit)] {
            if (const auto target = dispatch.lock()) {
                emit(*target);
            }
        });
    }

    using Programs = std::vector<std::shared_ptr<EngineProgram>>;

    void transition(const Transition& rule, uint64_t programId, int32_t mode);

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
    // The copies of the program that exist among those named, stage first.
    Programs copiesLocked(uint64_t programId, Copies copies) const;
    // Every program of the mode, in group order.
    Programs programsLocked(int32_t mode) const;
    std::shared_ptr<EngineProgram> currentProgramLocked(int32_t mode) const;
    uint64_t& currentIdOf(int32_t mode) { return _currentProgramIds[copyIndex(mode)]; }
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
};

}  // namespace vireo::host::detail
