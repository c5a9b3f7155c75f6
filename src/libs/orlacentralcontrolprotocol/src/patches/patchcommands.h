#pragma once

#include <cstdint>

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"
#include "layers/layeraddressing.h"
#include "layers/layergeometry.h"
#include "patches/patchnotices.h"

namespace orla::centralcontrol {

// Changes to one output patch: its stacking level (311 to 314), its rotation (315), its
// aspect-ratio lock (324) and its lock (331). Every change is reported to the controllers.
class PatchCommands {
public:
    PatchCommands(const ServiceContext& context, LayerGeometry& geometry,
                  const PatchNotices& notices)
        : _context(context), _layers(context), _geometry(geometry), _notices(notices) {}

    void registerRequests(RequestTable& table);

private:
    void contrlOutputPatchLevel(const Request& request, int32_t operation);
    void updateRotateCmd(const Request& request);
    void responseAspectRatio(const Request& request);
    void responseLockLayer(const Request& request);

    const ServiceContext& _context;
    const LayerAddressing _layers;
    LayerGeometry& _geometry;
    const PatchNotices& _notices;
};

}  // namespace orla::centralcontrol
