#pragma once

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"

namespace orla::centralcontrol {

// The identity handshake and the quick questions answered on the receiving thread: status
// probe and stage scale.
class Handshake {
public:
    explicit Handshake(const ServiceContext& context) : _context(context) {}

    void registerRequests(RequestTable& table);

private:
    void identify(const Request& request);
    void queryStageScaleValue(const Request& request);
    void statusProbe(const Request& request);

    const ServiceContext& _context;
};

}  // namespace orla::centralcontrol
