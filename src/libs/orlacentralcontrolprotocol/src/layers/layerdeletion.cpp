/*
 * Deletes one layer or all layers of the program on stage at a controller's request. Both handlers
 * post their work to the host thread and delete through the program dispatcher in its current
 * editing mode, with the stage as origin. They then answer the sender and schedule a notice
 * through PatchNotices after kDeletionSettleDelayMs.
 */
#include "layers/layerdeletion.h"

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/notices.h>
#include <orlacentralcontrolwire/records.h>

namespace orla::centralcontrol {

namespace {

using orla::mediadispatch::kOriginStage;
namespace requests = wire::requests;

// How long the host gets to settle the patches before the controllers are told.
constexpr int32_t kDeletionSettleDelayMs = 50;

}  // namespace

void LayerDeletion::registerRequests(RequestTable& table) {
    table.add(requests::kDeleteLayer, "delSpecifyLayer",
              [this](const Request& r) { delSpecifyLayer(r); });
    table.add(requests::kDeleteAllLayers, "delAllLayers",
              [this](const Request& r) { delAllLayers(r); });
}

void LayerDeletion::delSpecifyLayer(const Request& request) {
    const uint16_t layer = wire::decode<wire::TargetedShort>(request.payload).value().value;
    POST_TO_HOST(_context, request.name(), [this, layer, sender = request.sender] {
        const auto dispatch = _context.programDispatch();
        if (!dispatch) {
            TK_WARN("programDispatch is null");
            return;
        }
        // An index with no media still gets an answer and the update below. Only a media whose
        // owning program cannot be found stops here, without either.
        if (const auto media = _layers.stageMediaAt(layer)) {
            const int32_t mode = dispatch->editingMode();
            const auto owner = dispatch->programOwning(media->id(), mode);
            if (!owner) {
                TK_WARN("programLayer is null");
                return;
            }
            // A locked program keeps its layers; the controller still gets its answer.
            if (!owner->isLocked()) {
                dispatch->deleteProgramMedia(
                    {media->ownerKey(), media->programId(), media->id(), mode}, kOriginStage);
            }
        }
        // Answered with flag 1 and the layer asked for, whether or not anything was deleted.
        _context.reply(sender, wire::encode(wire::FlagLayer{1, layer}));
        // The layer list changed: every controller gets the whole of it again.
        _context.runLater("updateProgDetails", kDeletionSettleDelayMs,
                          [this, layer] { _notices.updateProgDetails(layer, true); });
    });
}

void LayerDeletion::delAllLayers(const Request& request) {
    POST_TO_HOST(_context, request.name(), [this, sender = request.sender] {
        const auto dispatch = _context.programDispatch();
        if (!dispatch) {
            TK_WARN("programDispatch is null");
            return;
        }
        // The mode is read once, so the current program and the removal use the same one.
        const int32_t mode = dispatch->editingMode();
        const auto current = dispatch->currentProgram(mode);
        if (!current) {
            TK_WARN("curProgram is null");
            return;
        }
        dispatch->removeAllMedias(current->id(), mode, kOriginStage);
        _context.reply(sender, wire::kAccepted);
        // The program id is copied into the delayed task, so the notice names the program that was
        // cleared even if another is current 50 ms later.
        _context.runLater(
            "outPatchmgrToZk", kDeletionSettleDelayMs,
            [this, programId = current->id()] { _notices.outPatchmgrToZk(programId, false); });
    });
}

}  // namespace orla::centralcontrol
