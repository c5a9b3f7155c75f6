#pragma once

#include <orla/mediadispatch/iprogramdispatch.h>

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"
#include "programs/programlookups.h"

namespace orla::centralcontrol {

// Play, pause, stop and select programs, by position or by controller number; step to the
// neighbour of the program on stage; play, pause or stop everything.
class ProgramControl {
public:
    explicit ProgramControl(const ServiceContext& context) : _context(context), _lookups(context) {}

    void registerRequests(RequestTable& table);

    // play, pause or stop of the dispatcher.
    using ProgramAction =
        void (orla::mediadispatch::IProgramDispatch::*)(const orla::mediadispatch::ProgramRequest&);

private:
    void byIndex(const Request& request, ProgramAction action);
    void byNumber(const Request& request, ProgramAction action);
    void selectProgram(const Request& request);
    void playNextProgram(const Request& request);
    void setGlobalPlayState(const Request& request);

    const ServiceContext& _context;
    const ProgramLookups _lookups;
};

}  // namespace orla::centralcontrol
