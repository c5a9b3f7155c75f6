#include "presence/identity.h"

#include <fmt/format.h>

#include <orlacentralcontrolnetwork/networkconfig.h>
#include <vxcutils/networkutils.h>

namespace orla::centralcontrol {

std::string versionB() {
    return fmt::format("{}.{}.{}", kVersionBMajor, kVersionBMinor, kVersionBPatch);
}

std::string productDisplayName() {
    std::string name(kProductName);
    for (auto& c : name) {
        if (c == '_') {
            c = ' ';
        }
    }
    return name;
}

std::string peerModelDisplayName() {
    return std::string(kPeerModelPrefix) + productDisplayName();
}

std::string announcedAddress() {
    const std::string listening = orla::centralcontrolnetwork::NetworkConfig::listenAddress();
    // Listening on one IPv4 address (loopback, say) makes every other address of the machine
    // unreachable: a controller must be sent to that one. The wildcard and IPv6 addresses,
    // which the 16-byte field cannot carry, leave the choice to the machine's own address.
    const bool specificIpv4 =
        !listening.empty() && listening != "0.0.0.0" && listening.find(':') == std::string::npos;
    return specificIpv4 ? listening : vxctuils::NetworkUtils::localAddress();
}

wire::Identity identity(std::string displayName, bool peerModel) {
    return {announcedAddress(), std::move(displayName),
            peerModel ? versionB() : std::string(kVersionA)};
}

}  // namespace orla::centralcontrol
