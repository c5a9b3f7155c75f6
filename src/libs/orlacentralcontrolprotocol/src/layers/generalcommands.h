#pragma once

#include <memory>

#include <orla/mediaoutput/iglobalctrl.h>
#include <sigslot/signal.hpp>

#include "layers/mediareplace.h"
#include "patches/stagescale.h"

namespace orla::centralcontrol {

// Hands what the host says on the global control's general-command signal to the service's
// part it concerns: the result of a media replacement (kind 7) to the layers, the stage scale
// (kinds 1 and 2) to the stage scale. Other kinds are the host's own.
class GeneralCommands {
public:
    GeneralCommands(MediaReplace& replace, StageScale& stageScale)
        : _replace(replace), _stageScale(stageScale) {}

    // Host thread. Follows `global` in place of any earlier one; none follows nothing.
    void follow(const std::shared_ptr<orla::mediaoutput::IGlobalCtrl>& global);

private:
    void route(const orla::mediaoutput::GlobalCommonInfo& command);

    MediaReplace& _replace;
    StageScale& _stageScale;
    sigslot::scoped_connection _connection;
};

}  // namespace orla::centralcontrol
