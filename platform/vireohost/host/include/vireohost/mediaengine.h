#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <orla/mediadispatch/editingmode.h>
#include <orla/mediadispatch/programmediarecords.h>
#include <vireohost/engineobjects.h>
#include <vireohost/enginetypes.h>
#include <vireohost/globalctrl.h>
#include <vireohost/linkmgr.h>
#include <vireohost/outputlayoutmgr.h>
#include <vireohost/outputmgr.h>
#include <vireohost/programdispatch.h>
#include <vireohost/timeline.h>

namespace vireo::host {

// An in-memory media engine: groups of programs, each program a stack of layers (media shown
// through output patches), play states, the current program of each editing mode and the
// editing mode; beside them the output as a whole (GlobalCtrl), a media library of resources a
// layer's media can be replaced with, the timeline, the physical outputs and the link to an
// external show controller.
//
// Copies: every program exists twice under one id, a stage copy (kStageMode) and a preview
// copy (kPreviewMode). Each copy has its own program medias (with the same ids in both), media
// objects (play state, position, volume, mute, presentation page), output layout and patches
// (geometry, level, lock, selection), so playing or muting one copy leaves the other as it is.
// Edits without a mode of their own (general commands, patch locks) act on the current editing
// mode's copies. The rest (global state, library, timeline, outputs, link) is engine-wide. Each
// mode has its own current program. Building changes both copies unless told otherwise (Copies),
// which tests use to make them differ.
//
// Threading: the engine's state sits behind one lock that every object it hands out shares,
// so every operation here and on those objects may be called from any thread (a stage-picture
// thread reads while the host thread plays). Changes emit their signals on the calling thread
// once the lock is released, so slots may call back into the engine. The replacement media
// server makes every change on its host thread, so that is where its signals arrive.
//
// Ids: every group and program, and every layer's media, program media and output patch (one
// id each, shared by the two copies), gets the next value of one counter starting at kFirstId,
// so a show built the same way always has the same ids. addLayer takes three: the media, then
// the program media, then the patch; a replaced media takes one. Resources keep the ids they
// are given.
//
// The current program of a mode: when there is none, it is the first program of the first
// group (so it is set as soon as that group gets a program, and again when the current one is
// removed).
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
    std::shared_ptr<Timeline> timeline() const;
    std::shared_ptr<OutputMgr> outputMgr() const;
    std::shared_ptr<LinkMgr> linkMgr() const;

    // Building. Each returns the new object's id, or 0 (with a warning logged) when the owner
    // is unknown (has none of the named copies) or the details are invalid (unknown layer
    // kind). Out-of-range volume and negative durations are clamped. A program made in one copy
    // only never gets the other.
    uint64_t addGroup(const std::string& name);
    // Emits programAdded once, then the group's programAppended for each copy made.
    uint64_t addProgram(uint64_t groupId, const ProgramSpec& details, Copies copies = Copies::Both);
    // As addProgram, but the program goes before another of the group, which every named copy
    // must have (else 0); the group emits programInserted for each copy.
    uint64_t insertProgram(uint64_t groupId, uint64_t beforeProgramId, const ProgramSpec& details,
                           Copies copies = Copies::Both);
    // Appends a layer on top of each named copy of the program; returns the program media id.
    // Its resource, when it names one, must be in the library. Emits programMediaAdded (with
    // the origin: Host while a show is built, Edit for an operator's addition) and
    // outputPatchsAdded for each copy.
    uint64_t addLayer(uint64_t programId, const LayerSpec& details, Copies copies = Copies::Both,
                      orla::mediadispatch::ProgramMediaOrigin origin =
                          orla::mediadispatch::ProgramMediaOrigin::Host);
    // Adds a resource to the media library. False, with a warning, for id 0, an id taken or an
    // unknown kind; a negative duration or a page count below 1 is clamped.
    bool addResource(const ResourceSpec& resource);
    // A playing or paused copy is stopped first. The group emits programDeleted for each copy
    // taken out; programRemoved is emitted once no copy is left. False when none of the named
    // copies exists.
    bool removeProgram(uint64_t programId, Copies copies = Copies::Both);
    // Emits groupAboutToBeDeleted while the group can still be looked up, then removes its
    // programs as removeProgram does, then the group. False for an unknown group.
    bool removeGroup(uint64_t groupId);
    // Emits the group's renamed when the name changes. False for an unknown group.
    bool renameGroup(uint64_t groupId, const std::string& name);
    // Moves the program to place `index` (from 0) of its group, in both copies; emits the
    // group's programsReordered once when the order changed. False for an unknown program or a
    // place either copy's list does not have.
    bool moveProgram(uint64_t programId, int32_t index);
    // Deletes the layer from each named copy of the program holding it, as a controller's
    // deletion does (programMediaAboutToBeDeleted, origin Edit, naming the program; a locked
    // program keeps its layer). False when no copy lost it.
    bool removeLayer(uint64_t programMediaId, Copies copies = Copies::Both);
    // Lets a layer of the mode's copy carry on playing into another program (continues true),
    // or stops it doing so; emits continuationMediaChanged when that changes. The engine only
    // records it: playback is unchanged. False for an unknown layer or target program.
    bool setContinuation(uint64_t programMediaId, uint64_t toProgramId, bool continues,
                         int32_t editingMode = orla::mediadispatch::kStageMode);
    // Loads the resource again: each layer showing it, in both copies, gets a new media object
    // (one new id per layer) keeping its audio and play state, and emits resourceReloaded.
    // Returns how many layer copies were reloaded; 0 for an unknown resource.
    int32_t reloadResource(uint64_t resourceId);
    // False when none of the named copies exists. Emit the signals only of copies that change.
    bool setProgramLocked(uint64_t programId, bool locked, Copies copies = Copies::Both);
    bool renameProgram(uint64_t programId, const std::string& name, Copies copies = Copies::Both);

    // Lookups in one mode's copies, nullptr when unknown.
    std::shared_ptr<EngineProgram> program(
        uint64_t programId, int32_t editingMode = orla::mediadispatch::kStageMode) const;
    std::shared_ptr<EngineMedia> media(uint64_t mediaId,
                                       int32_t editingMode = orla::mediadispatch::kStageMode) const;
    std::shared_ptr<EngineMedia> mediaOfLayer(
        uint64_t programMediaId, int32_t editingMode = orla::mediadispatch::kStageMode) const;
    std::optional<ResourceSpec> resource(uint64_t resourceId) const;
    // The media library's resources, in the order they were added.
    std::vector<ResourceSpec> resources() const;
    std::size_t groupCount() const;
    std::size_t programCount(int32_t editingMode = orla::mediadispatch::kStageMode) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vireo::host
