#pragma once

// Channels that record what the service asks of them instead of touching sockets.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <orlacentralcontrolnetwork/idataexchangechannel.h>

namespace orla::centralcontrol::testing {

using orla::centralcontrolnetwork::ProtocolAddress;

// One call the service made on a channel: which operation, the bytes and where to.
struct ChannelCall {
    std::string operation;  // "send", "broadcastSendData", "broadcast", "broadcastDirectly"
    std::string bytes;
    std::string host;
    int32_t port = 0;

    friend bool operator==(const ChannelCall& a, const ChannelCall& b) {
        return a.operation == b.operation && a.bytes == b.bytes && a.host == b.host &&
               a.port == b.port;
    }
};

class CallLog {
public:
    void record(ChannelCall call) {
        std::lock_guard lock(_mutex);
        _calls.push_back(std::move(call));
    }
    std::vector<ChannelCall> calls() const {
        std::lock_guard lock(_mutex);
        return _calls;
    }

private:
    mutable std::mutex _mutex;
    std::vector<ChannelCall> _calls;
};

class RecordingNetworkChannel final : public orla::centralcontrolnetwork::IDataExchangeChannel {
public:
    bool init(uint16_t port) override {
        _port = port;
        return true;
    }
    uint16_t port() const override { return _port; }
    bool send(const std::string& bytes, const ProtocolAddress& address) override {
        log.record({"send", bytes, address.host, address.port});
        return true;
    }
    bool send(const std::string& bytes, uint16_t port) override {
        log.record({"sendToPort", bytes, {}, port});
        return true;
    }
    bool stop() override { return true; }
    bool broadcastSendData(const std::string& bytes, uint16_t port) override {
        log.record({"broadcastSendData", bytes, {}, port});
        return true;
    }
    bool broadcast(const std::string& bytes, const std::string& host, uint16_t port) override {
        log.record({"broadcast", bytes, host, port});
        return true;
    }
    bool broadcastDirectly(const std::string& bytes) override {
        log.record({"broadcastDirectly", bytes, {}, 0});
        return true;
    }

    CallLog log;

private:
    uint16_t _port = 0;
};

class RecordingComChannel final : public orla::centralcontrolnetwork::IComDataExchangedChannel {
public:
    bool init() override { return true; }
    bool send(const std::string& bytes, const std::string& portName) override {
        log.record({"send", bytes, portName, 0});
        return true;
    }
    std::vector<std::string> searchCom() override { return {}; }
    void openCom(const std::string&, const std::string&) override {}
    bool closeCom(const std::string&) override { return true; }

    CallLog log;
};

}  // namespace orla::centralcontrol::testing
