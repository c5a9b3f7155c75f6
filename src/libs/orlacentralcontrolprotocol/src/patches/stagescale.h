#pragma once

#include <orla/mediaoutput/iglobalctrl.h>
#include <orlacentralcontrolwire/records.h>

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"

namespace orla::centralcontrol {

// The stage zoom: controllers step it (317, 318) and ask for the stage's resolution at the
// current zoom (308); the host reports its scale, which the service keeps and passes on to
// every controller. The percentage the stage scale query (319) answers follows it.
class StageScale {
public:
    explicit StageScale(const ServiceContext& context) : _context(context) {}

    void registerRequests(RequestTable& table);

    // Host thread. A scale report of the host: its reference scale (kind 2), which resets the
    // scale quietly, or the scale itself (kind 1), which every controller hears of when it
    // changed (as a resolution, type 56, then as a percentage of the reference, type 63).
    void hostReport(const orla::mediaoutput::GlobalCommonInfo& report);

private:
    void controlStageScaleValue(const Request& request, int32_t kind);
    void queryPhysicalResoulution(const Request& request);
    // The nominal stage resolution at the current scale; 0 before the host reported one.
    wire::FlagTwoNumbers resolution() const;

    const ServiceContext& _context;
    // Host thread.
    float _scale = 0.0f;
    float _baseScale = 0.0f;
};

}  // namespace orla::centralcontrol
