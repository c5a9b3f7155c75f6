// Edits of the show while it runs: whole groups going, single layers going, layers that carry
// on into another program, and resources loaded again.

#include <algorithm>
#include <map>

#include <tkspdlog/tklog.h>
#include <vireohost/outputlayoutmgr.h>
#include <vireohost/programdispatch.h>

#include "engine/enginecore.h"

namespace vireo::host::detail {

using orla::mediadispatch::ProgramMediaRequest;
using orla::mediadispatch::STContinuationMediaInfo;

bool EngineCore::removeGroup(uint64_t groupId) {
    // Announced first, while the group and its programs can still be looked up; then its
    // programs go one by one, each heard as any removal is; then the empty group.
    std::vector<uint64_t> members;
    const bool found = change([&](PendingSignals& signals) {
        const auto group = findGroupLocked(groupId);
        if (!group) {
            return false;
        }
        // Ids from both copies are merged without duplicates, so a program present in stage and
        // preview is removed once, with both its copies.
        for (const int32_t mode :
             {orla::mediadispatch::kStageMode, orla::mediadispatch::kPreviewMode}) {
            for (const auto& program : group->list(mode)) {
                if (std::find(members.begin(), members.end(), program->id()) == members.end()) {
                    members.push_back(program->id());
                }
            }
        }
        // The group is passed on as a weak pointer, so the signal does not keep it alive after it
        // leaves _groups.
        toDispatch(signals, [groupId, weak = std::weak_ptr<orla::mediadispatch::IProgramGroup>(
                                          group)](ProgramDispatch& dispatch) {
            dispatch.groupAboutToBeDeleted(groupId, weak);
        });
        return true;
    });
    if (!found) {
        TK_WARN("removeGroup: no group {}", groupId);
        return false;
    }
    for (const uint64_t programId : members) {
        // A slot of an earlier removal may have taken this one already.
        if (findProgram(programId, orla::mediadispatch::kStageMode) ||
            findProgram(programId, orla::mediadispatch::kPreviewMode)) {
            removeProgram(programId, Copies::Both);
        }
    }
    // The group is found again by id because the removals in between released the lock; if it is
    // already gone, nothing is logged.
    change([&](PendingSignals& signals) {
        const auto at = std::find_if(_groups.begin(), _groups.end(), [groupId](const auto& group) {
            return group->id() == groupId;
        });
        if (at == _groups.end()) {
            return;
        }
        TK_INFO("group '{}' ({}) removed", (*at)->nameLocked(), groupId);
        _groups.erase(at);
        // The first group may now be another one, whose first program goes on stage.
        for (const int32_t mode :
             {orla::mediadispatch::kStageMode, orla::mediadispatch::kPreviewMode}) {
            ensureCurrentLocked(mode, signals);
        }
    });
    return true;
}

// An unchanged name returns true without a signal. The renamed signal captures the group so it can
// fire after the lock is released.
bool EngineCore::renameGroup(uint64_t groupId, const std::string& name) {
    return change([&](PendingSignals& signals) {
        const auto group = findGroupLocked(groupId);
        if (!group) {
            TK_WARN("renameGroup: no group {}", groupId);
            return false;
        }
        if (group->nameLocked() == name) {
            return true;
        }
        TK_INFO("group '{}' ({}) renamed '{}'", group->nameLocked(), groupId, name);
        group->renameLocked(name);
        signals.add([group, groupId, name] { group->renamed(groupId, name); });
        return true;
    });
}

// Moves a program to index in each of its copies' lists. The group is looked up from the first
// copy only and is used for both copies.
bool EngineCore::moveProgram(uint64_t programId, int32_t index) {
    return change([&](PendingSignals& signals) {
        const auto copies = copiesLocked(programId, Copies::Both);
        if (copies.empty()) {
            TK_WARN("moveProgram: no program {}", programId);
            return false;
        }
        const auto group = findGroupLocked(copies.front()->groupId());
        // Both copies move, or neither: their orders stay the same.
        for (const auto& program : copies) {
            // Every copy's list is checked before any list is touched, so an index that is valid
            // for one list but past the end of a shorter one moves neither. For example, with
            // stage holding 5 programs and preview 3, index 4 fails.
            if (index < 0 ||
                static_cast<std::size_t>(index) >= group->list(program->editingMode()).size()) {
                TK_WARN("moveProgram: group {} has no place {}{}", group->id(), index,
                        copySuffix(program->editingMode()));
                return false;
            }
        }
        bool moved = false;
        for (const auto& program : copies) {
            auto& list = group->list(program->editingMode());
            const auto from =
                static_cast<std::size_t>(group->position(programId, program->editingMode()));
            const auto to = static_cast<std::size_t>(index);
            if (from == to) {
                continue;
            }
            // Erase, then insert at the same index: moving from 1 to 3 in A,B,C,D,E removes B to
            // give A,C,D,E, then inserts it to give A,C,D,B,E, so the program ends up exactly at
            // index.
            auto taken = list[from];
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(taken));
            moved = true;
        }
        // Returns true even when nothing moved, but the reordered signal is sent only when a list
        // changed.
        if (moved) {
            TK_INFO("program {} moved to place {} of group {}", programId, index, group->id());
            signals.add([group, groupId = group->id()] { group->programsReordered(groupId); });
        }
        return true;
    });
}

