#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <vireohost/qtruntime.h>

class QObject;

namespace vireo::host::detail {

// Carries remote calls between media servers over ZeroMQ (see docs/multimachine.md).
//
// Each process binds one ROUTER socket, its inbox, and keeps one DEALER socket per peer,
// connected to that peer's inbox. A secondary knows its primary's inbox from its options and
// says hello to it periodically; a process that hears a hello connects a DEALER back to the
// sender's inbox. Sends never wait: a peer without a live connection does not take the call.
//
// start, stop and everything Qt runs belong to the host thread; call may come from any
// thread.
class ZmqTransport {
public:
    // Runs on the host thread for every call that arrives: (name, payload).
    using Deliver = std::function<void(const std::string&, const std::string&)>;

    explicit ZmqTransport(Deliver deliver);
    ~ZmqTransport();
    ZmqTransport(const ZmqTransport&) = delete;
    ZmqTransport& operator=(const ZmqTransport&) = delete;

    // Binds the inbox and, for a secondary, connects to the primary. False (logged) when the
    // address cannot be bound or the options are wrong; nothing is left open then. A second
    // start stops the first.
    bool start(const RemoteCallOptions& options);
    // Closes every socket at once; queued calls are dropped (linger 0).
    void stop();
    // Sends the call to every peer with a live connection. True when at least one took it.
    bool call(const std::string& name, const std::string& payload);

    bool running() const;
    // The inbox's port, also when the options asked for any free one (port 0); 0 when stopped.
    uint16_t port() const;
    // Peers this process knows: its primary, and the secondaries that said hello.
    std::size_t peerCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vireo::host::detail
