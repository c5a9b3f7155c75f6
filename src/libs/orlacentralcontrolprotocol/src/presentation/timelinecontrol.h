#pragma once

#include <functional>

#include <orla/mediadispatch/itimelinedispatch.h>

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"

namespace orla::centralcontrol {

// The host's timeline: its transport and its position, passed through as the controller sends
// them.
class TimelineControl {
public:
    explicit TimelineControl(const ServiceContext& context) : _context(context) {}

    void registerRequests(RequestTable& table);

private:
    void controlTimeline(const Request& request);
    void setTimelinePosition(const Request& request);
    // Runs `work` on the host thread with the timeline, when the host has set one.
    void withTimeline(const char* logName,
                      std::function<void(orla::mediadispatch::ITimelineDispatch&)> work) const;

    const ServiceContext& _context;
};

}  // namespace orla::centralcontrol
