/*
 * Tests the serial channel against two pseudo-terminals that socat links together: the channel
 * opens end a, and the test reads and writes end b directly. The tests check that frames cut at
 * any point arrive whole, that sends reach the far end, and that close, stop and failed opens are
 * reported through the port-state signal. They also check that searchCom lists device paths in
 * natural order. The fixture attaches its collectors before init. The channel is declared last, so
 * it is destroyed before the collectors and the pty pair.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orlacentralcontrolnetwork/dataexchangechannelcom.h"
#include "serialsettings.h"
#include "testsupport.h"

// Passed to posix_spawnp so socat inherits the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace ocn_test;
using orla::centralcontrolnetwork::ChannelType;
using orla::centralcontrolnetwork::DataExchangeChannelCOM;

// Two linked pseudo-terminals made by socat: bytes written on one end come out of the other.
class PtyPair {
public:
    PtyPair() {
        // mkdtemp fills in the XXXXXX in place, so templ becomes the created directory's path. On
        // failure the pair is left not ready.
        std::string templ = (fs::temp_directory_path() / "ocn-pty-XXXXXX").string();
        if (::mkdtemp(templ.data()) == nullptr) {
            return;
        }
        _dir = templ;
        a = (_dir / "a").string();
        b = (_dir / "b").string();
        // Each end is a raw pty without echo, linked to a path inside the temporary directory.
        const std::string endA = "pty,raw,echo=0,link=" + a;
        const std::string endB = "pty,raw,echo=0,link=" + b;
        std::vector<std::string> args = {"socat", "-d", "-d", endA, endB};
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // posix_spawnp searches PATH for socat. On failure _pid is -1, ready() stays false, and
        // SetUp fails with its message.
        if (posix_spawnp(&_pid, "socat", &actions, nullptr, argv.data(), environ) != 0) {
            _pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // Waits until both link paths exist before opening b.
        _ready = _pid > 0 && waitFor([&] { return fs::exists(a) && fs::exists(b); });
        if (_ready) {
            // Non-blocking so that readB can keep retrying inside waitFor without hanging.
            // O_NOCTTY stops the pty from becoming the test's controlling terminal.
            _fdB = ::open(b.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            termios raw{};
            _ready = _fdB >= 0 && ::tcgetattr(_fdB, &raw) == 0;
            if (_ready) {
                ::cfmakeraw(&raw);
                ::tcsetattr(_fdB, TCSANOW, &raw);
            }
        }
    }
    // Closes b, then terminates socat and reaps it with waitpid, then removes the temporary
    // directory.
    ~PtyPair() {
        if (_fdB >= 0) {
            ::close(_fdB);
        }
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            int status = 0;
            ::waitpid(_pid, &status, 0);
        }
        if (!_dir.empty()) {
            std::error_code ignored;
            fs::remove_all(_dir, ignored);
        }
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ready() const { return _ready; }

    bool writeB(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(_fdB, bytes.data(), bytes.size());
            // A full pty buffer gives EAGAIN on this non-blocking descriptor. poll waits up to 100
            // ms for room, then the loop retries.
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                pollfd writable{_fdB, POLLOUT, 0};
                ::poll(&writable, 1, 100);
                continue;
            }
            // A zero-byte write or any other error ends the write as a failure.
            if (n <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    std::string readB(std::size_t size) {
        std::string bytes;
        waitFor([&] {
            char chunk[4096];
            // Reads no more than is still wanted, so bytes beyond `size` are left for a later
            // read.
            const ssize_t n = ::read(_fdB, chunk, std::min(sizeof chunk, size - bytes.size()));
            if (n > 0) {
                bytes.append(chunk, static_cast<std::size_t>(n));
            }
            return bytes.size() >= size;
        });
        // If waitFor stops before `size` bytes have arrived, the shorter string is returned.
        return bytes;
    }

    std::string a;
    std::string b;

private:
    fs::path _dir;
    pid_t _pid = -1;
    int _fdB = -1;
    bool _ready = false;
};

class ComChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without socat the pair is not ready, and each test stops here.
        ASSERT_TRUE(pty.ready()) << "socat could not make a pseudo-terminal pair";
        collector.attach(channel.receivedData);
        states.attach(channel.portStateChanged);
        // The collectors are attached before init, so no event is missed.
        ASSERT_TRUE(channel.init());
    }
    void TearDown() override { channel.stop(); }

    void openA(const std::string& settings = "115200,8,N,1") {
        channel.openCom(pty.a, settings);
        // The outcome of the open is read from portStateChanged, so the test waits for the open
        // state.
        ASSERT_TRUE(states.waitFor(pty.a, true));
    }

    // Declared before the channel: they outlive its I/O thread.
    PtyPair pty;
    Collector collector;
    StateCollector states;
    DataExchangeChannelCOM channel;
};

TEST_F(ComChannelTest, WholeFramesArriveHoweverTheLineCutsThem) {
    openA();
    UnitStream stream;
    stream.add(frame(1, "abc"));
    stream.add(prefixedFrame('s', 2, pattern(50, 2)));
    stream.add(frame(3, ""));
    stream.add(frame(4, pattern(3000, 4)));
    // Up to stream.ends[1] the bytes go out one at a time, so frame boundaries fall inside reads;
    // the rest goes in a single write.
    const std::size_t half = stream.ends[1];
    for (std::size_t at = 0; at < half; ++at) {
        ASSERT_TRUE(pty.writeB(stream.bytes.substr(at, 1)));
    }
    ASSERT_TRUE(pty.writeB(stream.bytes.substr(half)));

    // Waits on the total byte count rather than the message count, because one delivery can carry
    // several complete units.
    ASSERT_TRUE(waitFor([&] {
        std::size_t total = 0;
        for (const auto& message : collector.messages()) {
            total += message.data.size();
        }
        return total >= stream.bytes.size();
    }));
    std::vector<std::string> pieces;
    for (const auto& message : collector.messages()) {
        pieces.push_back(message.data);
        EXPECT_EQ(message.address.host, pty.a);
        EXPECT_EQ(message.address.channelType, static_cast<int32_t>(ChannelType::Com));
    }
    // Every delivered piece must split the stream only at unit boundaries.
    EXPECT_TRUE(piecesAreWholeUnits(pieces, stream));
}

TEST_F(ComChannelTest, SendReachesTheOtherEnd) {
    // Empty settings mean the defaults, 9600,8,N,1.
    openA("");
    // About 2 KB plus a short frame, which must come back from end b byte for byte.
    const std::string bytes = frame(7, pattern(2000, 7)) + frame(8, "tail");
    EXPECT_TRUE(channel.send(bytes, pty.a));
    EXPECT_EQ(pty.readB(bytes.size()), bytes);
}

TEST_F(ComChannelTest, CloseComClosesAndReports) {
    openA();
    EXPECT_TRUE(channel.closeCom(pty.a));
    EXPECT_TRUE(states.waitFor(pty.a, false));
    // After close the port is no longer open, so send is refused and a second close has nothing to
    // close.
    EXPECT_FALSE(channel.send("x", pty.a));
    EXPECT_FALSE(channel.closeCom(pty.a)) << "not open any more";
}

TEST_F(ComChannelTest, PortsThatAreNotOpenRefuseSendAndClose) {
    EXPECT_FALSE(channel.send("x", "/dev/ocn-no-such-port"));
    EXPECT_FALSE(channel.closeCom("/dev/ocn-no-such-port"));
    EXPECT_FALSE(channel.send("x", pty.a)) << "exists, but was never opened";
}

TEST_F(ComChannelTest, FailuresToOpenAreReportedFalse) {
    const struct {
        const char* name;
        std::string port;
        std::string settings;
    } cases[] = {
        {"malformed settings", pty.a, "fast,8,N,1"},
        {"too few fields", pty.a, "9600,8,N"},
        {"bad parity", pty.a, "9600,8,M,1"},
        {"rate the port does not support", pty.a, "12345,8,N,1"},
        {"no such device", "/dev/ocn-no-such-port", "9600,8,N,1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = states.states().size();
        channel.openCom(c.port, c.settings);
        // Waits for a new state entry, so a leftover entry from an earlier case cannot satisfy the
        // check.
        ASSERT_TRUE(waitFor([&] { return states.states().size() > before; }));
        EXPECT_EQ(states.states().back(), std::make_pair(c.port, false));
        EXPECT_FALSE(channel.send("x", c.port));
    }
}

TEST_F(ComChannelTest, StopClosesOpenPortsAndInitStartsAgain) {
    openA();
    // stop closes the open port and reports it closed; init can then start the channel again.
    EXPECT_TRUE(channel.stop());
    EXPECT_TRUE(states.waitFor(pty.a, false));
    EXPECT_FALSE(channel.send("x", pty.a));
    ASSERT_TRUE(channel.init());
    openA();
    EXPECT_TRUE(states.waitFor(pty.a, true, 2));
}

TEST(ComChannel, OpenBeforeInitReportsFalse) {
    DataExchangeChannelCOM channel;
    StateCollector states;
    states.attach(channel.portStateChanged);
    // Without init the open cannot go ahead, yet it is still reported, as closed.
    channel.openCom("/dev/ttyS0", "9600,8,N,1");
    EXPECT_TRUE(states.waitFor("/dev/ttyS0", false));
}

TEST(ComChannel, SearchComListsDevicePathsInNaturalOrder) {
    DataExchangeChannelCOM channel;
    // Depends on the machine's devices. An empty list passes; otherwise every entry must be a /dev
    // path, in natural order.
    const auto ports = channel.searchCom();
    for (std::size_t i = 0; i < ports.size(); ++i) {
        EXPECT_EQ(ports[i].rfind("/dev/", 0), 0u) << ports[i];
        if (i > 0) {
            EXPECT_TRUE(orla::centralcontrolnetwork::detail::naturalLess(ports[i - 1], ports[i]))
                << ports[i - 1] << " before " << ports[i];
        }
    }
}

}  // namespace
