/*
 * Subscribes to one global control's general-command signal and routes each command by type to the
 * media replacement or the stage scale.
 */
#include "layers/generalcommands.h"

namespace orla::centralcontrol {

using orla::mediaoutput::GlobalCommonInfo;

void GeneralCommands::follow(const std::shared_ptr<orla::mediaoutput::IGlobalCtrl>& global) {
    // The old connection is dropped first, so a null global leaves nothing connected.
    _connection.disconnect();
    if (global) {
        _connection = global->generalCommand.connect(
            [this](const GlobalCommonInfo& command) { route(command); });
    }
}

void GeneralCommands::route(const GlobalCommonInfo& command) {
    switch (command.type) {
        case GlobalCommonInfo::ReplaceMediaResult:
            _replace.replaced(command);
            return;
        case GlobalCommonInfo::StageScaleSet:
        case GlobalCommonInfo::StageScaleValue:
            _stageScale.hostReport(command);
            return;
        default:
            return;
    }
}

}  // namespace orla::centralcontrol
