/*
 * Applies a controller's move, resize or rotation to a layer's patch on the output and spreads the
 * result. changerLayerCommand checks the size and posts changeLayer to the host thread.
 * changeLayer writes the geometry to the patch, reads back what the host applied, answers the
 * sender and sends a geometry notice through PatchNotices. followProgramMedia then compares the
 * dispatcher's program media id with the one remembered in _dispatchedIds and pushes the patch
 * lists when it has moved.
 */
#include "layers/layergeometry.h"

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/records.h>

#include "layers/truncation.h"

namespace orla::centralcontrol {

namespace requests = wire::requests;

void LayerGeometry::registerRequests(RequestTable& table) {
    table.add(requests::kChangeLayer, "changerLayerCommand",
              [this](const Request& r) { changerLayerCommand(r); });
}

void LayerGeometry::changerLayerCommand(const Request& request) {
    const auto change = wire::decode<wire::ChangeLayerRequest>(request.payload).value();
    // A zero or negative width or height drops the request unanswered, so on this path changeLayer
    // always applies the rectangle.
    if (change.width <= 0 || change.height <= 0) {
        return;
    }
    POST_TO_HOST(_context, "changerLayerCommandFunc",
                 [this, change, sender = request.sender] { changeLayer(change, sender); });
}

bool LayerGeometry::changeLayer(wire::ChangeLayerRequest request, const RecvMsgStru& sender) {
    const auto site = _layers.findOutputSite(-1);
    if (!site) {
        return false;
    }
    const auto patch = site->patches->patchAt(request.layer);
    if (!patch) {
        return false;
    }
    // Counted before the change, and passed with the patch's level to controllerLevel for the
    // notice.
    const int32_t patchCount = site->patches->patchCount();
    auto geometry = patch->geometry();
    if (request.width > 0) {
        geometry.x = static_cast<float>(request.x);
        geometry.y = static_cast<float>(request.y);
        geometry.width = static_cast<float>(request.width);
        geometry.height = static_cast<float>(request.height);
    }
    geometry.rotation = request.rotation;
    // A locked patch keeps its geometry, but the rest still runs: the reply, the changed signal
    // and the media check. Only the notice is skipped.
    if (!patch->isLocked()) {
        geometry.changed = true;
        patch->setGeometry(geometry);
    }
    // What the host made of it is what the controllers hear.
    const auto applied = patch->geometry();
    // Truncated toward zero, so an applied x of 10.7 goes out as 10 and -3.9 as -3.
    request.x = truncated(applied.x);
    request.y = truncated(applied.y);
    request.width = truncated(applied.width);
    request.height = truncated(applied.height);
    site->patches->geometryChanged(patch->id(), 1);

    // The request code is read from the sender record, so a rotation passed in by another caller
    // is told apart from a full change.
    const bool rotationOnly = sender.msgType == requests::kRotateLayer;
    if (!rotationOnly) {
        _context.reply(sender, wire::encode(wire::FlagLayer{1, request.layer}));
    }
    PatchGeometryPropertyInfo info;
    info.patchId = patch->id();
    info.programId = site->layout->programId();
    info.x = static_cast<float>(request.x);
    info.y = static_cast<float>(request.y);
    info.width = static_cast<float>(request.width);
    info.height = static_cast<float>(request.height);
    info.rotation = request.rotation;
    info.level = controllerLevel(patchCount, patch->level());
    // The notification names who moved the layer, unless that was the peer model, which names
    // the layer instead; a rotation names nobody.
    RecvMsgStru mover;
    // mover stays default-constructed for a rotation and for the peer model. The peer model's
    // change carries the layer's name in the notice instead.
    if (!rotationOnly) {
        if (!_context.state().peerModel) {
            mover = sender;
        } else if (sender.msgType == requests::kChangeLayer) {
            info.name = request.name;
        }
    }
    if (!patch->isLocked()) {
        _notices.geometryPropertyToZk(info, mover);
    }
    followProgramMedia(patch->programMediaId());
    return true;
}

void LayerGeometry::followProgramMedia(uint64_t programMediaId) {
    const auto dispatch = _context.programDispatch();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return;
    }
    const auto current = dispatch->currentProgram(dispatch->editingMode());
    if (!current) {
        TK_WARN("curProgram is null");
        return;
    }
    const auto own = current->programMedia(programMediaId);
    const auto dispatched = dispatch->programMedia(programMediaId, dispatch->editingMode());
    if (!own || !dispatched) {
        return;
    }
    // Example: own id 5 mapped to 17 at the last change. If the dispatcher now reports 18, the map
    // takes 18 and the lists are pushed; if it reports 17 again, nothing is pushed. A media not
    // yet in the map always pushes.
    const auto known = _dispatchedIds.find(own->id());
    if (known != _dispatchedIds.end() && known->second == dispatched->id()) {
        return;
    }
    _dispatchedIds[own->id()] = dispatched->id();
    _notices.outPatchmgrToZk(current->id(), false);
}

}  // namespace orla::centralcontrol
