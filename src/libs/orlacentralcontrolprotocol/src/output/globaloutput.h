#pragma once

#include <functional>
#include <string>

#include <orla/mediaoutput/iglobalctrl.h>

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"

namespace orla::centralcontrol {

// The output as a whole: master volume and mute, master brightness, the block screen, the test
// screen and the extension window. The host keeps all of it in one record; every command reads
// the whole record on the host thread, changes its one field and writes the record back, so a
// field the service does not know passes through unchanged.
class GlobalOutput {
public:
    explicit GlobalOutput(const ServiceContext& context) : _context(context) {}

    void registerRequests(RequestTable& table);

    using StateChange = std::function<void(orla::mediaoutput::GlobalOutputState&)>;
    using StateAnswer = std::string (*)(const orla::mediaoutput::GlobalOutputState&);

    // Posts a read-modify-write of the state; the task's lines name `logName`.
    void change(const char* logName, StateChange change) const;
    void setExWindowVisible(const char* logName, bool visible) const;

private:
    void controlExWindowIsVisible(const Request& request);
    void setGlobalVolume(const Request& request);
    void setGlobalBrightness(const Request& request);
    void stepVolume(const Request& request, int32_t sign);
    // The step commands look for the global control before they post: without it there is
    // nothing to step from.
    void step(const Request& request, StateChange change) const;

    // Posts a read of the state and answers the sender with what `answer` makes of it.
    void answer(const Request& request, StateAnswer answer) const;
    void withGlobalCtrl(const char* logName,
                        std::function<void(orla::mediaoutput::IGlobalCtrl&)> work) const;

    const ServiceContext& _context;
};

}  // namespace orla::centralcontrol
