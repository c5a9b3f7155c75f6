#pragma once

#include <string>

#include <asio/ip/address.hpp>

namespace orla::centralcontrolnetwork::detail {

// Peer address as ProtocolAddress::host carries it: IPv4 dotted text, also for IPv4 peers
// reached through an IPv6 socket.
inline std::string hostText(const asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    }
    return address.to_string();
}

}  // namespace orla::centralcontrolnetwork::detail
