#pragma once

#include <cstdint>

#include <orlacentralcontrolwire/layers.h>

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"
#include "layers/layeraddressing.h"
#include "layers/layerstate.h"
#include "patches/patchnotices.h"

namespace orla::centralcontrol {

// Moving, resizing and turning a layer of the program on stage (282), and reporting the result.
class LayerGeometry {
public:
    LayerGeometry(const ServiceContext& context, LayerState& state, const PatchNotices& notices)
        : _context(context), _layers(context), _state(state), _notices(notices) {}

    void registerRequests(RequestTable& table);

    // Host thread. Gives the layer the request's rectangle (unless its width is 0) and rotation,
    // unless the patch is locked, and tells the controllers. A rotation request (315, the
    // sender's type) gets no answer of its own here and names no sender. False when there is no
    // such layer: nothing changed, nothing answered.
    bool changeLayer(wire::ChangeLayerRequest request, const RecvMsgStru& sender);

private:
    void changerLayerCommand(const Request& request);
    // Pushes the patch lists of the program on stage when the dispatcher's program media for
    // the patch is not the one it was at the last change.
    void followProgramMedia(uint64_t programMediaId);

    const ServiceContext& _context;
    const LayerAddressing _layers;
    LayerState& _state;
    const PatchNotices& _notices;
};

}  // namespace orla::centralcontrol
