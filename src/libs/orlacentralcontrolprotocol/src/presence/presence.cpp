/*
 * Builds the presence record from the same identity the handshake announces, under the product's
 * display name and the peer-model flag, and broadcasts it framed on UDP.
 */
#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/frame.h>
#include <orlacentralcontrolwire/records.h>

#include "core/commonimpl.h"
#include "presence/identity.h"

namespace orla::centralcontrol {

void CentralControlProtocolProxy::CommonImpl::broadcastPresence() {
    const wire::Identity self = identity(productDisplayName(), state.peerModel);
    const wire::Presence presence{self.address, self.displayName, self.version};
    broadcastOnUdp(*wire::encodeFrame(wire::answers::kPresence, wire::encode(presence)));
}

}  // namespace orla::centralcontrol
