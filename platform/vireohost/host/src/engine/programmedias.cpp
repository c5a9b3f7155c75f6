// Operations on single program medias (layers) of a program copy: playing one alone, seeking,
// deleting.

#include <algorithm>

#include <tkspdlog/tklog.h>
#include <vireohost/outputlayoutmgr.h>
#include <vireohost/programdispatch.h>

#include "engine/enginecore.h"
#include "engine/playstates.h"

namespace vireo::host::detail {

using orla::mediadispatch::DeleteProgramMediaFrom;
using orla::mediadispatch::ProgramMediaRequest;
using orla::mediadispatch::STDeleteProgramMediaInfo;
using vireo::mediadispatch::MediaPlayState;

// Resolves a request to its program and program media while the lock is held. The program must
// belong to the group named by ownerKey; a program in another group counts as not found. Any miss
// is logged as a warning with the whole request and gives nullopt.
std::optional<EngineCore::Requested> EngineCore::requestedLocked(const ProgramMediaRequest& request,
                                                                 const char* operation) const {
    auto program = findProgramLocked(request.programId, request.editingMode);
    auto programMedia = program && program->groupId() == request.ownerKey
                            ? program->_impl->programMedia(request.programMediaId)
                            : nullptr;
    if (!programMedia) {
        TK_WARN("{}: no program media {} in program {} of group {}{}", operation,
                request.programMediaId, request.programId, request.ownerKey,
                copySuffix(request.editingMode));
        return std::nullopt;
    }
    return Requested{std::move(program), std::move(programMedia)};
}

void EngineCore::playAlone(const ProgramMediaRequest& request) {
    setPlayingAlone(request, true);
}

void EngineCore::stopAlone(const ProgramMediaRequest& request) {
    setPlayingAlone(request, false);
}

// Both operations share this body inside one change, so signals queued by setMediaStateLocked go
// out after the lock is released. Playing alone forces Playing. Stopping returns the media to the
// state its program maps to; for example, a paused program leaves it Paused.
void EngineCore::setPlayingAlone(const ProgramMediaRequest& request, bool alone) {
    const char* operation = alone ? "playAlone" : "stopAlone";
    change([&](PendingSignals& signals) {
        const auto found = requestedLocked(request, operation);
        if (!found) {
            return;
        }
        const auto& program = *found->program->_impl;
        const auto& media = found->programMedia->mediaLocked();
        // Stopping puts it back in step with its program; a playing program plays it anyway.
        const MediaPlayState next =
            alone ? MediaPlayState::Playing : mediaStateFor(program.playState);
        // When the media is already in the target state, nothing is set and only a debug line is
        // logged.
        if (media->_impl->state() == next) {
            TK_DEBUG("{}: layer {} plays as asked already", operation, request.programMediaId);
            return;
        }
        setMediaStateLocked(media, next, signals);
        TK_INFO("layer '{}' ({}) of program '{}' ({}) {}{}", found->programMedia->nameLocked(),
                request.programMediaId, program.name, program.id,
                alone ? "playing alone" : "no longer playing alone",
                copySuffix(request.editingMode));
    });
}

// Resolves the media under the lock but seeks it after the lock is released, with a shared pointer
// keeping it alive. Unlike the alone operations, the request's group is not compared with the
// program's.
void EngineCore::seek(const orla::mediadispatch::SeekRequest& request, int32_t mode) {
    std::shared_ptr<EngineMedia> media;
    {
        const std::lock_guard lock(*_mutex);
        const auto program = findProgramLocked(request.programId, mode);
        const auto programMedia =
            program ? program->_impl->programMedia(request.programMediaId) : nullptr;
        if (!programMedia) {
            TK_WARN("seek: no program media {} in program {}{}", request.programMediaId,
                    request.programId, copySuffix(mode));
            return;
        }
        media = programMedia->mediaLocked();
    }
    media->setPositionMs(request.positionMs);
}

// Runs as two separate changes. The first checks that the program is not locked and queues the
// about-to-be-deleted signal, which listeners get once that lock is released. Only then does the
// second change remove the media. Returns false when the media is not found or the program is
// locked, and true otherwise, even if a listener removed the media first.
bool EngineCore::deleteProgramMedia(const ProgramMediaRequest& request) {
    // Announced first, while the program media can still be looked up.
    const bool announced = change([&](PendingSignals& signals) {
        const auto found = requestedLocked(request, "deleteProgramMedia");
        if (!found) {
            return false;
        }
        if (found->program->_impl->locked) {
            TK_WARN("deleteProgramMedia: program '{}' ({}) is locked", found->program->_impl->name,
                    request.programId);
            return false;
        }
        const STDeleteProgramMediaInfo info{
            request.programMediaId, request.editingMode, {request.programId}};
        // The info is captured by value because the lambda runs later, outside the lock.
        toDispatch(signals, [info](ProgramDispatch& dispatch) {
            dispatch.programMediaAboutToBeDeleted(info, DeleteProgramMediaFrom::Edit);
        });
        return true;
    });
    if (!announced) {
        return false;
    }
    change([&](PendingSignals& signals) {
        const auto removed = removeMediasLocked(request.programId, request.editingMode,
                                                {request.programMediaId}, signals);
        if (!removed.empty()) {
            TK_INFO("layer '{}' ({}) deleted from program {}{}", removed.front()->nameLocked(),
                    request.programMediaId, request.programId, copySuffix(request.editingMode));
        }
    });
    return true;
}

// Uses the same two-phase shape as deleteProgramMedia for every layer of the program: ids are
// gathered and each is announced as a batch deletion, then all are removed together. A missing or
// locked program, or one with no medias, leaves ids empty and skips the second phase.
void EngineCore::removeAllMedias(uint64_t programId, int32_t mode) {
    std::vector<uint64_t> ids;
    change([&](PendingSignals& signals) {
        const auto program = findProgramLocked(programId, mode);
        if (!program) {
            TK_WARN("removeAllMedias: no program {}{}", programId, copySuffix(mode));
            return;
        }
        if (program->_impl->locked) {
            TK_WARN("removeAllMedias: program '{}' ({}) is locked", program->_impl->name,
                    programId);
            return;
        }
        for (const auto& programMedia : program->_impl->medias) {
            ids.push_back(programMedia->id());
            const STDeleteProgramMediaInfo info{programMedia->id(), mode, {programId}};
            toDispatch(signals, [info](ProgramDispatch& dispatch) {
                dispatch.programMediaAboutToBeDeleted(info, DeleteProgramMediaFrom::Batch);
            });
        }
    });
    if (ids.empty()) {
        return;
    }
    change([&](PendingSignals& signals) {
        const auto removed = removeMediasLocked(programId, mode, ids, signals);
        if (!removed.empty()) {
            TK_INFO("program {} cleared: {} layers deleted{}", programId, removed.size(),
                    copySuffix(mode));
        }
    });
}

// Removes the given ids from the program's media list and from its layout's showing patches,
// skipping ids that are no longer present. The layouts hear one outputPatchDeleted for the program
// when at least one layer went, not one per layer. Returns the removed program medias so callers
// can log their names.
std::vector<std::shared_ptr<EngineProgramMedia>> EngineCore::removeMediasLocked(
    uint64_t programId, int32_t mode, const std::vector<uint64_t>& programMediaIds,
    PendingSignals& signals) {
    std::vector<std::shared_ptr<EngineProgramMedia>> removed;
    // A slot of the announcement may have removed the program or its medias already.
    const auto program = findProgramLocked(programId, mode);
    if (!program) {
        return removed;
    }
    auto& state = *program->_impl;
    for (const uint64_t id : programMediaIds) {
        auto programMedia = state.programMedia(id);
        if (!programMedia) {
            continue;
        }
        state.medias.erase(std::find(state.medias.begin(), state.medias.end(), programMedia));
        state.layout->patches().removeShowing(id);
        removed.push_back(std::move(programMedia));
    }
    if (!removed.empty()) {
        toLayouts(signals,
                  [programId](OutputLayoutMgr& layouts) { layouts.outputPatchDeleted(programId); });
    }
    return removed;
}

}  // namespace vireo::host::detail
