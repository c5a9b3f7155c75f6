/*
 * Runs the client side of the control link over three optional sockets: a TCP stream, a UDP socket
 * connected to one peer for sending, and a bound UDP socket for listening. Each socket is a
 * descriptor that is -1 when closed. Outgoing payloads are framed by encodeFrame and go over TCP
 * when it is open, otherwise as one UDP datagram. receive polls every open socket plus _wakeFd.
 * TCP bytes build up in _reader across reads, while each datagram is split into frames at once and
 * queued in _pending. Errors are kept in _lastError, and _failed marks a transport failure that
 * ends the waits in receive and collect. Each connect or bind call replaces only its own socket,
 * and close resets them all.
 */
#include "vireoctl/controlclient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace vireo::ctl {

namespace {

// Size of the stack buffer for one recv or recvfrom call; the kernel cuts a longer datagram to
// this length, and the rest of it is lost.
constexpr std::size_t kReadSize = 65536;

std::string peerText(const std::string& host, std::uint16_t port) {
    return host + ":" + std::to_string(port);
}

// Uses the first IPv4 result for host and stores port in network order in it. On failure it
// returns nullopt and writes the reason into error: either the getaddrinfo message or a note that
// no IPv4 address came back.
std::optional<sockaddr_in> resolve(const std::string& host, std::uint16_t port,
                                   std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        error = rc != 0 ? ::gai_strerror(rc) : "no IPv4 address";
        return std::nullopt;
    }
    sockaddr_in address{};
    // Only the first result is used, and the list is freed once its address has been copied out.
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    address.sin_port = htons(port);
    return address;
}

// Milliseconds left until the deadline, rounded up so that a wait never ends early.
int remainingMs(ControlClient::Clock::time_point deadline) {
    const auto left = deadline - ControlClient::Clock::now();
    if (left <= ControlClient::Clock::duration::zero()) {
        return 0;
    }
    // Example: 2.1 ms left rounds up to 3. A deadline already passed gives 0, so poll returns at
    // once.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    // Capped at 2^30 so the count fits poll's int timeout.
    return static_cast<int>(std::min<decltype(ms)>(ms, 1 << 30));
}

// Closes an open descriptor and marks it -1, so a second call, or a call on a closed socket, does
// nothing.
void closeSocket(int& socket) {
    if (socket >= 0) {
        ::close(socket);
        socket = -1;
    }
}

}  // namespace

ControlClient::~ControlClient() {
    close();
}

// Also drops buffered TCP bytes and queued datagram frames, so nothing from the old links is
// returned later; _failed and _lastError are left as they are.
void ControlClient::close() {
    closeSocket(_tcp);
    closeSocket(_udpListen);
    closeSocket(_udpSend);
    _reader.clear();
    _pending.clear();
    _boundUdpPort = 0;
}

// Stores message as the last error and returns false, so callers can end with return fail(...).
bool ControlClient::fail(std::string message) {
    _lastError = std::move(message);
    return false;
}

