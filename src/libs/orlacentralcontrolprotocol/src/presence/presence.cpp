#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/frame.h>
#include <orlacentralcontrolwire/records.h>

#include "core/commonimpl.h"
#include "presence/identity.h"

namespace orla::centralcontrol {

void CentralControlProtocolProxy::CommonImpl::broadcastPresence() {
    const wire::Presence presence{identity(productDisplayName(), state.peerModel)};
    broadcastOnUdp(*wire::encodeFrame(wire::answers::kPresence, presence.encode()));
}

}  // namespace orla::centralcontrol
