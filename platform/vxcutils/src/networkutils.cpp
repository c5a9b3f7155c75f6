/*
 * Finds the machine's own IPv4 address by walking the getifaddrs list and returning the first
 * entry that is IPv4, up and not loopback, falling back to the loopback text when listing fails or
 * nothing matches.
 */
#include "vxcutils/networkutils.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <memory>

namespace vxctuils {

std::string NetworkUtils::localAddress() {
    const std::string fallback = "127.0.0.1";
    try {
        ifaddrs* raw = nullptr;
        if (::getifaddrs(&raw) != 0) {
            return fallback;
        }
        // The deleter frees the list on every return path, including the early return from inside
        // the loop.
        const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> list(raw, &::freeifaddrs);
        for (const ifaddrs* it = list.get(); it != nullptr; it = it->ifa_next) {
            if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET ||
                (it->ifa_flags & IFF_UP) == 0 || (it->ifa_flags & IFF_LOOPBACK) != 0) {
                continue;
            }
            const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
            char text[INET_ADDRSTRLEN] = {};
            if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) {
                return text;
            }
        }
        return fallback;
    } catch (...) {
        return fallback;
    }
}

}  // namespace vxctuils
