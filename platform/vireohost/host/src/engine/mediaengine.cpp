/*
 * MediaEngine makes one EngineCore and, around it, the program dispatch, layout manager, global
 * control, timeline, output manager and link manager, each built on that same core. It hands those
 * objects out and passes editing requests on to the core. Requests that take an editing mode check
 * the mode before asking the core: unknown modes give nullptr, 0 or false. Only the dispatch and
 * the layout manager are attached to the core, after every manager exists.
 */
#include <vireohost/mediaengine.h>

#include <tkspdlog/tklog.h>

#include "engine/enginecore.h"

namespace vireo::host {

struct MediaEngine::Impl {
    std::shared_ptr<detail::EngineCore> core;
    std::shared_ptr<ProgramDispatch> dispatch;
    std::shared_ptr<OutputLayoutMgr> layouts;
    std::shared_ptr<GlobalCtrl> globalCtrl;
    std::shared_ptr<Timeline> timeline;
    std::shared_ptr<OutputMgr> outputs;
    std::shared_ptr<LinkMgr> link;
};

MediaEngine::MediaEngine(EngineClock clock) : _impl(std::make_unique<Impl>()) {
    // The core comes first, since every manager below is built on it.
    _impl->core = std::make_shared<detail::EngineCore>(std::move(clock));
    _impl->dispatch = std::make_shared<ProgramDispatch>(_impl->core);
    _impl->layouts = std::make_shared<OutputLayoutMgr>(_impl->core);
    _impl->globalCtrl = std::make_shared<GlobalCtrl>(_impl->core);
    _impl->timeline = std::make_shared<Timeline>(_impl->core);
    _impl->outputs = std::make_shared<OutputMgr>(_impl->core);
    _impl->link = std::make_shared<LinkMgr>(_impl->core);
    // Attached last, once both objects exist. The other managers are not attached here.
    _impl->core->attach(_impl->dispatch, _impl->layouts);
}

MediaEngine::~MediaEngine() = default;

std::shared_ptr<ProgramDispatch> MediaEngine::programDispatch() const {
    return _impl->dispatch;
}

std::shared_ptr<OutputLayoutMgr> MediaEngine::outputLayoutMgr() const {
    return _impl->layouts;
}

std::shared_ptr<GlobalCtrl> MediaEngine::globalCtrl() const {
    return _impl->globalCtrl;
}

std::shared_ptr<Timeline> MediaEngine::timeline() const {
    return _impl->timeline;
}

std::shared_ptr<OutputMgr> MediaEngine::outputMgr() const {
    return _impl->outputs;
}

std::shared_ptr<LinkMgr> MediaEngine::linkMgr() const {
    return _impl->link;
}

uint64_t MediaEngine::addGroup(const std::string& name) {
    return _impl->core->addGroup(name);
}

uint64_t MediaEngine::addProgram(uint64_t groupId, const ProgramSpec& details, Copies copies) {
    return _impl->core->addProgram(groupId, details, copies);
}

uint64_t MediaEngine::insertProgram(uint64_t groupId, uint64_t beforeProgramId,
                                    const ProgramSpec& details, Copies copies) {
    // A before id of 0 is refused here and returns 0; addProgram reaches the core without one.
    if (beforeProgramId == 0) {
        TK_WARN("insertProgram: no program 0 to insert before");
        return 0;
    }
    return _impl->core->addProgram(groupId, details, copies, beforeProgramId);
}

uint64_t MediaEngine::addLayer(uint64_t programId, const LayerSpec& details, Copies copies,
                               orla::mediadispatch::ProgramMediaOrigin origin) {
    return _impl->core->addLayer(programId, details, copies, origin);
}

bool MediaEngine::addResource(const ResourceSpec& resource) {
    return _impl->core->addResource(resource);
}

bool MediaEngine::removeProgram(uint64_t programId, Copies copies) {
    return _impl->core->removeProgram(programId, copies);
}

bool MediaEngine::removeGroup(uint64_t groupId) {
    return _impl->core->removeGroup(groupId);
}

bool MediaEngine::renameGroup(uint64_t groupId, const std::string& name) {
    return _impl->core->renameGroup(groupId, name);
}

bool MediaEngine::moveProgram(uint64_t programId, int32_t index) {
    return _impl->core->moveProgram(programId, index);
}

bool MediaEngine::removeLayer(uint64_t programMediaId, Copies copies) {
    return _impl->core->removeLayer(programMediaId, copies);
}

bool MediaEngine::setContinuation(uint64_t programMediaId, uint64_t toProgramId, bool continues,
                                  int32_t editingMode) {
    // The mode is checked before the core sees the request.
    if (!detail::isEditingMode(editingMode)) {
        TK_WARN("setContinuation: unknown editing mode {}", editingMode);
        return false;
    }
    return _impl->core->setContinuation(programMediaId, toProgramId, continues, editingMode);
}

int32_t MediaEngine::reloadResource(uint64_t resourceId) {
    return _impl->core->reloadResource(resourceId);
}

bool MediaEngine::setProgramLocked(uint64_t programId, bool locked, Copies copies) {
    return _impl->core->setProgramLocked(programId, locked, copies);
}

bool MediaEngine::renameProgram(uint64_t programId, const std::string& name, Copies copies) {
    return _impl->core->renameProgram(programId, name, copies);
}

std::shared_ptr<EngineProgram> MediaEngine::program(uint64_t programId, int32_t editingMode) const {
    // An unknown mode gives nullptr without asking the core.
    return detail::isEditingMode(editingMode) ? _impl->core->findProgram(programId, editingMode)
                                              : nullptr;
}

std::shared_ptr<EngineMedia> MediaEngine::media(uint64_t mediaId, int32_t editingMode) const {
    return detail::isEditingMode(editingMode) ? _impl->core->findMedia(mediaId, editingMode)
                                              : nullptr;
}

std::shared_ptr<EngineMedia> MediaEngine::mediaOfLayer(uint64_t programMediaId,
                                                       int32_t editingMode) const {
    // nullptr for an unknown mode or a missing program media; otherwise the layer's current media
    // is read under the lock.
    const auto programMedia = detail::isEditingMode(editingMode)
                                  ? _impl->core->findProgramMedia(programMediaId, editingMode)
                                  : nullptr;
    return programMedia ? programMedia->engineMedia() : nullptr;
}

std::optional<ResourceSpec> MediaEngine::resource(uint64_t resourceId) const {
    return _impl->core->findResource(resourceId);
}

std::vector<ResourceSpec> MediaEngine::resources() const {
    return _impl->core->resources();
}

std::size_t MediaEngine::groupCount() const {
    return _impl->core->groups().size();
}

std::size_t MediaEngine::programCount(int32_t editingMode) const {
    // An unknown mode gives 0, the same as a mode with no programs.
    return detail::isEditingMode(editingMode) ? _impl->core->programCount(editingMode) : 0;
}

}  // namespace vireo::host