// Deletes the layer in each mode of copies through deleteProgramMedia, building the request from
// the program that owns it in that mode. Each deletion is therefore announced and respects the
// program's lock. Succeeds if any mode deleted it.
bool EngineCore::removeLayer(uint64_t programMediaId, Copies copies) {
    bool removed = false;
    for (const int32_t mode : modesOf(copies)) {
        const auto owner = programOwning(programMediaId, mode);
        if (!owner) {
            continue;
        }
        ProgramMediaRequest request;
        request.ownerKey = owner->groupId();
        request.programId = owner->id();
        request.programMediaId = programMediaId;
        request.editingMode = mode;
        removed = deleteProgramMedia(request) || removed;
    }
    if (!removed) {
        TK_WARN("removeLayer: layer {} was not deleted{}", programMediaId, copySuffix(copies));
    }
    return removed;
}

// Records or clears the program a layer carries on into, keyed by layer and mode. Turning it on
// needs another program that exists in the same mode. Repeating the current target, or clearing
// one that is not set, returns true with no signal.
bool EngineCore::setContinuation(uint64_t programMediaId, uint64_t toProgramId, bool continues,
                                 int32_t mode) {
    return change([&](PendingSignals& signals) {
        const auto from = programOwningLocked(programMediaId, mode);
        if (!from) {
            TK_WARN("setContinuation: no layer {}{}", programMediaId, copySuffix(mode));
            return false;
        }
        // Each copy of a layer has its own entry, because the key includes the mode.
        const auto key = std::make_pair(programMediaId, mode);
        const auto known = _continuations.find(key);
        STContinuationMediaInfo info;
        info.programMediaId = programMediaId;
        info.fromProgramId = from->id();
        info.editingMode = mode;
        info.continues = continues;
        if (continues) {
            if (toProgramId == from->id() || !findProgramLocked(toProgramId, mode)) {
                TK_WARN("setContinuation: layer {} cannot carry on into program {}{}",
                        programMediaId, toProgramId, copySuffix(mode));
                return false;
            }
            if (known != _continuations.end() && known->second == toProgramId) {
                return true;
            }
            _continuations[key] = toProgramId;
            info.toProgramId = toProgramId;
        } else {
            if (known == _continuations.end()) {
                return true;
            }
            // Reported with the program it no longer carries on into.
            info.toProgramId = known->second;
            _continuations.erase(known);
        }
        TK_INFO("layer {} of program {} {} program {}{}", programMediaId, info.fromProgramId,
                continues ? "carries on into" : "no longer carries on into", info.toProgramId,
                copySuffix(mode));
        toDispatch(signals,
                   [info](ProgramDispatch& dispatch) { dispatch.continuationMediaChanged(info); });
        return true;
    });
}

// In both modes, replaces the media of every layer that uses the resource with a new media built
// from the resource's current spec. Returns how many layers changed.
int32_t EngineCore::reloadResource(uint64_t resourceId) {
    return change([&](PendingSignals& signals) -> int32_t {
        const ResourceSpec* resource = findResourceLocked(resourceId);
        if (!resource) {
            TK_WARN("reloadResource: no resource {}", resourceId);
            return 0;
        }
        // A layer's copies share the id of its new media, as they shared the old one's.
        std::map<uint64_t, MediaSetup> loaded;
        int32_t reloaded = 0;
        for (const int32_t mode :
             {orla::mediadispatch::kStageMode, orla::mediadispatch::kPreviewMode}) {
            for (const auto& program : programsLocked(mode)) {
                bool changed = false;
                for (const auto& programMedia : program->_impl->medias) {
                    if (programMedia->resourceIdLocked() != resourceId) {
                        continue;
                    }
                    const auto before = programMedia->mediaLocked();
                    // The loaded media takes the layer's place as it stood: audio, play state.
                    auto known = loaded.find(programMedia->id());
                    if (known == loaded.end()) {
                        known =
                            loaded.emplace(programMedia->id(), mediaSetupLocked(*resource)).first;
                    }
                    MediaSetup media = known->second;
                    media.editingMode = mode;
                    media.volume = before->_impl->volume;
                    media.muted = before->_impl->muted;
                    media.playState = before->_impl->state();
                    // Ownership is cleared from the old media before replaceLocked, and afterwards
                    // the new media is owned with the program media as its owner.
                    ownLocked(before, {});
                    programMedia->replaceLocked(programMedia->nameLocked(), resourceId,
                                                makeMedia(media));
                    ownLocked(programMedia->mediaLocked(), programMedia);
                    // Each layer raises resourceReloaded, while the layouts get one source-changed
                    // signal per program that had any layer replaced.
                    signals.add([programMedia] { programMedia->resourceReloaded(programMedia); });
                    changed = true;
                    ++reloaded;
                }
                if (changed) {
                    toLayouts(signals, [programId = program->id()](OutputLayoutMgr& layouts) {
                        layouts.outputPatchSourceChanged(programId);
                    });
                }
            }
        }
        // Logged even when no layer used the resource, with a count of 0.
        TK_INFO("resource '{}' ({}) reloaded on {} layers", resource->name, resourceId, reloaded);
        return reloaded;
    });
}

}  // namespace vireo::host::detail
