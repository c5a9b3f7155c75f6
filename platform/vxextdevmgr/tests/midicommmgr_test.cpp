/*
 * Tests the MidiCommMgr singleton against a FakeMidiSystem: each test gets a fresh fake with
 * "Keys:out 1" and "Clock:mtc", installs its backend and records every signalDeviceChanged call.
 * Because the manager is process-wide, TearDown disconnects the recorder and swaps in an empty
 * fake, so no ports or devices carry into the next test. The fake delivers messages in the sending
 * thread, while announcements come from the manager's own thread, which is why only the latter are
 * awaited with waitFor.
 */
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "vxextdevmgr/midicommmgr.h"
#include "vxextdevmgr/testing/fakemidisystem.h"
#include "vxextdevmgr/testing/waitfor.h"

namespace vx::midi {
namespace {

using testing::FakeMidiSystem;
using testing::waitFor;

// One signalDeviceChanged call; operator== lets EXPECT_EQ compare whole vectors of them.
struct Notification {
    int port;
    std::string name;
    bool appeared;
    bool operator==(const Notification& o) const {
        return std::tie(port, name, appeared) == std::tie(o.port, o.name, o.appeared);
    }
};

// Thread-safe record of what a signal emitted on the manager's threads.
template <typename T>
class Recorder {
public:
    void add(T value) {
        std::lock_guard lock(_mutex);
        _values.push_back(std::move(value));
    }
    // Returns a copy, so a test can compare it while the manager's thread keeps adding.
    std::vector<T> values() {
        std::lock_guard lock(_mutex);
        return _values;
    }
    std::size_t size() {
        std::lock_guard lock(_mutex);
        return _values.size();
    }
    void clear() {
        std::lock_guard lock(_mutex);
        _values.clear();
    }

private:
    std::mutex _mutex;
    std::vector<T> _values;
};

class MidiCommMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        _system->addDevice("Keys:out 1");
        _system->addDevice("Clock:mtc");
        // Connected before setBackend so the announcements of the first listing are recorded; the
        // announcement test expects both devices as appeared.
        _notifications = manager().signalDeviceChanged.connect(
            [this](int port, const std::string& name, bool appeared) {
                _announced.add({port, name, appeared});
            });
        manager().setBackend(_system->makeBackend());
    }
    void TearDown() override {
        _notifications.disconnect();
        // Disconnected first, so the "gone" announcements this swap causes reach no recorder.
        manager().setBackend(FakeMidiSystem::create()->makeBackend());
    }

    static MidiCommMgr& manager() { return MidiCommMgr::getInstance(); }

    // A new fake per test, so devices and open inputs never leak between tests.
    std::shared_ptr<FakeMidiSystem> _system = FakeMidiSystem::create();
    Recorder<Notification> _announced;
    sigslot::scoped_connection _notifications;
};

TEST_F(MidiCommMgrTest, ListsThePresentDevicesWithPortNumbersThatStayWithTheirNames) {
    const auto devices = manager().getDeviceInfo();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices.front().systemName, "FAKE");
    EXPECT_EQ(devices.front().systemIndex, 0);
    EXPECT_EQ(devices.front().devName, "Keys:out 1");
    // The client name is the part of the device name before the colon.
    EXPECT_EQ(devices.front().clientName, "Keys");
    EXPECT_EQ(devices.front().port, 0);
    EXPECT_EQ(devices.back().devName, "Clock:mtc");
    EXPECT_EQ(devices.back().systemIndex, 1);
    EXPECT_EQ(devices.back().port, 1);

    // A device that goes keeps its number; a new one gets the next; a returning one its old.
    _system->removeDevice("Keys:out 1");
    _system->addDevice("Pads");
    EXPECT_EQ(manager().getPort("Keys:out 1"), -1);
    EXPECT_EQ(manager().getPort("Pads"), 2);
    EXPECT_EQ(manager().getPort("Clock:mtc"), 1);
    // systemIndex is the position in the present list (Clock is now first), while port stays 1.
    EXPECT_EQ(manager().getDeviceInfo().front().systemIndex, 0);
    EXPECT_EQ(manager().getDeviceInfo().front().port, 1);
    _system->addDevice("Keys:out 1");
    EXPECT_EQ(manager().getPort("Keys:out 1"), 0);

    EXPECT_EQ(manager().getDevName(0), "Keys:out 1");
    EXPECT_EQ(manager().getDevName(2), "Pads");
    EXPECT_EQ(manager().getDevName(-1), "");
    EXPECT_EQ(manager().getDevName(3), "");
    // Names match case-sensitively.
    EXPECT_EQ(manager().getPort("keys:out 1"), -1);
}

