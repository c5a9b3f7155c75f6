#pragma once

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"
#include "layers/layeraddressing.h"
#include "patches/patchnotices.h"

namespace orla::centralcontrol {

// Deleting one layer of the program on stage, or all of them. The controllers hear of the
// result a little later, once the host has settled the program's patches.
class LayerDeletion {
public:
    LayerDeletion(const ServiceContext& context, const PatchNotices& notices)
        : _context(context), _layers(context), _notices(notices) {}

    void registerRequests(RequestTable& table);

private:
    void delSpecifyLayer(const Request& request);
    void delAllLayers(const Request& request);

    const ServiceContext& _context;
    const LayerAddressing _layers;
    const PatchNotices& _notices;
};

}  // namespace orla::centralcontrol
