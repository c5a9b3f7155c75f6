#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <orla/mediadispatch/editingmode.h>
#include <orla/mediadispatch/iprogram.h>
#include <orla/mediadispatch/programmediarecords.h>
#include <vireo/resource/iresource.h>
#include <sigslot/signal.hpp>

namespace orla::mediadispatch {

// What play, pause and stop act on.
struct ProgramRequest {
    uint64_t groupId = 0;
    uint64_t programId = 0;
    int32_t editingMode = kStageMode;
    double fadeSeconds = 0.0;
    bool fromTimeline = false;
    std::string origin;
    bool keepPosition = false;
};

// Names one program media of one program, as the dispatcher's media operations take it.
struct ProgramMediaRequest {
    uint64_t ownerKey = 0;
    uint64_t programId = 0;
    uint64_t programMediaId = 0;
    int32_t editingMode = kStageMode;
};

// Who asks for a change of the program medias; 4096 is an operator or controller at the stage.
inline constexpr int32_t kOriginStage = 4096;

// What programResource is asked for: the picture a program is shown with in lists.
inline constexpr int32_t kProgramThumbnailResource = 2;

// Moves one program media to a position of its timeline.
struct SeekRequest {
    uint64_t programId = 0;
    uint64_t programMediaId = 0;
    int32_t origin = kOriginStage;
    int64_t positionMs = 0;
};

// The engine's programs: groups, the current program of each editing mode, play control.
// Operations may be called from any thread; signals are emitted on the host thread.
class IProgramDispatch {
public:
    virtual ~IProgramDispatch() = default;

    virtual int32_t editingMode() const = 0;
    virtual uint64_t currentGroupId() const = 0;
    // Id of the program at `index` of the group, 0 when there is none.
    virtual uint64_t programIdAt(uint64_t groupId, int32_t index) const = 0;
    virtual std::shared_ptr<IProgram> currentProgram(int32_t editingMode) const = 0;
    virtual std::shared_ptr<IProgram> programById(uint64_t programId,
                                                  int32_t editingMode) const = 0;
    virtual std::shared_ptr<IProgramMedia> programMedia(uint64_t programMediaId,
                                                        int32_t editingMode) const = 0;
    virtual std::shared_ptr<IProgramGroup> programGroup(uint64_t groupId) const = 0;
    virtual void programGroups(std::vector<std::weak_ptr<IProgramGroup>>& out) const = 0;
    // Position of the group among all groups, -1 when unknown.
    virtual int32_t groupIndex(const std::shared_ptr<IProgramGroup>& group) const = 0;

    virtual void play(const ProgramRequest& request) = 0;
    virtual void pause(const ProgramRequest& request) = 0;
    virtual void stop(const ProgramRequest& request) = 0;
    virtual void select(uint64_t groupId, uint64_t programId) = 0;
    virtual std::shared_ptr<IProgram> nextProgram(uint64_t groupId, uint64_t programId,
                                                  int32_t editingMode) const = 0;
    virtual std::shared_ptr<IProgram> previousProgram(uint64_t groupId, uint64_t programId,
                                                      int32_t editingMode) const = 0;
    virtual void globalPlay(int32_t editingMode, int32_t reserved) = 0;
    virtual void globalPause(int32_t editingMode, int32_t reserved) = 0;
    virtual void globalStop(int32_t editingMode) = 0;

    // The layers of the current program, bottom first.
    virtual void layers(std::vector<std::shared_ptr<IProgramMedia>>& out) const = 0;
    // Layer index of a program media of the current program, -1 when it has none.
    virtual int32_t layerIndexOf(uint64_t programMediaId) const = 0;
    // The layer at `index` of the current program, bottom first; nullptr when there is none.
    virtual std::shared_ptr<ILayer> layerAt(int32_t index) const = 0;
    // The program a program media belongs to, in that editing mode.
    virtual std::shared_ptr<IProgram> programOwning(uint64_t programMediaId,
                                                    int32_t editingMode) const = 0;

    // Plays one program media on its own, or stops playing it so.
    virtual void playAlone(const ProgramMediaRequest& request) = 0;
    virtual void stopAlone(const ProgramMediaRequest& request) = 0;
    virtual void seek(const std::vector<SeekRequest>& requests) = 0;
    // Removes one program media from its program, or every one of a program.
    virtual void deleteProgramMedia(const ProgramMediaRequest& request, int32_t origin) = 0;
    virtual void removeAllMedias(uint64_t programId, int32_t editingMode, int32_t origin) = 0;
    // Puts the resource on top of the program's layers, in every copy of the program. Returns
    // the new program media of the given mode's copy; nullptr when the program is unknown or
    // locked, or the resource cannot be shown.
    virtual std::shared_ptr<IProgramMedia> addMedia(
        uint64_t programId, int32_t editingMode,
        const std::shared_ptr<vireo::resource::IResource>& resource, int32_t origin) = 0;
    // A resource that stands for the program (requestKind kProgramThumbnailResource: its
    // thumbnail); nullptr when it has none or the kind is unknown.
    virtual std::shared_ptr<vireo::resource::IResource> programResource(
        int32_t requestKind, uint64_t programId) const = 0;

    // A new program; it exists in every editing mode under the same id.
    sigslot::signal<std::weak_ptr<IProgram>> programAdded;
    // (program id) The program is gone from every editing mode.
    sigslot::signal<uint64_t> programRemoved;
    // (program copy, new ProgramPlayState value, editing mode of the copy)
    sigslot::signal<std::shared_ptr<IProgram>, int32_t, int32_t> programPlayStateChanged;
    // (program id, group id, locked, editing mode of the copy)
    sigslot::signal<uint64_t, uint64_t, bool, int32_t> programLockChanged;
    sigslot::signal<std::weak_ptr<IProgramGroup>> groupAdded;
    // (group id, group) Emitted while the group and its programs can still be looked up.
    sigslot::signal<uint64_t, std::weak_ptr<IProgramGroup>> groupAboutToBeDeleted;
    // (group id, program media id, program id, program media, true when it was put on top of
    // the program's layers, true when it joined a running program and plays at once, origin)
    sigslot::signal<uint64_t, uint64_t, uint64_t, std::weak_ptr<IProgramMedia>, bool, bool,
                    AddedProgramMediaFrom>
        programMediaAdded;
    // Emitted while the program media can still be looked up.
    sigslot::signal<const STDeleteProgramMediaInfo&, DeleteProgramMediaFrom>
        programMediaAboutToBeDeleted;
    sigslot::signal<const STContinuationMediaInfo&> continuationMediaChanged;
};

}  // namespace orla::mediadispatch
