#pragma once

#include <orla/mediadispatch/iprogramdispatch.h>

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"
#include "layers/layeraddressing.h"

namespace orla::centralcontrol {

// What a controller does to one layer of the program on stage without moving it: mute and
// unmute, play its media alone or stop that, seek, set its volume, and ask for full screen.
class LayerCommands {
public:
    explicit LayerCommands(const ServiceContext& context) : _context(context), _layers(context) {}

    void registerRequests(RequestTable& table);

    // playAlone or stopAlone of the dispatcher.
    using AloneAction = void (orla::mediadispatch::IProgramDispatch::*)(
        const orla::mediadispatch::ProgramMediaRequest&);

private:
    void setLayerMute(const Request& request, bool muted);
    void programAloneMediaControl(const Request& request, AloneAction action);
    void layerProgressControl(const Request& request);
    void layerVolumeChanged(const Request& request);
    void layerFullScreen(const Request& request);

    const ServiceContext& _context;
    const LayerAddressing _layers;
};

}  // namespace orla::centralcontrol