TEST_F(MidiCommMgrTest, ConnectDeviceOpensOnlyTheNamedPresentDeviceUnderItsPort) {
    struct Case {
        const char* what;
        int port;
        std::string name;
        bool failOpening;
        bool expected;
    } const cases[] = {
        {"name and port agree", 1, "Clock:mtc", false, true},
        {"port of another device", 0, "Clock:mtc", false, false},
        {"negative port", -1, "Clock:mtc", false, false},
        {"absent device", 2, "Nobody", false, false},
        {"the system refuses", 1, "Clock:mtc", true, false},
    };
    ASSERT_EQ(manager().getPort("Clock:mtc"), 1);
    // Each case ends with disconnectDevice(1), so the next one starts with the port closed;
    // isConnected(1) is checked even when the case asked for port 0 or -1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the last case sets this to true, and it stays set until the fake is discarded.
        _system->failOpening(c.failOpening);
        EXPECT_EQ(manager().connectDevice(c.port, c.name), c.expected);
        EXPECT_EQ(manager().isConnected(1), c.expected);
        EXPECT_EQ(_system->isOpen("Clock:mtc"), c.expected);
        manager().disconnectDevice(1);
    }
}

TEST_F(MidiCommMgrTest, ConnectAndDisconnectAreIdempotentInTheirResults) {
    const int port = manager().getPort("Keys:out 1");
    EXPECT_TRUE(manager().connectDevice(port, "Keys:out 1"));
    // The fake would refuse a second open of the same name, so true here shows the manager does
    // not call openInput again.
    EXPECT_TRUE(manager().connectDevice(port, "Keys:out 1"));  // already open: no reopening
    EXPECT_TRUE(manager().disconnectDevice(port));
    EXPECT_FALSE(manager().disconnectDevice(port));
    EXPECT_FALSE(manager().disconnectDevice(-1));
    EXPECT_FALSE(_system->isOpen("Keys:out 1"));
}

TEST_F(MidiCommMgrTest, DeliversTheMessagesOfOpenPortsWithTheirPortNumbers) {
    Recorder<std::pair<int, std::vector<unsigned char>>> received;
    sigslot::scoped_connection c =
        manager().signalReceived.connect([&](std::vector<unsigned char>* message, int port) {
            received.add({port, *message});
        });
    ASSERT_TRUE(manager().connectDevice(0, "Keys:out 1"));
    ASSERT_TRUE(manager().connectDevice(1, "Clock:mtc"));

    // send() delivers synchronously, so received holds the messages in send order.
    EXPECT_TRUE(_system->send("Clock:mtc", {0xF1, 0x23}));
    EXPECT_TRUE(_system->send("Keys:out 1", {0x90, 0x3C, 0x40}));
    ASSERT_TRUE(manager().disconnectDevice(1));
    // False because disconnectDevice closed the fake input; nothing more reaches received.
    EXPECT_FALSE(_system->send("Clock:mtc", {0xF1, 0x30}));

    using Message = std::pair<int, std::vector<unsigned char>>;
    EXPECT_EQ(received.values(),
              (std::vector<Message>{{1, {0xF1, 0x23}}, {0, {0x90, 0x3C, 0x40}}}));
}