// Opens a non-blocking TCP connection and waits at most timeoutMs for it; that timeout, raised to
// at least 1 ms, also limits each later sendAll.
bool ControlClient::connectTcp(const std::string& host, std::uint16_t port, int timeoutMs) {
    closeSocket(_tcp);
    _reader.clear();
    // A new connection clears an earlier failure so receive waits again.
    _failed = false;
    _tcpPeer = peerText(host, port);
    _ioTimeoutMs = std::max(timeoutMs, 1);
    const std::string prefix = "cannot connect to " + _tcpPeer + ": ";
    std::string error;
    const auto address = resolve(host, port, error);
    if (!address) {
        return fail(prefix + error);
    }
    _tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (_tcp < 0) {
        return fail(prefix + std::strerror(errno));
    }
    // Turns off Nagle's algorithm so small control frames leave without delay; a failure to set it
    // is ignored.
    const int one = 1;
    ::setsockopt(_tcp, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int rc = ::connect(_tcp, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    // A non-blocking connect normally reports EINPROGRESS. The socket becoming writable then
    // signals that the connect finished, and SO_ERROR tells whether it succeeded.
    if (rc < 0 && errno == EINPROGRESS) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(_ioTimeoutMs);
        pollfd fd{_tcp, POLLOUT, 0};
        do {
            // A signal that interrupts poll restarts it with the time still left.
            rc = ::poll(&fd, 1, remainingMs(deadline));
        } while (rc < 0 && errno == EINTR);
        // 0 means the deadline passed while the connect was still pending.
        if (rc == 0) {
            closeSocket(_tcp);
            return fail(prefix + std::strerror(ETIMEDOUT));
        }
        int soError = 0;
        socklen_t size = sizeof soError;
        ::getsockopt(_tcp, SOL_SOCKET, SO_ERROR, &soError, &size);
        // errno is taken from SO_ERROR so the shared path below reports the connect's own error.
        errno = soError;
        rc = soError == 0 ? 0 : -1;
    }
    if (rc < 0) {
        // errno is saved before closeSocket can change it.
        const int saved = errno;
        closeSocket(_tcp);
        return fail(prefix + std::strerror(saved));
    }
    return true;
}

// Connects a UDP socket to host:port so plain send reaches that peer and the kernel can report an
// ICMP refusal as ECONNREFUSED on later calls; no packet is sent here.
bool ControlClient::connectUdp(const std::string& host, std::uint16_t port) {
    closeSocket(_udpSend);
    _failed = false;
    _udpPeer = peerText(host, port);
    const std::string prefix = "cannot reach " + _udpPeer + " over UDP: ";
    std::string error;
    const auto address = resolve(host, port, error);
    if (!address) {
        return fail(prefix + error);
    }
    _udpSend = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (_udpSend < 0 ||
        ::connect(_udpSend, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) < 0) {
        const int saved = errno;
        closeSocket(_udpSend);
        return fail(prefix + std::strerror(saved));
    }
    return true;
}

// Binds a broadcast-enabled UDP socket on every local IPv4 address. Port 0 lets the kernel pick
// one, and the port actually bound is read back into _boundUdpPort, which stays 0 on failure.
bool ControlClient::bindUdp(std::uint16_t port) {
    closeSocket(_udpListen);
    _boundUdpPort = 0;
    const std::string prefix = "cannot listen on UDP port " + std::to_string(port) + ": ";
    _udpListen = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (_udpListen < 0) {
        return fail(prefix + std::strerror(errno));
    }
    const int one = 1;
    ::setsockopt(_udpListen, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(_udpListen, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        const int saved = errno;
        closeSocket(_udpListen);
        return fail(prefix + std::strerror(saved));
    }
    socklen_t size = sizeof address;
    ::getsockname(_udpListen, reinterpret_cast<sockaddr*>(&address), &size);
    _boundUdpPort = ntohs(address.sin_port);
    return true;
}

// Sends over TCP when that socket is open, else as a single UDP datagram. A payload over
// wire::kMaxPayloadSize is refused before any encoding.
bool ControlClient::send(std::uint16_t type, const Bytes& payload) {
    if (payload.size() > wire::kMaxPayloadSize) {
        return fail("payload of " + std::to_string(payload.size()) + " bytes is too long");
    }
    const Bytes frame = encodeFrame(type, payload);
    if (_tcp >= 0) {
        return sendAll(frame);
    }
    if (_udpSend >= 0) {
        if (::send(_udpSend, frame.data(), frame.size(), 0) < 0) {
            // Only a refusal marks the UDP link failed; other send errors are reported but leave
            // receive waiting.
            _failed = errno == ECONNREFUSED;
            return fail("cannot reach " + _udpPeer + " over UDP: " + std::strerror(errno));
        }
        return true;
    }
    return fail("not connected");
}

// Writes the whole frame, resuming after partial writes and waiting for writability when the
// socket buffer is full; all of it shares one _ioTimeoutMs deadline. MSG_NOSIGNAL keeps a closed
// peer from raising SIGPIPE.
bool ControlClient::sendAll(const Bytes& frame) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(_ioTimeoutMs);
    std::size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t n = ::send(_tcp, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            _failed = true;
            return fail("cannot send to " + _tcpPeer + ": " + std::strerror(errno));
        }
        pollfd fd{_tcp, POLLOUT, 0};
        // A timeout is reported without setting _failed or closing the socket.
        if (::poll(&fd, 1, remainingMs(deadline)) == 0) {
            return fail("cannot send to " + _tcpPeer + ": " + std::strerror(ETIMEDOUT));
        }
    }
    return true;
}

