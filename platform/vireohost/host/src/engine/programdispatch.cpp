/*
 * Forwards the program dispatch interface to the shared EngineCore, checking the editing mode
 * first where a call takes one. A query with an unknown mode returns null after a debug trace, and
 * an action with an unknown mode does nothing after a warning. List queries copy the core's list
 * into the caller's vector. addMedia turns a resource into a layer spec before adding it.
 * programResource finds a program thumbnail through a resource finder that setResourceFinder
 * installs under its own mutex.
 */
#include <vireohost/programdispatch.h>

#include <tkspdlog/tklog.h>

#include "engine/enginecore.h"
#include "engine/enginelayer.h"

namespace vireo::host {

using orla::mediadispatch::ILayer;
using orla::mediadispatch::IProgram;
using orla::mediadispatch::IProgramGroup;
using orla::mediadispatch::IProgramMedia;
using orla::mediadispatch::ProgramMediaRequest;
using orla::mediadispatch::ProgramRequest;
using orla::mediadispatch::SeekRequest;

namespace {

// A lookup with an unknown mode finds nothing; worth a trace, not a warning.
bool lookupMode(int32_t mode, const char* operation) {
    if (detail::isEditingMode(mode)) {
        return true;
    }
    TK_DEBUG("{}: unknown editing mode {}", operation, mode);
    return false;
}

// An action with an unknown mode is dropped, and unlike a lookup this is logged as a warning.
bool actionMode(int32_t mode, const char* operation) {
    if (detail::isEditingMode(mode)) {
        return true;
    }
    TK_WARN("{}: ignored, unknown editing mode {}", operation, mode);
    return false;
}

}  // namespace

ProgramDispatch::ProgramDispatch(std::shared_ptr<detail::EngineCore> core)
    : _core(std::move(core)) {}

ProgramDispatch::~ProgramDispatch() = default;

int32_t ProgramDispatch::editingMode() const {
    return _core->editingMode();
}

uint64_t ProgramDispatch::currentGroupId() const {
    return _core->currentGroupId();
}

uint64_t ProgramDispatch::programIdAt(uint64_t groupId, int32_t index) const {
    return _core->programIdAt(groupId, index);
}

std::shared_ptr<IProgram> ProgramDispatch::currentProgram(int32_t editingMode) const {
    // Each mode-taking query below has this shape: check the mode, then ask the core, otherwise
    // return null.
    return lookupMode(editingMode, "currentProgram") ? _core->currentProgram(editingMode) : nullptr;
}

std::shared_ptr<IProgram> ProgramDispatch::programById(uint64_t programId,
                                                       int32_t editingMode) const {
    return lookupMode(editingMode, "programById") ? _core->findProgram(programId, editingMode)
                                                  : nullptr;
}

std::shared_ptr<IProgramMedia> ProgramDispatch::programMedia(uint64_t programMediaId,
                                                             int32_t editingMode) const {
    return lookupMode(editingMode, "programMedia")
               ? _core->findProgramMedia(programMediaId, editingMode)
               : nullptr;
}

std::shared_ptr<IProgramGroup> ProgramDispatch::programGroup(uint64_t groupId) const {
    return _core->findGroup(groupId);
}

void ProgramDispatch::programGroups(std::vector<std::weak_ptr<IProgramGroup>>& out) const {
    // The core's list is fetched once and assigned, so out is replaced entirely rather than
    // appended to.
    const auto groups = _core->groups();
    out.assign(groups.begin(), groups.end());
}

int32_t ProgramDispatch::groupIndex(const std::shared_ptr<IProgramGroup>& group) const {
    return _core->groupIndex(group.get());
}

void ProgramDispatch::play(const ProgramRequest& request) {
    if (actionMode(request.editingMode, "play")) {
        _core->play(request.programId, request.editingMode);
    }
}

void ProgramDispatch::pause(const ProgramRequest& request) {
    if (actionMode(request.editingMode, "pause")) {
        _core->pause(request.programId, request.editingMode);
    }
}

void ProgramDispatch::stop(const ProgramRequest& request) {
    if (actionMode(request.editingMode, "stop")) {
        _core->stop(request.programId, request.editingMode);
    }
}

void ProgramDispatch::select(uint64_t groupId, uint64_t programId) {
    // This overload acts in whatever editing mode the core currently reports, so it has no mode
    // check.
    _core->select(groupId, programId, _core->editingMode());
}

void ProgramDispatch::select(uint64_t groupId, uint64_t programId, int32_t editingMode) {
    if (actionMode(editingMode, "select")) {
        _core->select(groupId, programId, editingMode);
    }
}

std::shared_ptr<IProgram> ProgramDispatch::nextProgram(uint64_t groupId, uint64_t programId,
                                                       int32_t editingMode) const {
    // The step passed to the core picks the direction: +1 here asks for the program after this one
    // in the group, -1 in previousProgram for the one before.
    return lookupMode(editingMode, "nextProgram")
               ? _core->neighbour(groupId, programId, +1, editingMode)
               : nullptr;
}

std::shared_ptr<IProgram> ProgramDispatch::previousProgram(uint64_t groupId, uint64_t programId,
                                                           int32_t editingMode) const {
    return lookupMode(editingMode, "previousProgram")
               ? _core->neighbour(groupId, programId, -1, editingMode)
               : nullptr;
}

// The second argument is ignored.
void ProgramDispatch::globalPlay(int32_t editingMode, int32_t /*reserved*/) {
    if (actionMode(editingMode, "globalPlay")) {
        _core->globalPlay(editingMode);
    }
}

void ProgramDispatch::globalPause(int32_t editingMode, int32_t /*reserved*/) {
    if (actionMode(editingMode, "globalPause")) {
        _core->globalPause(editingMode);
    }
}

void ProgramDispatch::globalStop(int32_t editingMode) {
    if (actionMode(editingMode, "globalStop")) {
        _core->globalStop(editingMode);
    }
}

void ProgramDispatch::layers(std::vector<std::shared_ptr<IProgramMedia>>& out) const {
    const auto layers = _core->layers();
    out.assign(layers.begin(), layers.end());
}

int32_t ProgramDispatch::layerIndexOf(uint64_t programMediaId) const {
    return _core->layerIndexOf(programMediaId);
}

std::shared_ptr<ILayer> ProgramDispatch::layerAt(int32_t index) const {
    const uint64_t programId = _core->programWithLayerAt(index);
    // A program id of 0 is taken to mean no layer at that index. Otherwise each call makes a new
    // EngineLayer bound to the core, the program id and the index.
    return programId == 0 ? nullptr
                          : std::make_shared<detail::EngineLayer>(_core, programId, index);
}

std::shared_ptr<IProgram> ProgramDispatch::programOwning(uint64_t programMediaId,
                                                         int32_t editingMode) const {
    return lookupMode(editingMode, "programOwning")
               ? _core->programOwning(programMediaId, editingMode)
               : nullptr;
}

void ProgramDispatch::playAlone(const ProgramMediaRequest& request) {
    if (actionMode(request.editingMode, "playAlone")) {
        _core->playAlone(request);
    }
}

void ProgramDispatch::stopAlone(const ProgramMediaRequest& request) {
    if (actionMode(request.editingMode, "stopAlone")) {
        _core->stopAlone(request);
    }
}

void ProgramDispatch::seek(const std::vector<SeekRequest>& requests) {
    // Each request is checked and applied on its own, so one with a bad origin does not stop the
    // others.
    for (const auto& request : requests) {
        // The origin names the copy: an operator or controller at the stage seeks the stage.
        if (actionMode(request.origin, "seek")) {
            _core->seek(request, request.origin);
        }
    }
}

// Who asked is the dispatcher's caller; the engine reports what the deletion is (an edit, a
// batch), which is what listeners weigh.
void ProgramDispatch::deleteProgramMedia(const ProgramMediaRequest& request, int32_t /*origin*/) {
    if (actionMode(request.editingMode, "deleteProgramMedia")) {
        _core->deleteProgramMedia(request);
    }
}

void ProgramDispatch::removeAllMedias(uint64_t programId, int32_t editingMode, int32_t /*origin*/) {
    if (actionMode(editingMode, "removeAllMedias")) {
        _core->removeAllMedias(programId, editingMode);
    }
}

std::shared_ptr<IProgramMedia> ProgramDispatch::addMedia(
    uint64_t programId, int32_t editingMode,
    const std::shared_ptr<vireo::resource::IResource>& resource, int32_t origin) {
    // The checks run in order: mode, then whether a resource was given, then whether its kind maps
    // to a layer. Each failure returns null.
    if (!actionMode(editingMode, "addMedia")) {
        return nullptr;
    }
    if (!resource) {
        TK_WARN("addMedia: no resource to add to program {} (origin {})", programId, origin);
        return nullptr;
    }
    const auto spec = engineResourceOf(*resource);
    if (!spec) {
        TK_WARN("addMedia: resource '{}' ({}) is of kind {}, which no layer shows",
                resource->name(), resource->id(), resource->kind());
        return nullptr;
    }
    const uint64_t programMediaId = _core->addResourceLayer(programId, *spec);
    // An id of 0 means nothing was added. Otherwise the new layer is looked up in the mode the
    // caller gave.
    return programMediaId ? _core->findProgramMedia(programMediaId, editingMode) : nullptr;
}

std::shared_ptr<vireo::resource::IResource> ProgramDispatch::programResource(
    int32_t requestKind, uint64_t programId) const {
    // Only the program thumbnail kind is served.
    if (requestKind != orla::mediadispatch::kProgramThumbnailResource) {
        TK_DEBUG("programResource: unknown request kind {}", requestKind);
        return nullptr;
    }
    // The program is looked up in the core's current editing mode, not in a mode the caller gives.
    const auto program = _core->findProgram(programId, _core->editingMode());
    ResourceFinder finder;
    {
        const std::lock_guard lock(_finderMutex);
        finder = _finder;
    }
    if (!program || !finder) {
        return nullptr;
    }
    const auto medias = program->medias();
    // Walks the medias from last to first, skips those with resource id 0, and returns the first
    // resource the finder resolves. For example, with resource ids 5, 0 and 9, the id 9 is tried
    // first, and 5 is tried only if 9 resolves to nothing.
    for (auto it = medias.rbegin(); it != medias.rend(); ++it) {
        if ((*it)->resourceId() == 0) {
            continue;
        }
        if (auto resource = finder((*it)->resourceId())) {
            return resource;
        }
    }
    return nullptr;
}

void ProgramDispatch::setResourceFinder(ResourceFinder finder) {
    const std::lock_guard lock(_finderMutex);
    _finder = std::move(finder);
}

}  // namespace vireo::host
