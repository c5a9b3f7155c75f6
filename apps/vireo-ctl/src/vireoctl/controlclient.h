#pragma once

// Client side of the control protocol over TCP and UDP, with deadline-bounded receives.
// Over UDP the server answers to the controller port of the sending host, not to the source
// port of the request, so a UDP client both sends from an ephemeral port (connectUdp) and
// listens on that fixed port (bindUdp).

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "vireoctl/frame.h"

namespace vireo::ctl {

class ControlClient {
public:
    using Clock = std::chrono::steady_clock;

    ControlClient() = default;
    ~ControlClient();
    ControlClient(const ControlClient&) = delete;
    ControlClient& operator=(const ControlClient&) = delete;

    // On failure lastError() reads e.g. "cannot connect to 127.0.0.1:17613: Connection refused".
    bool connectTcp(const std::string& host, std::uint16_t port, int timeoutMs);
    // The socket requests go out of: an ephemeral port, connected to host:port so that a
    // refusal by the host is reported.
    bool connectUdp(const std::string& host, std::uint16_t port);
    // Listens on 0.0.0.0:port for answers and broadcasts; port 0 picks a free one. The port is
    // not shared: with address or port reuse, Linux would let a second controller bind it too
    // and hand each some of the other's answers. So a second listener fails, naming the port.
    bool bindUdp(std::uint16_t port = wire::kControllerUdpPort);

    // One frame, over TCP when connected, else to the UDP peer.
    bool send(std::uint16_t type, const Bytes& payload);

    // receive() also ends, with nothing, while this descriptor is readable (e.g. a pipe a
    // signal handler writes to, which closes the gap between checking a flag and waiting).
    // The caller owns it; -1 removes it.
    void setWakeFd(int fd) { _wakeFd = fd; }

    // The next frame from any open socket. Nothing when the deadline passes, when a signal
    // interrupts the wait, when the wake descriptor is readable, or when the peer is gone
    // (see failed()).
    std::optional<Frame> receive(Clock::time_point deadline);
    // Frames until the deadline, or until quietMs pass without one once the first has come.
    std::vector<Frame> collect(int quietMs, Clock::time_point deadline);

    // The server closed the connection or refused a datagram; lastError() says which.
    bool failed() const { return _failed; }
    const std::string& lastError() const { return _lastError; }
    // The port bindUdp() got (useful after binding port 0).
    std::uint16_t boundUdpPort() const { return _boundUdpPort; }

    void close();

private:
    bool fail(std::string message);
    bool sendAll(const Bytes& frame);
    void readTcp();
    void readDatagram(int socket, Transport via);

    int _tcp = -1;
    int _udpListen = -1;
    int _udpSend = -1;
    int _wakeFd = -1;
    std::string _tcpPeer;  // "host:port" for messages
    std::string _udpPeer;
    int _ioTimeoutMs = 2000;
    std::uint16_t _boundUdpPort = 0;
    FrameReader _reader;
    std::deque<Frame> _pending;  // whole frames already cut from datagrams
    bool _failed = false;
    std::string _lastError;
};

}  // namespace vireo::ctl
