#include "commonimpl.h"

namespace orla::centralcontrol {

void CentralControlProtocolProxy::CommonImpl::fillHandlerTable() {
    auto& table = handlers;
    // The host binding is held shared: frames in flight keep it alive.
    const std::shared_ptr<Impl>& host = impl;

    // Handshake, presence and the tern switch.
    table.addText(128, this, &CommonImpl::identify);
    table.addRaw(309, host, &Impl::ternCentralControlSwitch);
    table.addRaw(319, this, &CommonImpl::queryStageScaleValue);
    table.addRaw(370, this, &CommonImpl::statusProbe);

    // Programs by index in the current group, or by controller number.
    table.addRaw(366, host, &Impl::playProgram);
    table.addRaw(365, host, &Impl::pauseProgram);
    table.addRaw(367, host, &Impl::stopProgram);
    for (uint16_t code : {131, 132, 271}) {
        table.addRaw(code, host, &Impl::playProgramById);
    }
    table.addRaw(133, host, &Impl::pauseProgramById);
    table.addRaw(272, host, &Impl::stopProgramById);
    table.addRaw(130, host, &Impl::selectProgram);
    table.addRaw(388, host, &Impl::playNextProgram);
    table.addRaw(387, host, &Impl::setGlobalPlayState);

    // Lists and queries.
    table.addText(129, host, &Impl::onGetProgramList);
    table.addText(275, host, &Impl::onGetLayerList);
    table.addRaw(294, host, &Impl::getStageProgID);
    table.addRaw(307, host, &Impl::queryEditingMode);
    table.addRaw(289, host, &Impl::switchEditingMode);
    table.addRaw(290, host, &Impl::switchEditingMode);
}

}  // namespace orla::centralcontrol
