/*
 * Base fixture that builds the protocol proxy on recording channels. The constructor swaps the
 * global channel factory so that each channel the proxy creates is a fresh recording double kept
 * in tcp, udp or com, and the destructor puts the saved factory back. start() creates the proxy,
 * attaches the manually driven runtime and, by default, the test settings, then empties the
 * channel logs so tests see only what their own requests cause. receive() and request() inject
 * bytes through a channel's receivedData signal and then run the runtime's pending tasks.
 */
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <tkspdlog/testing/logcapture.h>

#include "core/channelfactory.h"
#include "doubles/corefixture.h"
#include "doubles/manualruntime.h"
#include "doubles/recordingchannels.h"
#include "orlacentralcontrolprotocol/centralcontrolprotocolproxy.h"

namespace orla::centralcontrol::testing {

// Settings whose channel values the test sets, as a host's settings dialog would.
class TestSettings final : public orla::settings::IOrlaSettings {
public:
    orla::settings::STPortInfo tcpPortInfo() const override { return tcp; }
    orla::settings::STPortInfo udpPortInfo() const override { return udp; }

    // Stores before emitting, so a handler that reads tcpPortInfo() during the signal sees the new
    // value.
    void changeTcp(orla::settings::STPortInfo info) {
        tcp = info;
        tcpPortInfoChanged(info);
    }
    void changeUdp(orla::settings::STPortInfo info) {
        udp = info;
        udpPortInfoChanged(info);
    }

    // Both start from the wire defaults until a test changes them.
    orla::settings::STPortInfo tcp{wire::kDefaultTcpPort, true};
    orla::settings::STPortInfo udp{wire::kDefaultUdpPort, true};
};

// A proxy started the way a host starts it, on recording channels and a
// runtime the test drives. Requests go in through the channels' signals.
class ServiceFixture : public ::testing::Test {
protected:
    // The factory lambdas keep each channel they make, so a channel created later replaces the
    // pointer the test holds.
    explicit ServiceFixture(bool primary = true) : runtime(primary) {
        _savedFactory = channelFactory();
        channelFactory() = {
            [this] { return tcp = std::make_shared<RecordingNetworkChannel>(); },
            [this] { return udp = std::make_shared<RecordingNetworkChannel>(); },
            [this] { return com = std::make_shared<RecordingComChannel>(); },
        };
    }
    // Detaches the runtime only when start() has created a proxy.
    ~ServiceFixture() override {
        if (proxy) {
            proxy->unsetVXRuntime();
        }
        channelFactory() = _savedFactory;
    }

    void start(bool withSettings = true) {
        proxy = std::make_shared<CentralControlProtocolProxy>();
        proxy->setVXRuntime(&runtime);
        if (withSettings) {
            proxy->setOrlaSettings(&settings);
        }
        clearChannelLogs();
    }

    void clearChannelLogs() {
        // A channel not yet created is null and skipped; the serial log is not cleared here.
        for (auto* channel : {tcp.get(), udp.get()}) {
            if (channel) {
                channel->log.clear();
            }
        }
    }

    // Delivers a block as the channel would and lets the host thread catch up.
    void receive(RecordingNetworkChannel& channel, ChannelType type, const std::string& block,
                 int32_t port = 50000) {
        channel.receivedData(received(block, type, "127.0.0.1", port));
        runtime.runPending();
    }
    // Frames the type and payload and delivers them on TCP unless UDP is chosen; the chosen
    // channel must already exist, so start() has to have run.
    void request(uint16_t type, const std::string& payload, ChannelType over = ChannelType::Tcp) {
        receive(over == ChannelType::Udp ? *udp : *tcp, over, frameOf(type, payload));
    }

    ManualRuntime runtime;
    TestSettings settings;
    std::shared_ptr<RecordingNetworkChannel> tcp;
    std::shared_ptr<RecordingNetworkChannel> udp;
    std::shared_ptr<RecordingComChannel> com;
    std::shared_ptr<CentralControlProtocolProxy> proxy;
    TK::testing::LogCapture log;

private:
    ChannelFactory _savedFactory;
};

}  // namespace orla::centralcontrol::testing
