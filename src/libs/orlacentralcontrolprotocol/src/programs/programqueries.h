#pragma once

#include <memory>

#include <orla/mediadispatch/iprogram.h>

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"
#include "programs/programlookups.h"

namespace orla::centralcontrol {

// The program and layer lists, the program on stage, and the editing mode.
class ProgramQueries {
public:
    explicit ProgramQueries(const ServiceContext& context) : _context(context), _lookups(context) {}

    void registerRequests(RequestTable& table);

    // Host thread. The dispatcher reports a new program: it gets the next controller number and
    // every controller on UDP its record (type 5).
    void onProgramAddedEx(const std::weak_ptr<orla::mediadispatch::IProgram>& added);

private:
    void onGetProgramList(const Request& request);
    void onGetLayerList(const Request& request);
    void getStageProgID(const Request& request);
    void queryEditingMode(const Request& request);
    void switchEditingMode(const Request& request);

    const ServiceContext& _context;
    const ProgramLookups _lookups;
};

}  // namespace orla::centralcontrol