// Feeds whatever arrived into _reader, where frames split across reads are joined. A closed stream
// or a hard error sets _failed, records why and closes the socket, while EAGAIN and EINTR leave
// everything unchanged.
void ControlClient::readTcp() {
    std::array<std::uint8_t, kReadSize> buffer;
    const ssize_t n = ::recv(_tcp, buffer.data(), buffer.size(), 0);
    if (n > 0) {
        _reader.feed(buffer.data(), static_cast<std::size_t>(n));
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
    }
    _failed = true;
    _lastError = n == 0 ? "connection to " + _tcpPeer + " closed by the server"
                        : "connection to " + _tcpPeer + " lost: " + std::strerror(errno);
    closeSocket(_tcp);
}

// Reads one datagram and queues every whole frame in it, each tagged with the sender's address,
// the sender's port and via.
void ControlClient::readDatagram(int socket, Transport via) {
    std::array<std::uint8_t, kReadSize> buffer;
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t n = ::recvfrom(socket, buffer.data(), buffer.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), &size);
    if (n < 0) {
        // A connected UDP socket reports an earlier ICMP refusal on its next receive; only that
        // case, on the sending socket, counts as a failure.
        if (errno == ECONNREFUSED && socket == _udpSend) {
            _failed = true;
            _lastError = "cannot reach " + _udpPeer + " over UDP: " + std::strerror(errno);
        }
        return;
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    // A datagram holds whole frames; a truncated tail is dropped with the datagram.
    FrameReader reader;
    reader.feed(buffer.data(), static_cast<std::size_t>(n));
    while (auto frame = reader.next()) {
        frame->via = via;
        frame->senderAddress = text;
        frame->senderPort = ntohs(from.sin_port);
        _pending.push_back(std::move(*frame));
    }
}

// Returns the next frame, or nullopt when the deadline passes, _wakeFd becomes readable, the
// transport has failed or no socket is open. Queued datagram frames come before buffered TCP
// frames.
std::optional<Frame> ControlClient::receive(Clock::time_point deadline) {
    for (;;) {
        if (!_pending.empty()) {
            Frame frame = std::move(_pending.front());
            _pending.pop_front();
            return frame;
        }
        if (auto frame = _reader.next()) {
            frame->via = Transport::Tcp;
            return frame;
        }
        // Frames already buffered are still handed out before a failure is reported.
        if (_failed) {
            return std::nullopt;
        }
        // poll ignores entries with a negative descriptor, so closed sockets can stay in the
        // array.
        std::array<pollfd, 4> fds = {{{_tcp, POLLIN, 0},
                                      {_udpListen, POLLIN, 0},
                                      {_udpSend, POLLIN, 0},
                                      {_wakeFd, POLLIN, 0}}};
        if (_tcp < 0 && _udpListen < 0 && _udpSend < 0) {
            _lastError = "not connected";
            return std::nullopt;
        }
        const int rc = ::poll(fds.data(), fds.size(), remainingMs(deadline));
        // A timeout or a poll error ends the call without setting _lastError. A readable wake
        // descriptor ends it too, before any socket is read.
        if (rc <= 0 || fds[3].revents != 0) {
            return std::nullopt;  // deadline, or a signal the caller may want to act on
        }
        if (fds[0].revents != 0) {
            readTcp();
        }
        if (fds[1].revents != 0) {
            readDatagram(_udpListen, Transport::Udp);
        }
        if (fds[2].revents != 0) {
            readDatagram(_udpSend, Transport::Udp);
        }
    }
}

// Gathers frames until the replies go quiet. The first frame may take until deadline, and after
// each frame the wait is cut to quietMs past its arrival. Example: with quietMs 200 and a frame at
// 1.0 s followed by nothing, it returns at 1.2 s unless deadline is earlier.
std::vector<Frame> ControlClient::collect(int quietMs, Clock::time_point deadline) {
    std::vector<Frame> frames;
    // A negative quietMs counts as 0.
    const auto quiet = std::chrono::milliseconds(std::max(quietMs, 0));
    Clock::time_point lastArrival;
    for (;;) {
        const auto until = frames.empty() ? deadline : std::min(deadline, lastArrival + quiet);
        auto frame = receive(until);
        if (frame) {
            frames.push_back(std::move(*frame));
            lastArrival = Clock::now();
            continue;
        }
        // An early nullopt that is neither a failure nor the end of the wait goes back to waiting.
        if (_failed || Clock::now() >= until) {
            return frames;
        }
    }
}

}  // namespace vireo::ctl
