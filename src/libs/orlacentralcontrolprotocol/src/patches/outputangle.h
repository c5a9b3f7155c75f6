#pragma once

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"

namespace orla::centralcontrol {

// Turns every physical output of the machine to one angle (10000).
class OutputAngle {
public:
    explicit OutputAngle(const ServiceContext& context) : _context(context) {}

    void registerRequests(RequestTable& table);

private:
    void controlOutputAngle(const Request& request);

    const ServiceContext& _context;
};

}  // namespace orla::centralcontrol
