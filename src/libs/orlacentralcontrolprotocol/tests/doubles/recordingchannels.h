/*
 * Test doubles for the network and serial channels that append each operation the service invokes,
 * as a ChannelCall, to the channel's CallLog. Every send, broadcast and stop reports success. A
 * test reads the log back, whole or filtered by operation, and clears it between steps. The log's
 * mutex lets calls recorded on another thread be read from the test thread. The network double can
 * also make init fail or run a hook inside init, and the serial double can make its port search
 * throw.
 */
#pragma once

// Channels that record what the service asks of them instead of touching sockets.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <orlacentralcontrolnetwork/idataexchangechannel.h>

namespace orla::centralcontrol::testing {

using orla::centralcontrolnetwork::ProtocolAddress;

// One call the service made on a channel: which operation, the bytes and where to.
struct ChannelCall {
    std::string operation;  // "init", "stop", "send", "broadcastSendData", "broadcast", ...
    std::string bytes;
    std::string host;
    int32_t port = 0;

    // Compares all four fields, so tests can EXPECT_EQ whole lists of calls.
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
    // Returns a copy taken under the lock, so the caller can iterate it while other threads keep
    // recording.
    std::vector<ChannelCall> calls() const {
        std::lock_guard lock(_mutex);
        return _calls;
    }
    // Only the calls of one operation, e.g. every "broadcastSendData".
    std::vector<ChannelCall> calls(const std::string& operation) const {
        // Filters the copy from calls() without locking again, which a second lock of the
        // non-recursive mutex would forbid; moving matches out leaves the stored log untouched.
        std::vector<ChannelCall> matching;
        for (auto& call : calls()) {
            if (call.operation == operation) {
                matching.push_back(std::move(call));
            }
        }
        return matching;
    }
    void clear() {
        std::lock_guard lock(_mutex);
        _calls.clear();
    }

private:
    // Mutable so the const readers can lock it.
    mutable std::mutex _mutex;
    std::vector<ChannelCall> _calls;
};

class RecordingNetworkChannel final : public orla::centralcontrolnetwork::IDataExchangeChannel {
public:
    // The call is logged before the hook and the failure check, so a failed init still appears in
    // the log; the port is stored only on success, so after a failure port() keeps its earlier
    // value.
    bool init(uint16_t port) override {
        log.record({"init", {}, {}, port});
        if (onInit) {
            onInit();
        }
        if (!initSucceeds) {
            return false;
        }
        _port = port;
        return true;
    }
    uint16_t port() const override { return _port; }
    bool send(const std::string& bytes, const ProtocolAddress& address) override {
        log.record({"send", bytes, address.host, address.port});
        return true;
    }
    // Logged as "sendToPort" so it can be told apart from the send to an address.
    bool send(const std::string& bytes, uint16_t port) override {
        log.record({"sendToPort", bytes, {}, port});
        return true;
    }
    bool stop() override {
        log.record({"stop", {}, {}, 0});
        // Resetting to 0 makes port() read as it did before any successful init.
        _port = 0;
        return true;
    }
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
    // When false, init() still logs and runs onInit but returns false and leaves the port
    // unchanged.
    std::atomic<bool> initSucceeds{true};
    // Runs inside init(), where a real channel may already deliver received bytes.
    std::function<void()> onInit;

private:
    std::atomic<uint16_t> _port{0};
};

class RecordingComChannel final : public orla::centralcontrolnetwork::IComDataExchangedChannel {
public:
    // When true, searchCom() throws instead of returning its usual empty list.
    bool searchFails = false;

    // Serial init always succeeds and is logged with port 0; openCom and closeCom record nothing.
    bool init() override {
        log.record({"init", {}, {}, 0});
        return true;
    }
    bool send(const std::string& bytes, const std::string& portName) override {
        log.record({"send", bytes, portName, 0});
        return true;
    }
    std::vector<std::string> searchCom() override {
        if (searchFails) {
            throw std::runtime_error("no serial ports today");
        }
        return {};
    }
    void openCom(const std::string&, const std::string&) override {}
    bool closeCom(const std::string&) override { return true; }
    bool stop() override {
        log.record({"stop", {}, {}, 0});
        return true;
    }

    CallLog log;
};

}  // namespace orla::centralcontrol::testing
