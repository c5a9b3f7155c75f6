// The engine's side of the general commands clients emit: full screen and media replacement.
// Both act on the current editing mode's copies, as the layouts handed out do.

#include <algorithm>

#include <tkspdlog/tklog.h>
#include <vireohost/outputlayoutmgr.h>

#include "engine/enginecore.h"

namespace vireo::host::detail {

using orla::mediadispatch::ProgramMediaOrigin;
using orla::mediaoutput::PatchGeometry;

namespace {

// The whole output; a ratio-locked patch as large as fits, centred.
PatchGeometry filling(PatchGeometry geometry) {
    // Unlocked patches take the whole output. A ratio-locked patch gets the widest box of its
    // ratio that fits. Say the output were 1600 x 900 with ratio 1: width = min(1600, 900) = 900
    // and height = 900, which centres at x = 350, y = 0.
    float width = kOutputWidth;
    float height = kOutputHeight;
    if (geometry.ratioLocked && geometry.ratio > 0) {
        width = std::min(kOutputWidth, kOutputHeight * geometry.ratio);
        height = width / geometry.ratio;
    }
    geometry.x = (kOutputWidth - width) / 2;
    geometry.y = (kOutputHeight - height) / 2;
    geometry.width = width;
    geometry.height = height;
    // The rotation is cleared so the patch sits square on the output; every other geometry field,
    // ratio lock included, is kept from the copy passed in.
    geometry.rotation = 0.0f;
    return geometry;
}

}  // namespace

// Works in the current editing mode only. kNoPatch means the first selected patch of that mode's
// current program. Returns false and changes nothing when no patch is found or the patch is
// locked.
bool EngineCore::fullScreen(uint64_t patchId) {
    return change([&](PendingSignals& signals) {
        std::shared_ptr<EngineOutputPatch> patch;
        if (patchId != kNoPatch) {
            patch = findPatchLocked(patchId, _editingMode);
        } else if (const auto program = currentProgramLocked(_editingMode)) {
            patch = program->_impl->layout->patches().firstSelectedLocked();
        }
        // The two lookups fail for different reasons, so each gets its own warning.
        if (!patch && patchId == kNoPatch) {
            TK_WARN("full screen: no patch selected");
            return false;
        }
        if (!patch) {
            TK_WARN("full screen: no patch {}", patchId);
            return false;
        }
        if (patch->isLockedLocked()) {
            TK_WARN("full screen: patch {} is locked", patch->id());
            return false;
        }
        TK_DEBUG("patch {} full screen{}", patch->id(), copySuffix(_editingMode));
        // The change reaches listeners through `signals`, which setGeometryLocked is handed.
        patch->setGeometryLocked(filling(patch->geometryLocked()), signals);
        return true;
    });
}

EngineCore::Replacement EngineCore::replaceMedia(uint64_t patchId, uint64_t resourceId,
                                                 bool newLayer) {
    // With newLayer, the resource becomes a new layer of the current program and the new patch id
    // is returned. Otherwise the media behind patchId is swapped and patchId is returned. An empty
    // Replacement means nothing changed: unknown resource, no program, or a locked program.
    return change([&](PendingSignals& signals) -> Replacement {
        const int32_t mode = _editingMode;
        const ResourceSpec* resource = findResourceLocked(resourceId);
        if (!resource) {
            TK_WARN("replaceMedia: no resource {}", resourceId);
            return {};
        }
        const auto program =
            newLayer ? currentProgramLocked(mode) : programShowingLocked(patchId, mode);
        if (!program && newLayer) {
            TK_WARN("replaceMedia: no current program{}", copySuffix(mode));
            return {};
        }
        if (!program) {
            TK_WARN("replaceMedia: no patch {}{}", patchId, copySuffix(mode));
            return {};
        }
        auto& state = *program->_impl;
        if (state.locked) {
            TK_WARN("replaceMedia: program '{}' ({}) is locked", state.name, state.id);
            return {};
        }
        if (newLayer) {
            LayerSpec layer;
            // Copies only the MediaSpec part of the resource into the layer; the resource id is
            // set on its own just after.
            static_cast<MediaSpec&>(layer) = *resource;
            layer.resourceId = resource->id;
            const AddedLayer added =
                addLayerLocked({program}, layer, ProgramMediaOrigin::Edit, signals);
            TK_INFO("program '{}' ({}) has a new layer {} showing resource '{}' ({}){}", state.name,
                    state.id, added.programMediaId, resource->name, resource->id, copySuffix(mode));
            return {true, added.patchId};
        }
        // The program was found as the one showing patchId, so this lookup hits in the same copy.
        const auto patch = state.layout->patches().findLocked(patchId);
        const auto programMedia = state.programMedia(patch->programMediaId());
        const auto before = programMedia->mediaLocked();
        // The layer keeps its audio settings and play state; the new media starts from 0.
        MediaSetup media = mediaSetupLocked(*resource);
        media.editingMode = mode;
        media.volume = before->_impl->volume;
        media.muted = before->_impl->muted;
        media.playState = before->_impl->state();
        // The old media's presentation pages stop naming this program media before the swap; the
        // new media is linked to it right after.
        ownLocked(before, {});
        programMedia->replaceLocked(resource->name, resource->id, makeMedia(media));
        ownLocked(programMedia->mediaLocked(), programMedia);
        TK_INFO("layer {} of program '{}' ({}) shows resource '{}' ({}){}", programMedia->id(),
                state.name, state.id, resource->name, resource->id, copySuffix(mode));
        // Listeners of the program media hear of the swap, and the layouts are told the program's
        // patch sources changed.
        signals.add([programMedia] { programMedia->mediaReplaced(programMedia); });
        toLayouts(signals, [programId = state.id](OutputLayoutMgr& layouts) {
            layouts.outputPatchSourceChanged(programId);
        });
        return {true, patchId};
    });
}

// Adds a layer showing the resource to both copies of the program and returns its program media
// id, or 0. Every copy is checked for a lock before anything changes, so one locked copy leaves
// all untouched.
uint64_t EngineCore::addResourceLayer(uint64_t programId, const ResourceSpec& resource) {
    return change([&](PendingSignals& signals) -> uint64_t {
        const auto programs = copiesLocked(programId, Copies::Both);
        if (programs.empty()) {
            TK_WARN("addMedia: no program {}", programId);
            return 0;
        }
        for (const auto& program : programs) {
            if (program->_impl->locked) {
                TK_WARN("addMedia: program '{}' ({}) is locked", program->_impl->name, programId);
                return 0;
            }
        }
        // A resource not yet known joins the library as given, with no kind or time checks here.
        if (!findResourceLocked(resource.id)) {
            _resources.push_back(resource);
        }
        LayerSpec layer;
        // The layer is built from the library's entry, so for a known id the stored spec wins over
        // the one passed in, name included.
        static_cast<MediaSpec&>(layer) = *findResourceLocked(resource.id);
        layer.resourceId = resource.id;
        const AddedLayer added = addLayerLocked(programs, layer, ProgramMediaOrigin::Edit, signals);
        TK_INFO("program '{}' ({}) has a new layer {} showing resource '{}' ({})",
                programs.front()->_impl->name, programId, added.programMediaId, layer.name,
                resource.id);
        return added.programMediaId;
    });
}

}  // namespace vireo::host::detail
