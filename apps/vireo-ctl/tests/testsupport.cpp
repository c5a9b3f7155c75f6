#include "testsupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace vireo::ctl::test {

namespace {

// The port is given in host order and converted; port 0 lets bind pick an ephemeral port.
sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Reads back the port the system assigned at bind, in host order.
std::uint16_t localPort(int socket) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// Throws instead of returning -1, so no fake can start without its socket.
int boundSocket(int type) {
    // SOCK_CLOEXEC keeps the fakes' sockets out of the vireo-ctl process that Child execs.
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        throw std::runtime_error(std::string("cannot bind a loopback socket: ") +
                                 std::strerror(errno));
    }
    return fd;
}

// O_CLOEXEC matters for Child: dup2 gives the child uncloexec copies on stdout and stderr while
// the original write ends close at exec, so the pipes reach end of file once the child is gone.
void makePipe(int (&fds)[2]) {
    if (::pipe2(fds, O_CLOEXEC) < 0) {
        throw std::runtime_error("pipe failed");
    }
}

// Resets `fd` to -1, so a second call, as from pump and then a destructor, closes nothing.
void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

// Loops because send may take fewer bytes than asked; MSG_NOSIGNAL turns a write to a closed peer
// into an error return instead of SIGPIPE ending the test process. An error or zero return gives
// false.
bool writeAll(int fd, const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

Bytes le16(std::uint16_t value) {
    return Bytes{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

Bytes le32(std::int32_t value) {
    // Going through the unsigned type gives two's-complement bytes for negative values, e.g. -3
    // becomes fd ff ff ff.
    const auto u = static_cast<std::uint32_t>(value);
    return Bytes{static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                 static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
}

// Copies the text, then resizes: shorter text gets trailing zeros, longer text is cut to `size`
// with no terminator left.
Bytes padded(std::string_view text, std::size_t size) {
    Bytes area(text.begin(), text.end());
    area.resize(size, 0);
    return area;
}

Bytes zeros(std::size_t size) {
    return Bytes(size, 0);
}

// Takes `a` by value and appends, so a chain such as a + b + c builds left to right and leaves the
// operands untouched.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Header is the type, then the payload size, both 16-bit little-endian; a payload over 65535 bytes
// would wrap in the size field.
Bytes frameBytes(std::uint16_t type, const Bytes& payload) {
    return le16(type) + le16(static_cast<std::uint16_t>(payload.size())) + payload;
}

// Listener, port and wake pipe are all set before the thread starts, since serve polls _listener
// and _wake[0] at once; port() is valid when the constructor returns.
FakeTcpServer::FakeTcpServer(Respond respond, Chunks greeting, bool closeAfterGreeting)
    : _respond(std::move(respond)),
      _greeting(std::move(greeting)),
      _closeAfterGreeting(closeAfterGreeting) {
    _listener = boundSocket(SOCK_STREAM);
    ::listen(_listener, 4);
    _port = localPort(_listener);
    makePipe(_wake);
    _thread = std::thread([this] { serve(); });
}

// The byte makes poll in serve or serveConnection return; the pipe is never read, so every later
// poll returns too and the thread ends. Joining before closing keeps the thread off closed
// descriptors.
FakeTcpServer::~FakeTcpServer() {
    const char byte = 0;
    (void)!::write(_wake[1], &byte, 1);
    _thread.join();
    closeFd(_listener);
    closeFd(_wake[0]);
    closeFd(_wake[1]);
}

// A copy taken under the lock, so the caller can read it while the thread keeps appending.
std::vector<Frame> FakeTcpServer::requests() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

// False if the limit passes first; if enough requests are already recorded, the predicate returns
// at once.
bool FakeTcpServer::waitForRequests(std::size_t count, Clock::duration limit) const {
    std::unique_lock<std::mutex> lock(_mutex);
    return _arrived.wait_for(lock, limit, [&] { return _requests.size() >= count; });
}

void FakeTcpServer::serve() {
    for (;;) {
        std::array<pollfd, 2> fds = {{{_listener, POLLIN, 0}, {_wake[0], POLLIN, 0}}};
        // A poll error ends the thread just as the wake pipe does.
        if (::poll(fds.data(), fds.size(), -1) < 0 || fds[1].revents != 0) {
            return;
        }
        // One connection at a time on this thread: a second client waits in the backlog of 4 until
        // the first connection ends.
        const int connection = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            serveConnection(connection);
            ::close(connection);
        }
    }
}

void FakeTcpServer::serveConnection(int connection) {
    // Each chunk gets its own send call; write failures are not acted on.
    for (const Bytes& chunk : _greeting) {
        writeAll(connection, chunk);
    }
    // Returning here makes serve close the connection without reading from it.
    if (_closeAfterGreeting) {
        return;
    }
    // One reader per connection, so a partial frame never carries into the next connection.
    FrameReader reader;
    std::array<std::uint8_t, 4096> buffer;
    for (;;) {
        std::array<pollfd, 2> fds = {{{connection, POLLIN, 0}, {_wake[0], POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0 || fds[1].revents != 0) {
            return;
        }
        const ssize_t n = ::recv(connection, buffer.data(), buffer.size(), 0);
        // Zero means the peer closed; either that or an error ends this connection.
        if (n <= 0) {
            return;
        }
        reader.feed(buffer.data(), static_cast<std::size_t>(n));
        // One recv may hold several frames or part of one; whole frames are handled in order and
        // the remainder waits in the reader.
        while (auto request = reader.next()) {
            {
                // Recorded and notified before the answer is written, so waitForRequests may
                // return before the client has the reply.
                std::lock_guard<std::mutex> lock(_mutex);
                _requests.push_back(*request);
            }
            _arrived.notify_all();
            const auto answer = _respond(*request);
            // An empty optional ends the connection, which serve then closes; frames still in the
            // reader are dropped.
            if (!answer) {
                return;
            }
            for (const Bytes& chunk : *answer) {
                writeAll(connection, chunk);
            }
        }
    }
}

// Unknown types get an empty Chunks, which writes nothing and keeps the connection open; this
// Respond never returns the empty optional, so it never closes a connection.
FakeTcpServer::Respond answersByType(std::map<std::uint16_t, Chunks> answers) {
    return [answers = std::move(answers)](const Frame& request) -> std::optional<Chunks> {
        const auto it = answers.find(request.type);
        return it == answers.end() ? Chunks{} : it->second;
    };
}

// After listen, the kernel completes connections into the backlog with no accept call, so clients
// connect but never get a reply.
TcpListener::TcpListener() {
    _socket = boundSocket(SOCK_STREAM);
    ::listen(_socket, 4);
    _port = localPort(_socket);
}

TcpListener::~TcpListener() {
    closeFd(_socket);
}

// Blocks until a connection is pending; -1 on failure.
int TcpListener::accept() {
    return ::accept4(_socket, nullptr, nullptr, SOCK_CLOEXEC);
}

// Binds to obtain an ephemeral port, then closes the socket, so connecting there finds no
// listener.
std::uint16_t closedTcpPort() {
    int fd = boundSocket(SOCK_STREAM);
    const std::uint16_t port = localPort(fd);
    closeFd(fd);
    return port;
}

std::uint16_t closedUdpPort() {
    int fd = boundSocket(SOCK_DGRAM);
    const std::uint16_t port = localPort(fd);
    closeFd(fd);
    return port;
}

// Same start order as FakeTcpServer: socket, port and wake pipe before the thread.
FakeUdpResponder::FakeUdpResponder(Respond respond, std::uint16_t answerPort)
    : _respond(std::move(respond)), _answerPort(answerPort) {
    _socket = boundSocket(SOCK_DGRAM);
    _port = localPort(_socket);
    makePipe(_wake);
    _thread = std::thread([this] { serve(); });
}

// Same shutdown as FakeTcpServer: wake byte, join, then close.
FakeUdpResponder::~FakeUdpResponder() {
    const char byte = 0;
    (void)!::write(_wake[1], &byte, 1);
    _thread.join();
    closeFd(_socket);
    closeFd(_wake[0]);
    closeFd(_wake[1]);
}

std::vector<Frame> FakeUdpResponder::requests() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

bool FakeUdpResponder::waitForRequests(std::size_t count, Clock::duration limit) const {
    std::unique_lock<std::mutex> lock(_mutex);
    return _arrived.wait_for(lock, limit, [&] { return _requests.size() >= count; });
}

void FakeUdpResponder::serve() {
    // 65536 bytes holds any UDP datagram, so none is cut short.
    std::array<std::uint8_t, 65536> buffer;
    for (;;) {
        std::array<pollfd, 2> fds = {{{_socket, POLLIN, 0}, {_wake[0], POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0 || fds[1].revents != 0) {
            return;
        }
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = ::recvfrom(_socket, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &size);
        // Errors and empty datagrams are skipped; only a poll failure or the wake pipe ends the
        // thread.
        if (n <= 0) {
            continue;
        }
        // A fresh reader per datagram: frames never span datagrams, and a trailing partial frame
        // is dropped.
        FrameReader reader;
        reader.feed(buffer.data(), static_cast<std::size_t>(n));
        while (auto request = reader.next()) {
            // Marks the transport and keeps the sender's port, so tests can check which port
            // vireo-ctl sent from.
            request->via = Transport::Udp;
            request->senderPort = ntohs(from.sin_port);
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _requests.push_back(*request);
            }
            _arrived.notify_all();
            // Only the sender's own address, which is loopback in every test.
            sockaddr_in to = from;
            // Answers go to the sender's address but at _answerPort, not the port the datagram
            // came from; each returned datagram takes its own sendto.
            to.sin_port = htons(_answerPort);
            for (const Bytes& datagram : _respond(*request)) {
                ::sendto(_socket, datagram.data(), datagram.size(), 0,
                         reinterpret_cast<const sockaddr*>(&to), sizeof to);
            }
        }
    }
}

// A fresh socket for each call; true only when the whole datagram went out, and a failed socket
// call makes sendto fail, giving false.
bool sendDatagram(std::uint16_t port, const Bytes& datagram) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = loopback(port);
    const ssize_t n = ::sendto(fd, datagram.data(), datagram.size(), 0,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(fd);
    return n == static_cast<ssize_t>(datagram.size());
}

Child::Child(const std::vector<std::string>& args) {
    int out[2];
    int err[2];
    makePipe(out);
    makePipe(err);
    // Built before fork: the child of a threaded process may only make async-signal-safe calls.
    std::string program = VIREO_CTL_BINARY;
    // Copies because execv takes non-const char*; `copies` and `program` stay alive until exec,
    // keeping the argv pointers valid.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    argv.push_back(program.data());
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    // argv begins with the binary path and ends with the null entry execv requires.
    argv.push_back(nullptr);
    _pid = ::fork();
    // In the child, the write ends become stdout and stderr; if exec fails, _exit(127) leaves
    // without running the parent's destructors or atexit handlers.
    if (_pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The parent keeps only the read ends, having closed its write ends, so reads see end of file
    // once the child's copies are gone.
    _outPipe = out[0];
    _errPipe = err[0];
}

Child::~Child() {
    if (_pid > 0) {
        // With a zero limit, wait skips its pump loop, kills a child still running and reaps it,
        // giving exit code -1.
        wait(0s);
    }
    closeFd(_outPipe);
    closeFd(_errPipe);
}

// False only when both pipes are already closed; a timeout or poll error returns true and leaves
// the deadline check to the caller. Closed pipes are -1, which poll ignores.
bool Child::pump(Clock::time_point deadline) {
    std::array<pollfd, 2> fds = {{{_outPipe, POLLIN, 0}, {_errPipe, POLLIN, 0}}};
    if (_outPipe < 0 && _errPipe < 0) {
        return false;
    }
    // Rounded up to whole milliseconds so a remaining fraction is not lost; a deadline already
    // past clamps to a zero-timeout poll.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    const int rc =
        ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long>(left.count(), 0)));
    if (rc <= 0) {
        return true;
    }
    std::array<char, 4096> buffer;
    const std::array<std::pair<int*, std::string*>, 2> targets = {
        {{&_outPipe, &_out}, {&_errPipe, &_err}}};
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0) {
            continue;
        }
        // A read of zero or an error closes that pipe and sets it to -1, so later polls skip it.
        const ssize_t n = ::read(*targets[i].first, buffer.data(), buffer.size());
        if (n > 0) {
            targets[i].second->append(buffer.data(), static_cast<std::size_t>(n));
        } else {
            closeFd(*targets[i].first);
        }
    }
    return true;
}

bool Child::waitForOutput(std::string_view text, Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        const auto found = _out.find(text);
        // A newline after the match is required, so a line still being written does not count; the
        // whole captured output is searched each time, so text seen earlier also matches.
        if (found != std::string::npos && _out.find('\n', found) != std::string::npos) {
            return true;
        }
        // False at the deadline, or when both pipes have closed without the line appearing.
        if (Clock::now() >= deadline || !pump(deadline)) {
            return false;
        }
    }
}

void Child::signal(int number) {
    // Does nothing once wait has reaped the child, since _pid is then -1.
    if (_pid > 0) {
        ::kill(_pid, number);
    }
}

int Child::wait(Clock::duration limit) {
    // Later calls return the code stored by the first.
    if (_pid <= 0) {
        return _exitCode;
    }
    // Both pipes reach their end when the child exits, so that is the condition waited for.
    const auto deadline = Clock::now() + limit;
    bool open = true;
    // Pumps until both pipes close, leaving `open` false, or until the deadline, leaving it true.
    while (Clock::now() < deadline && (open = pump(deadline))) {
    }
    if (open) {
        ::kill(_pid, SIGKILL);  // outlived the limit
    }
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _pid = -1;
    // An exit code only when the pipes closed and the child exited normally; a child ended by a
    // signal, including the kill above, gives -1.
    _exitCode = !open && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return _exitCode;
}

RunResult runCtl(const std::vector<std::string>& args) {
    Child child(args);
    RunResult result;
    // The default limit is kDeadline; output is read after wait, so it holds everything written
    // before the pipes closed.
    result.exitCode = child.wait();
    result.out = child.out();
    result.err = child.err();
    return result;
}

std::string port(std::uint16_t value) {
    // Decimal text, ready to pass as a command-line argument.
    return std::to_string(value);
}

}  // namespace vireo::ctl::test
