#pragma once

// Loopback fakes of the server and a runner for the built vireo-ctl binary.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vireoctl/frame.h"

namespace vireo::ctl::test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = 10s;

// Test payload helpers: little-endian integers and NUL-padded text areas.
Bytes le16(std::uint16_t value);
Bytes le32(std::int32_t value);
Bytes padded(std::string_view text, std::size_t size);
Bytes zeros(std::size_t size);
Bytes operator+(Bytes a, const Bytes& b);
Bytes frameBytes(std::uint16_t type, const Bytes& payload);

// What a fake server writes for one request: chunks, each written by its own send call.
using Chunks = std::vector<Bytes>;

// TCP listener on 127.0.0.1 with an ephemeral port. It serves one connection at a time on
// its own thread: `respond` gets each whole request frame; an empty optional closes the
// connection. `greeting` is written right after accepting (unasked notifications), and with
// `closeAfterGreeting` the connection is closed right after it.
class FakeTcpServer {
public:
    using Respond = std::function<std::optional<Chunks>(const Frame&)>;

    explicit FakeTcpServer(Respond respond, Chunks greeting = {}, bool closeAfterGreeting = false);
    ~FakeTcpServer();
    FakeTcpServer(const FakeTcpServer&) = delete;
    FakeTcpServer& operator=(const FakeTcpServer&) = delete;

    std::uint16_t port() const { return _port; }
    std::vector<Frame> requests() const;
    // Waits until `count` requests have arrived.
    bool waitForRequests(std::size_t count, Clock::duration limit = kDeadline) const;

private:
    void serve();
    void serveConnection(int connection);

    Respond _respond;
    Chunks _greeting;
    bool _closeAfterGreeting;
    int _listener = -1;
    int _wake[2] = {-1, -1};  // written by the destructor to end the thread's poll
    std::uint16_t _port = 0;
    mutable std::mutex _mutex;
    mutable std::condition_variable _arrived;
    std::vector<Frame> _requests;
    std::thread _thread;
};

// Answers each request type from a table; unknown types get nothing.
FakeTcpServer::Respond answersByType(std::map<std::uint16_t, Chunks> answers);

// Listens on 127.0.0.1. Connections succeed without accept(), so left alone it is a server
// that never answers; accept() hands the test the server side of a connection.
class TcpListener {
public:
    TcpListener();
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    std::uint16_t port() const { return _port; }
    // The next pending connection (blocking); the caller closes it.
    int accept();

private:
    int _socket = -1;
    std::uint16_t _port = 0;
};

// Writes all bytes to a connected socket.
bool writeAll(int fd, const Bytes& bytes);

// A port on 127.0.0.1 that had a listener a moment ago and has none now.
std::uint16_t closedTcpPort();
std::uint16_t closedUdpPort();

// UDP socket on 127.0.0.1 with an ephemeral port that answers each request frame to
// `answerPort` of the sender's address, as the server does.
class FakeUdpResponder {
public:
    using Respond = std::function<std::vector<Bytes>(const Frame&)>;

    FakeUdpResponder(Respond respond, std::uint16_t answerPort);
    ~FakeUdpResponder();
    FakeUdpResponder(const FakeUdpResponder&) = delete;
    FakeUdpResponder& operator=(const FakeUdpResponder&) = delete;

    std::uint16_t port() const { return _port; }
    std::vector<Frame> requests() const;
    // Waits until `count` requests have arrived.
    bool waitForRequests(std::size_t count, Clock::duration limit = kDeadline) const;

private:
    void serve();

    Respond _respond;
    std::uint16_t _answerPort;
    int _socket = -1;
    int _wake[2] = {-1, -1};
    std::uint16_t _port = 0;
    mutable std::mutex _mutex;
    mutable std::condition_variable _arrived;
    std::vector<Frame> _requests;
    std::thread _thread;
};

// Sends one datagram to 127.0.0.1:port from an ephemeral port.
bool sendDatagram(std::uint16_t port, const Bytes& datagram);

// The built vireo-ctl binary as a child process with captured output.
class Child {
public:
    explicit Child(const std::vector<std::string>& args);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads output until stdout holds a whole line containing `text`.
    bool waitForOutput(std::string_view text, Clock::duration limit = kDeadline);
    void signal(int number);
    // Exit code after the child ends; -1 (after killing it) when it outlives the limit.
    int wait(Clock::duration limit = kDeadline);
    const std::string& out() const { return _out; }
    const std::string& err() const { return _err; }

private:
    bool pump(Clock::time_point deadline);  // false once both pipes are closed

    pid_t _pid = -1;
    int _outPipe = -1;
    int _errPipe = -1;
    std::string _out;
    std::string _err;
    int _exitCode = -1;
};

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

RunResult runCtl(const std::vector<std::string>& args);

std::string port(std::uint16_t value);

}  // namespace vireo::ctl::test
