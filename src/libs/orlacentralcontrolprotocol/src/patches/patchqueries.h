#pragma once

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"
#include "layers/layeraddressing.h"
#include "patches/patchlists.h"
#include "patches/patchnotices.h"
#include "programs/programlookups.h"

namespace orla::centralcontrol {

// Questions about the output patches of a program: its details, its lock and ratio lists, one
// patch's aspect ratio, and the lock state of every program.
class PatchQueries {
public:
    PatchQueries(const ServiceContext& context, const PatchNotices& notices)
        : _context(context),
          _layers(context),
          _lookups(context),
          _lists(context),
          _notices(notices) {}

    void registerRequests(RequestTable& table);

    struct ProgramReport;

private:
    void queryProgramReport(const Request& request, const ProgramReport& report);
    void queryAllProgLockState(const Request& request);
    void outputPatchLockedRatio(const Request& request);

    const ServiceContext& _context;
    const LayerAddressing _layers;
    const ProgramLookups _lookups;
    const PatchLists _lists;
    const PatchNotices& _notices;
};

}  // namespace orla::centralcontrol
