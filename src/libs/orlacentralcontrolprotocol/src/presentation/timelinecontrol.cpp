/*
 * Maps two controller requests onto the host's timeline dispatch: a transport command picked by
 * index from a table of member-function pointers, and a position. Both read their argument on the
 * receiving thread and post the call to the host thread, where the timeline is fetched when the
 * task runs and a missing one only logs a warning.
 */
#include "presentation/timelinecontrol.h"

#include <iterator>

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>

namespace orla::centralcontrol {

namespace {

using orla::mediadispatch::ITimelineDispatch;
namespace requests = wire::requests;

// The command byte picks the transport operation; what each one means is the host's.
using TransportAction = void (ITimelineDispatch::*)();
constexpr TransportAction kTransport[] = {
    &ITimelineDispatch::play,
    &ITimelineDispatch::pause,
    &ITimelineDispatch::stop,
    &ITimelineDispatch::rewind,
};

}  // namespace

void TimelineControl::registerRequests(RequestTable& table) {
    table.add(requests::kControlTimeline, "controlTimeline",
              [this](const Request& r) { controlTimeline(r); });
    table.add(requests::kSetTimelinePosition, "setTimelinePosition",
              [this](const Request& r) { setTimelinePosition(r); });
}

void TimelineControl::controlTimeline(const Request& request) {
    const uint8_t command = request.payload.u8(0).value();
    withTimeline(request.name(), [command](ITimelineDispatch& timeline) {
        // Bytes 0 to 3 play, pause, stop and rewind; any larger byte, 4 say, is dropped without a
        // log.
        if (command < std::size(kTransport)) {
            (timeline.*kTransport[command])();
        }
    });
}

void TimelineControl::setTimelinePosition(const Request& request) {
    const uint32_t position = request.payload.u32(0).value();
    withTimeline(request.name(),
                 [position](ITimelineDispatch& timeline) { timeline.setPosition(position); });
}

void TimelineControl::withTimeline(const char* logName,
                                   std::function<void(ITimelineDispatch&)> work) const {
    // The timeline is looked up inside the task, so it is the one set when the task runs, not when
    // the request arrived.
    POST_TO_HOST(_context, logName, [this, work = std::move(work)] {
        const auto timeline = _context.timelineDispatch();
        if (!timeline) {
            TK_WARN("timelineDispatch is null");
            return;
        }
        work(*timeline);
    });
}

}  // namespace orla::centralcontrol
