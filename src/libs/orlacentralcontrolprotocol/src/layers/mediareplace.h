#pragma once

#include <cstdint>

#include <orla/mediaoutput/iglobalctrl.h>
#include <orlacentralcontrolwire/layers.h>

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"
#include "layers/layeraddressing.h"
#include "patches/patchnotices.h"

namespace orla::centralcontrol {

// Putting a resource of the media library on a layer of the program on stage, or on a new
// layer (284). The host does the work and reports the result later on the global control's
// general-command signal; the result goes to whoever asked last.
class MediaReplace {
public:
    MediaReplace(const ServiceContext& context, const PatchNotices& notices)
        : _context(context), _layers(context), _notices(notices) {}

    void registerRequests(RequestTable& table);

    // Host thread. The host's result of the last replacement asked for (general command 7):
    // answered to its requester (type 46), then the layer is reported to every controller.
    void replaced(const orla::mediaoutput::GlobalCommonInfo& result);

private:
    void layerMediaReplace(const Request& request);
    void replace(const wire::ReplaceMediaRequest& request, const RecvMsgStru& sender);

    const ServiceContext& _context;
    const LayerAddressing _layers;
    const PatchNotices& _notices;
    // Host thread: who asked for the last replacement, and on which layer (-1: a new one).
    RecvMsgStru _replaceSender;
    int32_t _replaceLayerIndex = -1;
};

}  // namespace orla::centralcontrol
