/*
 * Test helpers shared by the channel tests: frame and stream builders, a checker that chunks end
 * on unit boundaries, thread-safe recorders for channel signals, and blocking loopback TCP and UDP
 * endpoints with deadlines. Each socket wait goes through waitReadable and poll, so every read
 * gives up at its deadline instead of hanging. UnitStream::add records unit end offsets, which
 * piecesAreWholeUnits then checks cumulative chunk sizes against.
 */
#include "testsupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace ocn_test {

namespace {

// Builds an IPv4 socket address from dotted host text and a port in host order, converted with
// htons.
sockaddr_in loopback(const std::string& host, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    return address;
}

// Returns the local port a socket is bound to, or 0 for a closed socket or a failed lookup.
uint16_t boundPort(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

// Milliseconds left before `deadline`, for poll().
int remainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Clamps at 0, because a negative timeout would make poll wait without limit.
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

bool waitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
    pollfd readable{fd, POLLIN, 0};
    int ready = 0;
    do {
        // The timeout is recomputed on every EINTR retry, so interruptions never stretch the
        // deadline. The result is false on timeout or error.
        ready = ::poll(&readable, 1, remainingMs(deadline));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

}  // namespace

// Polls every millisecond. At the deadline done() is checked once more, so a condition that came
// true during the last sleep still counts.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return done();
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Header is the type and payload length, each as two little-endian bytes. For example, type 0x0107
// with "abc" gives 07 01 03 00 followed by abc.
std::string frame(uint16_t type, std::string_view payload) {
    std::string bytes;
    bytes.push_back(static_cast<char>(type & 0xFF));
    bytes.push_back(static_cast<char>(type >> 8));
    bytes.push_back(static_cast<char>(payload.size() & 0xFF));
    bytes.push_back(static_cast<char>((payload.size() >> 8) & 0xFF));
    bytes.append(payload);
    return bytes;
}

// Makes a 68-byte prefix block (a type-255 header and 64 fill bytes) followed by one normal frame.
// The splitter tests show the block's size does not depend on its length bytes.
std::string prefixedFrame(char prefixFill, uint16_t type, std::string_view payload) {
    // The prefix header's length field means nothing: fill it with junk on purpose.
    std::string bytes = frame(255, "");
    bytes[2] = prefixFill;
    bytes[3] = prefixFill;
    bytes.append(64, prefixFill);
    return bytes + frame(type, payload);
}

// Fills size bytes from a multiply-and-add recurrence seeded by seed, taking bits 16 to 23 of each
// state. The same size and seed always give the same bytes, so expected payloads can be rebuilt.
std::string pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

void UnitStream::add(const std::string& unit) {
    // ends holds each unit's end offset in ascending order.
    bytes += unit;
    ends.push_back(bytes.size());
}

::testing::AssertionResult piecesAreWholeUnits(const std::vector<std::string>& pieces,
                                               const UnitStream& stream) {
    std::string joined;
    for (const auto& piece : pieces) {
        joined += piece;
        // Every cumulative chunk end must be a unit end. A chunk ending mid-unit fails at once,
        // and so does an empty first chunk, since offset 0 is not a unit end.
        if (std::find(stream.ends.begin(), stream.ends.end(), joined.size()) == stream.ends.end()) {
            return ::testing::AssertionFailure()
                   << "a piece ends at byte " << joined.size() << ", inside a unit";
        }
    }
    // The chunks joined must also equal the whole stream, which catches missing, extra or
    // reordered bytes.
    if (joined != stream.bytes) {
        return ::testing::AssertionFailure()
               << "pieces hold " << joined.size() << " bytes, expected the " << stream.bytes.size()
               << " sent";
    }
    return ::testing::AssertionSuccess();
}

void Collector::attach(sigslot::signal<const RecvMsg&>& signal) {
    // The slot runs on the emitting thread while tests read from another, so appends and reads
    // share _mutex.
    _connection = signal.connect([this](const RecvMsg& message) {
        std::lock_guard lock(_mutex);
        _messages.push_back(message);
    });
}

std::vector<RecvMsg> Collector::messages() const {
    std::lock_guard lock(_mutex);
    return _messages;
}

std::vector<RecvMsg> Collector::messagesFrom(uint16_t port) const {
    std::vector<RecvMsg> from;
    // Works on a locked snapshot copy, so moving out of it is safe.
    for (auto& message : messages()) {
        if (message.address.port == port) {
            from.push_back(std::move(message));
        }
    }
    return from;
}

// Byte totals let tests wait for delivery without caring how units were grouped into chunks.
std::size_t Collector::bytesFrom(uint16_t port) const {
    std::size_t total = 0;
    for (const auto& message : messagesFrom(port)) {
        total += message.data.size();
    }
    return total;
}

std::size_t Collector::count() const {
    std::lock_guard lock(_mutex);
    return _messages.size();
}

void StateCollector::attach(sigslot::signal<const std::string&, bool>& signal) {
    _connection = signal.connect([this](const std::string& name, bool open) {
        std::lock_guard lock(_mutex);
        _states.emplace_back(name, open);
    });
}

std::vector<std::pair<std::string, bool>> StateCollector::states() const {
    std::lock_guard lock(_mutex);
    return _states;
}

// True once the pair (name, open) has been recorded at least occurrence times within
// ocn_test::waitFor's default limit.
bool StateCollector::waitFor(const std::string& name, bool open, std::size_t occurrence) const {
    return ocn_test::waitFor([&] {
        const auto all = states();
        return static_cast<std::size_t>(
                   std::count(all.begin(), all.end(), std::make_pair(name, open))) >= occurrence;
    });
}

TcpClient::~TcpClient() {
    close();
}

bool TcpClient::connect(uint16_t port) {
    // Closes any earlier socket first, so a client can reconnect.
    close();
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_fd < 0) {
        return false;
    }
    const int on = 1;
    ::setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const auto address = loopback("127.0.0.1", port);
    if (::connect(_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close();
        return false;
    }
    return true;
}

// The channel reports this port as the client's address port.
uint16_t TcpClient::localPort() const {
    return boundPort(_fd);
}

bool TcpClient::write(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes sending to a closed peer return an error instead of raising SIGPIPE.
        // Partial sends loop until all bytes are out.
        const ssize_t sent = ::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Each piece goes through its own write call.
bool TcpClient::writeInPieces(std::string_view bytes, std::size_t pieceSize) {
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
        if (!write(bytes.substr(at, pieceSize))) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> TcpClient::readExactly(std::size_t size,
                                                  std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string bytes(size, '\0');
    std::size_t got = 0;
    // One deadline covers all reads. Timeout, error, or end of stream before size bytes gives
    // nullopt, and size 0 gives an empty string at once.
    while (got < size) {
        if (!waitReadable(_fd, deadline)) {
            return std::nullopt;
        }
        const ssize_t n = ::recv(_fd, bytes.data() + got, size - got, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

bool TcpClient::waitClosedByPeer(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Received data is read and thrown away, because unread bytes come before the end of stream.
    // The result is false if the deadline passes first.
    std::string sink(64 * 1024, '\0');
    while (waitReadable(_fd, deadline)) {
        const ssize_t n = ::recv(_fd, sink.data(), sink.size(), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return true;  // end of stream or reset
        }
    }
    return false;
}

// Idempotent, which lets the destructor and connect call it freely.
void TcpClient::close() {
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
}

UdpPeer::UdpPeer(const std::string& host, uint16_t port) {
    _fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const auto address = loopback(host, port);
    // If binding fails, the socket is closed and _fd left at -1, so port() reports 0.
    if (_fd >= 0 && ::bind(_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(_fd);
        _fd = -1;
    }
}

UdpPeer::~UdpPeer() {
    if (_fd >= 0) {
        ::close(_fd);
    }
}

uint16_t UdpPeer::port() const {
    return boundPort(_fd);
}

bool UdpPeer::sendTo(uint16_t port, std::string_view bytes) {
    const auto address = loopback("127.0.0.1", port);
    // True only if the whole datagram was sent.
    return ::sendto(_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                    sizeof address) == static_cast<ssize_t>(bytes.size());
}

std::optional<UdpPeer::Datagram> UdpPeer::receive(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // 65536 bytes is enough for any UDP payload. The result holds the datagram and the sender's
    // port, or nullopt on timeout or error.
    std::string bytes(65536, '\0');
    while (waitReadable(_fd, deadline)) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = ::recvfrom(_fd, bytes.data(), bytes.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        bytes.resize(static_cast<std::size_t>(n));
        return Datagram{bytes, ntohs(from.sin_port)};
    }
    return std::nullopt;
}

}  // namespace ocn_test
