#pragma once

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"
#include "presence/handshake.h"
#include "presence/ternswitch.h"
#include "programs/programcontrol.h"
#include "programs/programqueries.h"

namespace orla::centralcontrol {

// Every area of requests the service serves. A new area becomes a member here and one line
// of registerAll().
struct RequestAreas {
    explicit RequestAreas(const ServiceContext& context)
        : handshake(context),
          ternSwitch(context),
          programControl(context),
          programQueries(context) {}

    void registerAll(RequestTable& table) {
        handshake.registerRequests(table);
        ternSwitch.registerRequests(table);
        programControl.registerRequests(table);
        programQueries.registerRequests(table);
    }

    Handshake handshake;
    TernSwitch ternSwitch;
    ProgramControl programControl;
    ProgramQueries programQueries;
};

}  // namespace orla::centralcontrol
