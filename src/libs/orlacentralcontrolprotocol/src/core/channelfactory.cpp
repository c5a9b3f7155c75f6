/*
 * Supplies one process-wide factory, a function-local static built on first call with makers for
 * the real TCP, UDP and serial channels. Callers get a reference, so a replaced maker applies to
 * every later initialise.
 */
#include "channelfactory.h"

#include <orlacentralcontrolnetwork/dataexchangechannelcom.h>
#include <orlacentralcontrolnetwork/dataexchangechanneltcp.h>
#include <orlacentralcontrolnetwork/dataexchangechanneludp.h>

namespace orla::centralcontrol {

ChannelFactory& channelFactory() {
    namespace network = orla::centralcontrolnetwork;
    static ChannelFactory factory{
        [] { return std::make_shared<network::DataExchangeChannelTCP>(); },
        [] { return std::make_shared<network::DataExchangeChannelUDP>(); },
        [] { return std::make_shared<network::DataExchangeChannelCOM>(); },
    };
    return factory;
}

}  // namespace orla::centralcontrol
