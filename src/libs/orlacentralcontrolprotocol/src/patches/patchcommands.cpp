/*
 * Registers the patch stacking, rotation, ratio-lock and lock requests. Each decodes its payload
 * on the calling thread and posts the work to the host, where the patch is looked up again and
 * changed. Stacking goes through the site's patch manager, rotation through
 * LayerGeometry::changeLayer, the ratio lock through the patch's own geometry and the lock through
 * the layout manager. Replies and notices are sent from inside the posted task, after the change.
 */
#include "patches/patchcommands.h"

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/layers.h>
#include <orlacentralcontrolwire/notices.h>
#include <orlacentralcontrolwire/patches.h>
#include <orlacentralcontrolwire/records.h>

namespace orla::centralcontrol {

namespace {

using orla::mediaoutput::IOutputPatchManager;
namespace requests = wire::requests;

struct LevelCommand {
    uint16_t code;
    // One of the patch manager's stacking operations, passed to applyLevel.
    int32_t operation;
};
// Four codes share one handler and differ only in the operation they pass.
constexpr LevelCommand kLevelCommands[] = {
    {requests::kPatchLevel0, IOutputPatchManager::RaiseToTop},
    {requests::kPatchLevel1, IOutputPatchManager::LowerToBottom},
    {requests::kPatchLevel2, IOutputPatchManager::RaiseOne},
    {requests::kPatchLevel3, IOutputPatchManager::LowerOne},
};

// The action byte of the lock requests that asks for the change; others only ask.
constexpr uint8_t kApply = 1;

}  // namespace

void PatchCommands::registerRequests(RequestTable& table) {
    for (const auto& command : kLevelCommands) {
        table.add(command.code, "contrlOutputPatchLevel",
                  [this, operation = command.operation](const Request& r) {
                      contrlOutputPatchLevel(r, operation);
                  });
    }
    table.add(requests::kRotateLayer, "updateRotateCmd",
              [this](const Request& r) { updateRotateCmd(r); });
    table.add(requests::kSetAspectRatioLock, "responseAspectRatio",
              [this](const Request& r) { responseAspectRatio(r); });
    table.add(requests::kSetLayerLock, "responseLockLayer",
              [this](const Request& r) { responseLockLayer(r); });
}

void PatchCommands::contrlOutputPatchLevel(const Request& request, int32_t operation) {
    // The payload's short value selects the layer on the stage.
    const uint16_t layer = wire::decode<wire::TargetedShort>(request.payload).value().value;
    POST_TO_HOST(_context, request.name(), [this, layer, operation, sender = request.sender] {
        const auto layerPatch = _layers.stagePatchAt(layer);
        // No patch at that layer: nothing changes and the sender gets no reply.
        if (!layerPatch) {
            return;
        }
        layerPatch->site.patches->applyLevel(layerPatch->patch->id(), operation);
        _context.reply(sender, wire::kAccepted);
        // Built after applyLevel, so the notice carries the patch's new place in the stack.
        _notices.geometryPropertyToZk(geometryOf(layerPatch->site, *layerPatch->patch),
                                      RecvMsgStru());
    });
}

void PatchCommands::updateRotateCmd(const Request& request) {
    const auto rotate = wire::decode<wire::RotateLayerRequest>(request.payload).value();
    POST_TO_HOST(_context, request.name(), [this, rotate, sender = request.sender] {
        // A zero rectangle: the layer keeps its place and size.
        wire::ChangeLayerRequest change;
        change.layer = rotate.layer;
        change.rotation = rotate.rotation;
        // Replies only when changeLayer reports success; a failed change sends nothing from here.
        if (_geometry.changeLayer(change, sender)) {
            _context.reply(sender, wire::kAccepted);
        }
    });
}

void PatchCommands::responseAspectRatio(const Request& request) {
    const auto lock = wire::decode<wire::LayerLockRecord>(request.payload).value();
    POST_TO_HOST(_context, request.name(), [this, lock, sender = request.sender] {
        uint64_t programId = 0;
        // Also fills programId, which the notice needs.
        const auto patch = _layers.findOutputPatch(lock.program, programId, lock.layer);
        if (!patch) {
            return;
        }
        // A locked patch keeps its ratio lock as well.
        if (lock.action == kApply && !patch->isLocked()) {
            auto geometry = patch->geometry();
            geometry.ratioLocked = lock.locked;
            // lockMode is 0 when locked and -1 when unlocked.
            geometry.lockMode = lock.locked ? 0 : -1;
            // A patch without height has no ratio to keep.
            geometry.ratio = geometry.height != 0.0f ? geometry.width / geometry.height : 0.0f;
            geometry.changed = true;
            patch->setGeometry(geometry);
        }
        // The reply carries 1 and the layer even when nothing changed, because the action only
        // asked or the patch is locked; the notice follows in every case where the patch was
        // found.
        _context.reply(sender, wire::encode(wire::FlagNumber{1, lock.layer}));
        _notices.aspectRatioToZk(lock.program, programId, *patch, RecvMsgStru());
    });
}

void PatchCommands::responseLockLayer(const Request& request) {
    const auto lock = wire::decode<wire::LayerLockRecord>(request.payload).value();
    // Checked before posting, so a request that only asks gets no reply at all.
    if (lock.action != kApply) {
        return;
    }
    POST_TO_HOST(_context, request.name(), [this, lock, sender = request.sender] {
        uint64_t programId = 0;
        const auto patch = _layers.findOutputPatch(lock.program, programId, lock.layer);
        if (!patch) {
            return;
        }
        const auto global = _context.globalCtrl();
        if (!global) {
            TK_WARN("globalCtrl is null");
            return;
        }
        // Stays false when the operator guards the locks or no layout manager is set.
        bool applied = false;
        // The operator may bar changes to the locks; the controller then hears the real state.
        if (!global->isLockGuarded()) {
            if (const auto layoutMgr = _context.outputLayoutMgr()) {
                layoutMgr->setPatchesLocked({patch->id()}, lock.locked);
                applied = true;
            } else {
                TK_WARN("outputLayoutMgr is null");
            }
        }
        // The flag is 1 when the lock was changed and 0 when it was not.
        _context.reply(sender, wire::encode(wire::FlagNumber{applied, lock.layer}));
        if (!applied) {
            const wire::LayerLockRecord real{lock.layer, lock.program, kApply, patch->isLocked()};
            // Goes to every TCP controller, not only the sender, with the patch's current lock
            // state, so all of them drop the refused change.
            _context.broadcastOnTcp(wire::answers::kLayerLock, wire::encode(real));
        }
    });
}

}  // namespace orla::centralcontrol
