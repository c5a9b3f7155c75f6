#pragma once

#include <memory>
#include <vector>

#include <orla/mediaoutput/imediaoutputlayoutmgr.h>
#include <sigslot/signal.hpp>

#include "core/servicecontext.h"
#include "layers/layeraddressing.h"
#include "patches/patchnotices.h"

namespace orla::centralcontrol {

// Passes the layout manager's reports of patch changes on to the controllers, while a tern
// controller is in charge: changed patch lists push the program's lists (as a task on the host
// thread), a lock change its lock notification (also as a task), a geometry or aspect-ratio
// change its notification at once, on the thread that reports it.
class PatchSignals {
public:
    PatchSignals(const ServiceContext& context, const PatchNotices& notices)
        : _context(context), _layers(context), _notices(notices) {}

    // Host thread. Follows `layoutMgr` in place of any earlier one; none follows nothing.
    void follow(const std::shared_ptr<orla::mediaoutput::IMediaOutputLayoutMgr>& layoutMgr);

private:
    void patchListChanged(uint64_t programId) const;
    void patchLockChanged(uint64_t programId, uint64_t patchId, bool locked) const;
    void patchPropertyChanged(const orla::mediaoutput::PatchPropertyInfo& changed) const;

    const ServiceContext& _context;
    const LayerAddressing _layers;
    const PatchNotices& _notices;
    std::vector<sigslot::scoped_connection> _connections;
};

}  // namespace orla::centralcontrol
