#pragma once

#include <memory>
#include <string>

#include <orlacentralcontrolwire/frame.h>

#include "core/commonimpl.h"
#include "doubles/manualruntime.h"
#include "doubles/recordingchannels.h"

namespace orla::centralcontrol::testing {

// The protocol core wired to recording channels and a fake runtime, as the service wires it
// to real ones, with an empty request table for the test to fill.
struct CoreFixture {
    explicit CoreFixture(bool primary = true) : runtime(primary) {
        impl->runtime = &runtime;
        core.tcpChannel = tcp;
        core.udpChannel = udp;
        core.comChannel = com;
    }
    ~CoreFixture() { impl->runtime = nullptr; }

    void openNetwork(bool tcpOpen, bool udpOpen) {
        core.tcpPortInfo = {wire::kDefaultTcpPort, tcpOpen};
        core.udpPortInfo = {wire::kDefaultUdpPort, udpOpen};
    }

    ManualRuntime runtime;
    // Work posted through `impl` runs only while its proxy lives; this one stays idle.
    std::shared_ptr<CentralControlProtocolProxy> owner =
        std::make_shared<CentralControlProtocolProxy>();
    std::shared_ptr<CentralControlProtocolProxy::Impl> impl =
        std::make_shared<CentralControlProtocolProxy::Impl>(owner.get());
    CentralControlProtocolProxy::CommonImpl core{impl};
    std::shared_ptr<RecordingNetworkChannel> tcp = std::make_shared<RecordingNetworkChannel>();
    std::shared_ptr<RecordingNetworkChannel> udp = std::make_shared<RecordingNetworkChannel>();
    std::shared_ptr<RecordingComChannel> com = std::make_shared<RecordingComChannel>();
};

inline std::string bytesOf(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

inline std::string u32(uint32_t v) {
    return bytesOf({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

inline std::string frameOf(uint16_t type, const std::string& payload) {
    return wire::encodeFrame(type, payload).value();
}

inline RecvMsg received(std::string data, ChannelType channel, std::string host = "127.0.0.1",
                        int32_t port = 50000, uint16_t tag = 7) {
    RecvMsg msg;
    msg.data = std::move(data);
    msg.connectionTag = tag;
    msg.address.host = std::move(host);
    msg.address.port = port;
    msg.address.localHost = "127.0.0.1";
    msg.address.channelType = static_cast<int32_t>(channel);
    return msg;
}

}  // namespace orla::centralcontrol::testing
