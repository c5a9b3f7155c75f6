#include "orlacentralcontrolnetwork/networkconfig.h"

#include <mutex>

namespace orla::centralcontrolnetwork {

namespace {

struct Addresses {
    std::mutex mutex;
    std::string listen = "127.0.0.1";
    std::string broadcast;
};

// Function-local so that channels created during static initialisation still see defaults.
Addresses& addresses() {
    static Addresses instance;
    return instance;
}

}  // namespace

void NetworkConfig::setListenAddress(const std::string& address) {
    auto& a = addresses();
    std::lock_guard lock(a.mutex);
    a.listen = address;
}

std::string NetworkConfig::listenAddress() {
    auto& a = addresses();
    std::lock_guard lock(a.mutex);
    return a.listen;
}

void NetworkConfig::setBroadcastAddress(const std::string& address) {
    auto& a = addresses();
    std::lock_guard lock(a.mutex);
    a.broadcast = address;
}

std::string NetworkConfig::broadcastAddress() {
    auto& a = addresses();
    std::lock_guard lock(a.mutex);
    return a.broadcast;
}

}  // namespace orla::centralcontrolnetwork
