#pragma once

#include <functional>
#include <memory>

#include <orlacentralcontrolnetwork/idataexchangechannel.h>

namespace orla::centralcontrol {

// Makes the channels the service starts. The service's tests swap in channels
// that record instead of opening sockets; everything else uses the default.
struct ChannelFactory {
    std::function<std::shared_ptr<orla::centralcontrolnetwork::IDataExchangeChannel>()> makeTcp;
    std::function<std::shared_ptr<orla::centralcontrolnetwork::IDataExchangeChannel>()> makeUdp;
    std::function<std::shared_ptr<orla::centralcontrolnetwork::IComDataExchangedChannel>()> makeCom;
};

ChannelFactory& channelFactory();

}  // namespace orla::centralcontrol
