/*
 * Keeps process-wide channel settings (listen address, broadcast address and the start observer)
 * behind one mutex. The store and load helpers take a member pointer and lock for each access.
 * reportChannelStart copies the observer out and calls it once for each start.
 */
#include "orlacentralcontrolnetwork/networkconfig.h"

#include <mutex>
#include <utility>

#include "boundary.h"
#include "channelstartreport.h"

namespace orla::centralcontrolnetwork {

namespace {

struct Settings {
    std::mutex mutex;
    std::string listen = "127.0.0.1";
    std::string broadcast;
    ChannelStartObserver startObserver;
};

// Function-local so that channels created during static initialisation still see defaults.
Settings& settings() {
    static Settings instance;
    return instance;
}

// Takes a pointer to a Settings member, so one locked setter serves every field. The value is
// moved in while the lock is held.
template <typename T>
void store(T Settings::*field, T value) {
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    s.*field = std::move(value);
}

// Returns a copy made under the lock, so the caller uses it after the lock is released.
template <typename T>
T load(T Settings::*field) {
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    return s.*field;
}

}  // namespace

void NetworkConfig::setListenAddress(const std::string& address) {
    store(&Settings::listen, address);
}

std::string NetworkConfig::listenAddress() {
    return load(&Settings::listen);
}

void NetworkConfig::setBroadcastAddress(const std::string& address) {
    store(&Settings::broadcast, address);
}

std::string NetworkConfig::broadcastAddress() {
    return load(&Settings::broadcast);
}

void NetworkConfig::setChannelStartObserver(ChannelStartObserver observer) {
    store(&Settings::startObserver, std::move(observer));
}

namespace detail {

void reportChannelStart(const ChannelStart& start) noexcept {
    // The observer runs inside a named guard. The start tests expect a throwing observer to leave
    // init's result unchanged.
    TK::callGuarded("channel-start observer", [&] {
        // A copy, so that the observer runs unlocked and may replace itself.
        if (const auto observer = load(&Settings::startObserver)) {
            observer(start);
        }
    });
}

}  // namespace detail

}  // namespace orla::centralcontrolnetwork
