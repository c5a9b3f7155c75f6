#pragma once

#include <cstdint>
#include <map>

#include <orlacentralcontrolwire/layers.h>

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"
#include "layers/layeraddressing.h"
#include "patches/patchnotices.h"

namespace orla::centralcontrol {

// Moving, resizing and turning a layer of the program on stage (282), and reporting the result.
class LayerGeometry {
public:
    LayerGeometry(const ServiceContext& context, const PatchNotices& notices)
        : _context(context), _layers(context), _notices(notices) {}

    void registerRequests(RequestTable& table);

    // Host thread. Gives the layer the request's rectangle (unless its width is 0) and rotation,
    // unless the patch is locked, and tells the controllers. A rotation request (315, the
    // sender's type) gets no answer of its own here and names no sender. False when there is no
    // such layer: nothing changed, nothing answered.
    bool changeLayer(wire::ChangeLayerRequest request, const RecvMsgStru& sender);
    // Host thread. Another program started: what was remembered of the program medias on stage
    // no longer says anything.
    void forgetProgramMedias() { _dispatchedIds.clear(); }

private:
    void changerLayerCommand(const Request& request);
    // Pushes the patch lists of the program on stage when the dispatcher's program media for
    // the patch is not the one it was at the last change.
    void followProgramMedia(uint64_t programMediaId);

    const ServiceContext& _context;
    const LayerAddressing _layers;
    const PatchNotices& _notices;
    // Host thread. For each program media of the program on stage, the dispatcher's id of it
    // when a geometry change last looked: when that changes, the controllers' patch lists are
    // stale.
    std::map<uint64_t, uint64_t> _dispatchedIds;
};

}  // namespace orla::centralcontrol