TEST_F(MidiCommMgrTest, AnnouncesDevicesThatAppearAndGoAndClosesAnOpenOneThatGoes) {
    // Two "appeared" notifications, one per device of SetUp, in list order.
    ASSERT_TRUE(waitFor([&] { return _announced.size() == 2; }));
    EXPECT_EQ(_announced.values(),
              (std::vector<Notification>{{0, "Keys:out 1", true}, {1, "Clock:mtc", true}}));
    _announced.clear();

    ASSERT_TRUE(manager().connectDevice(1, "Clock:mtc"));
    // The fake leaves an input open when its device is removed, so the isOpen check below shows
    // the manager itself closed it.
    _system->removeDevice("Clock:mtc");
    _system->addDevice("Pads");
    ASSERT_TRUE(waitFor([&] { return _announced.size() == 2; }));
    EXPECT_EQ(_announced.values(),
              (std::vector<Notification>{{1, "Clock:mtc", false}, {2, "Pads", true}}));
    EXPECT_FALSE(manager().isConnected(1));
    EXPECT_FALSE(_system->isOpen("Clock:mtc"));
}

TEST_F(MidiCommMgrTest, ReplacingTheSystemClosesPortsAndAnnouncesTheKnownDevicesGone) {
    ASSERT_TRUE(waitFor([&] { return _announced.size() == 2; }));
    _announced.clear();
    ASSERT_TRUE(manager().connectDevice(0, "Keys:out 1"));

    auto other = FakeMidiSystem::create();
    other->addDevice("Clock:mtc");
    manager().setBackend(other->makeBackend());

    // Checked without waiting: setBackend closes open ports before it returns.
    EXPECT_FALSE(_system->isOpen("Keys:out 1"));
    EXPECT_FALSE(manager().isConnected(0));
    // Both old devices are announced gone before the new system's device appears, and Clock:mtc
    // gets port 0 again.
    ASSERT_TRUE(waitFor([&] { return _announced.size() == 3; }));
    EXPECT_EQ(_announced.values(),
              (std::vector<Notification>{
                  {0, "Keys:out 1", false}, {1, "Clock:mtc", false}, {0, "Clock:mtc", true}}));
    EXPECT_EQ(manager().getPort("Clock:mtc"), 0);  // numbers start again with the new system
}

// A thread standing in for RtMidi's delivers while another opens and closes the port: every
// delivered message arrives whole and with its port number, and nothing races (TSan run).
TEST_F(MidiCommMgrTest, DeliveryRacesConnectAndDisconnect) {
    std::atomic<int> delivered{0};
    std::atomic<int> wrong{0};
    sigslot::scoped_connection c =
        manager().signalReceived.connect([&](std::vector<unsigned char>* message, int port) {
            // A message counts as wrong unless it has two bytes starting 0xF1 and arrives on port
            // 1.
            const bool whole = message->size() == 2 && (*message)[0] == 0xF1;
            wrong += (port == 1 && whole) ? 0 : 1;
            ++delivered;
        });
    std::atomic<bool> stop{false};
    std::thread midi([&] {
        unsigned char value = 0;
        while (!stop) {
            // Sends whether or not the port is open; send() returns false while it is closed.
            _system->send("Clock:mtc", {0xF1, value++});
        }
    });
    constexpr int kRounds = 300;
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_TRUE(manager().connectDevice(1, "Clock:mtc"));
        // Each round waits for a delivery after this point, so every open overlaps at least one
        // callback.
        const int before = delivered;
        // Wait for one delivery in this round so the race is really exercised.
        ASSERT_TRUE(waitFor([&] { return delivered > before; }));
        ASSERT_TRUE(manager().disconnectDevice(1));
    }
    stop = true;
    // After the join no send() is under way.
    midi.join();
    EXPECT_EQ(wrong, 0);
    const int afterClose = delivered;
    // The last round disconnected, so this send finds no input and the count stays put.
    EXPECT_FALSE(_system->send("Clock:mtc", {0xF1, 0x00}));
    EXPECT_EQ(delivered, afterClose);
}

}  // namespace
}  // namespace vx::midi
