#pragma once

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"

namespace orla::centralcontrol {

// The tern switch: a controller of the tern system takes over, and after a restore the
// controllers are told where to reconnect.
class TernSwitch {
public:
    explicit TernSwitch(const ServiceContext& context) : _context(context) {}

    void registerRequests(RequestTable& table);
    // Only in tern switch mode: announces the switch again and sends every TCP controller
    // the address and port to reconnect to.
    void restore();

private:
    void ternCentralControlSwitch(const Request& request);
    // The proxy's tern-switch signal, then the host's general command of the tern switch.
    void announce() const;

    const ServiceContext& _context;
};

}  // namespace orla::centralcontrol
