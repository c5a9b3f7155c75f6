/*
 * Checks the requested angle on the calling thread and posts a task that writes it into the info
 * of every output the sub-output manager lists. An angle outside 0 to 360 never reaches the host,
 * and no reply is sent either way.
 */
#include "patches/outputangle.h"

#include <cmath>

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>

namespace orla::centralcontrol {

namespace {

constexpr float kFullTurnDegrees = 360.0f;

// 0 to 360 degrees, both included. NaN and the infinities are no angle at all: an output given
// one would have no defined orientation.
bool isOutputAngle(float degrees) {
    return std::isfinite(degrees) && degrees >= 0.0f && degrees <= kFullTurnDegrees;
}

}  // namespace

void OutputAngle::registerRequests(RequestTable& table) {
    table.add(wire::requests::kControlOutputAngle, "controlOutputAngle",
              [this](const Request& r) { controlOutputAngle(r); });
}

void OutputAngle::controlOutputAngle(const Request& request) {
    // Read as a float from the start of the payload.
    const float degrees = request.payload.f32(0).value();
    if (!isOutputAngle(degrees)) {
        TK_DEBUG("output angle {} is not within 0 to 360 degrees; dropped", degrees);
        return;
    }
    POST_TO_HOST(_context, "controlOutputAngleFunc", [this, degrees] {
        const auto outputMgr = _context.outputMgr();
        if (!outputMgr) {
            TK_WARN("_outputMgr is null");
            return;
        }
        // Either manager missing drops the change with a warning.
        const auto outputs = outputMgr->subOutputMgr();
        if (!outputs) {
            TK_WARN("subOutputMgr is null");
            return;
        }
        for (const uint64_t output : outputs->outputs()) {
            orla::mediaoutput::OutputInfo info;
            // An output whose info cannot be read is skipped without a warning; the others still
            // get the angle.
            if (outputs->outputInfo(output, info)) {
                info.angle = degrees;
                info.angleChanged = true;
                outputs->setOutputInfo(info);
            }
        }
    });
}

}  // namespace orla::centralcontrol
