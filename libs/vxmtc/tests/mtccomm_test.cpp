/*
 * Tests the MTC reader against a fake MIDI system. Each case gets a fixture with three devices
 * installed on the manager's backend, a reader, and a recorder of what the reader publishes. The
 * table-driven test selects the clock device, opens the other two without selecting them, replays
 * byte sequences and compares the recorded publications. The remaining tests cover selection and
 * deselection, failed opening, a blocked signal, the device listing, relayed notifications and
 * destruction. `emitAs` goes past the fake system and emits the manager's signal directly, so it
 * can feed a port whose device is closed.
 */
#include <algorithm>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <vxextdevmgr/midicommmgr.h>
#include <vxextdevmgr/testing/fakemidisystem.h>
#include <vxextdevmgr/testing/waitfor.h>

#include "mtctestsupport.h"
#include "vxmtc/mtccomm.h"

namespace vx::mtc {
namespace {

using midi::MidiCommMgr;
using midi::testing::FakeMidiSystem;
using testing::Bytes;
using testing::fullFrame;
using testing::Published;
using testing::PublishedRecorder;
using testing::quarterFrames;

// The reader compares port names exactly, so a name that differs from kClock only in case must
// stay unselected.
constexpr const char* kClock = "Clock:mtc";
constexpr const char* kOther = "Keys:out";
constexpr const char* kClockOtherCase = "clock:MTC";

class MtcCommTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order of addition is the order `getDeviceInfo` lists. The destruction test also
        // expects kClock, added first, on port 0.
        for (const char* name : {kClock, kOther, kClockOtherCase}) {
            _system->addDevice(name);
        }
        // The backend has to be in place before the reader exists, because the reader's
        // constructor subscribes to the manager's signals.
        manager().setBackend(_system->makeBackend());
        _reader = std::make_unique<MTCComm>();
        _recorder = std::make_unique<PublishedRecorder>(*_reader);
    }
    // The recorder is built on the reader, so it goes first. The reader is destroyed before the
    // backend is swapped, so its destructor closes its device on this backend.
    void TearDown() override {
        _recorder.reset();
        _reader.reset();
        manager().setBackend(FakeMidiSystem::create()->makeBackend());
    }

    static MidiCommMgr& manager() { return MidiCommMgr::getInstance(); }

    // Opens a device through the manager only, so it delivers without being selected.
    void openUnselected(const std::string& name) {
        // Only the manager opens the device and the reader's selection is left as it is. Bytes
        // reach the reader's slot and the name check drops them.
        ASSERT_TRUE(manager().connectDevice(manager().getPort(name), name));
    }
    void send(const std::vector<Bytes>& messages, const std::string& device = kClock) {
        for (const auto& message : messages) {
            // `send` fails when the device is not open, which catches a case that forgot to open
            // its device.
            ASSERT_TRUE(_system->send(device, message)) << device << " is not open";
        }
    }
    // What the manager emits for a port whose device is not open (any more).
    void emitAs(const std::string& device, std::vector<Bytes> messages) {
        // The reader matches the port's name and never asks whether the port is open, so these
        // bytes are parsed whenever the name is selected.
        const int port = manager().getPort(device);
        for (auto& message : messages) {
            manager().signalReceived(&message, port);
        }
    }

    std::shared_ptr<FakeMidiSystem> _system = FakeMidiSystem::create();
    std::unique_ptr<MTCComm> _reader;
    std::unique_ptr<PublishedRecorder> _recorder;
};

std::vector<Bytes> join(std::initializer_list<std::vector<Bytes>> parts) {
    std::vector<Bytes> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::vector<Bytes> reversed(std::vector<Bytes> messages) {
    return {messages.rbegin(), messages.rend()};
}

// One message holding every byte of `messages`.
Bytes concatenated(const std::vector<Bytes>& messages) {
    Bytes all;
    for (const auto& message : messages) {
        all.insert(all.end(), message.begin(), message.end());
    }
    return all;
}

// Keeps pieces 0 to count-1 of a cycle; `lastPieces` below keeps the pieces from index `from`
// onward.
std::vector<Bytes> firstPieces(std::vector<Bytes> cycle, std::size_t count) {
    cycle.resize(count);
    return cycle;
}
std::vector<Bytes> lastPieces(const std::vector<Bytes>& cycle, std::size_t from) {
    return {cycle.begin() + static_cast<std::ptrdiff_t>(from), cycle.end()};
}

struct Sent {
    std::string device;
    std::vector<Bytes> messages;
};

// One table row: the messages each device sends, in order, and the times with frame rate that the
// recorder must hold afterwards.
struct ParserCase {
    const char* what;
    std::vector<Sent> sent;
    std::vector<Published> expected;
};

// Byte sequences of the selected device (and of others, open but not selected) and the times
// they publish.
TEST_F(MtcCommTest, PublishesTheTimesThatTheByteSequencesCarry) {
    // The two times differ only in frames, 4 and 6, so the table can tell whose cycle was
    // published.
    const auto t1 = quarterFrames(1, 2, 3, 4, 1);
    const auto t2 = quarterFrames(1, 2, 3, 6, 1);
    // Spelled out, this is 01:02:03:04. For example, 0x23 is piece 2 with the seconds' low nibble
    // 3, and 0x72 is piece 7 with value 2: hours bit 0 and rate code (2>>1)&3 = 1, which gives 25
    // fps.
    const std::vector<Bytes> example{{0xF1, 0x04}, {0xF1, 0x10}, {0xF1, 0x23}, {0xF1, 0x30},
                                     {0xF1, 0x42}, {0xF1, 0x50}, {0xF1, 0x61}, {0xF1, 0x72}};
    // Only the last data byte changes, the one holding the rate code. 0x70 gives code 0 (24), 0x74
    // gives (4>>1)&3 = 2 (30) and 0x76 gives code 3 (30).
    auto withLast = [&](unsigned char last) {
        auto messages = example;
        messages.back()[1] = last;
        return messages;
    };
    // Piece 4 arrives where piece 3 is expected.
    const std::vector<Bytes> outOfOrder = join({firstPieces(t1, 3), lastPieces(t1, 4)});

    // Worked example for the unchecked high parts: frames = 15*16+4 = 244, and seconds and minutes
    // follow as 243 and 242. Piece 7 value 3 gives hours 1*16+1 = 17 and rate code 1. In the
    // interleaved case, the bytes from the case-differing name would break the clock's cycle if
    // they were parsed.
    const ParserCase cases[] = {
        {"eight pieces in order", {{kClock, example}}, {{1, 2, 3, 4, 25}}},
        {"rate code 0", {{kClock, withLast(0x70)}}, {{1, 2, 3, 4, 24}}},
        {"rate code 2 (drop frame)", {{kClock, withLast(0x74)}}, {{1, 2, 3, 4, 30}}},
        {"rate code 3", {{kClock, withLast(0x76)}}, {{1, 2, 3, 4, 30}}},
        {"hour bit 4 beside the rate code",
         {{kClock, quarterFrames(23, 59, 59, 29, 3)}},
         {{23, 59, 59, 29, 30}}},
        {"consecutive cycles", {{kClock, join({t1, t2})}}, {{1, 2, 3, 4, 25}, {1, 2, 3, 6, 25}}},
        {"frame 0: data byte 0x00 is piece 0",
         {{kClock, quarterFrames(1, 2, 3, 0, 1)}},
         {{1, 2, 3, 0, 25}}},
        {"frame 16: data byte 0x00 is piece 0",
         {{kClock, quarterFrames(1, 2, 3, 16, 1)}},
         {{1, 2, 3, 16, 25}}},
        {"all zero", {{kClock, quarterFrames(0, 0, 0, 0, 0)}}, {{0, 0, 0, 0, 24}}},
        {"frames 0 then 16 then 0 of the next second",
         {{kClock, join({quarterFrames(0, 0, 1, 0, 1), quarterFrames(0, 0, 1, 16, 1),
                         quarterFrames(0, 0, 2, 0, 1)})}},
         {{0, 0, 1, 0, 25}, {0, 0, 1, 16, 25}, {0, 0, 2, 0, 25}}},
        {"lone 0x00 and 0xF0 inside a cycle are skipped",
         {{kClock, join({firstPieces(t1, 2), {{0x00}, {0xF0}, {0x00, 0xF0}}, lastPieces(t1, 2)})}},
         {{1, 2, 3, 4, 25}}},
        {"piece out of order breaks the cycle", {{kClock, outOfOrder}}, {}},
        {"counting resumes at the next piece 0",
         {{kClock, join({outOfOrder, t2})}},
         {{1, 2, 3, 6, 25}}},
        {"piece numbers above 7 change nothing",
         {{kClock, join({t1, {{0xF1, 0x8F}, {0xF1, 0xE3}}, t2})}},
         {{1, 2, 3, 4, 25}, {1, 2, 3, 6, 25}}},
        {"high parts are not range-checked",
         {{kClock,
           {{0xF1, 0x04},
            {0xF1, 0x1F},
            {0xF1, 0x23},
            {0xF1, 0x3F},
            {0xF1, 0x42},
            {0xF1, 0x5F},
            {0xF1, 0x61},
            {0xF1, 0x73}}}},
         {{17, 242, 243, 244, 25}}},
        {"two cycles in one message publish the first only; the rest is not examined",
         {{kClock, {concatenated(join({t1, t2}))}}},
         {{1, 2, 3, 4, 25}}},
        {"all pieces of one cycle in one message",
         {{kClock, {concatenated(t2)}}},
         {{1, 2, 3, 6, 25}}},
        {"source running backwards publishes nothing",
         {{kClock, join({reversed(quarterFrames(1, 2, 3, 6, 1)), reversed(t1),
                         reversed(quarterFrames(1, 2, 3, 2, 1))})}},
         {}},
        {"full frame between cycles neither sets nor publishes a time",
         {{kClock, join({t1, {fullFrame(10, 20, 30, 12, 1)}, t2})}},
         {{1, 2, 3, 4, 25}, {1, 2, 3, 6, 25}}},
        {"full frame inside a cycle restarts the counting",
         {{kClock,
           join({firstPieces(t1, 4), {fullFrame(10, 20, 30, 12, 1)}, lastPieces(t1, 4), t2})}},
         {{1, 2, 3, 6, 25}}},
        {"interleaved ports: only the selected one is parsed",
         {{kClock, firstPieces(t1, 3)},
          {kOther, t2},
          {kClock, {t1[3]}},
          {kClockOtherCase, {{0xF1, 0x77}, {0xF1, 0x04}}},
          {kClock, lastPieces(t1, 4)}},
         {{1, 2, 3, 4, 25}}},
        {"a whole cycle of an unselected port publishes nothing",
         {{kOther, t1}, {kClockOtherCase, t2}},
         {}},
    };
    // Each case starts over with its own reader and recorder, so neither parser state nor
    // publications leak from the previous case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // kClock is selected, and kOther and kClockOtherCase are open, so their bytes are
        // delivered and must be dropped by the name check alone.
        ASSERT_TRUE(_reader->connectDevice(kClock));
        openUnselected(kOther);
        openUnselected(kClockOtherCase);
        for (const auto& sent : c.sent) {
            send(sent.messages, sent.device);
        }
        EXPECT_EQ(_recorder->published(), c.expected);
    }
}

TEST_F(MtcCommTest, ParsesOnlyWhileADeviceIsSelected) {
    const auto t1 = quarterFrames(1, 2, 3, 4, 1);
    // Open but not yet selected: the reader's name is empty, so nothing is parsed.
    openUnselected(kClock);
    send(t1);
    EXPECT_TRUE(_recorder->published().empty()) << "nothing selected yet";

    ASSERT_TRUE(_reader->connectDevice(kClock));
    send(t1);
    ASSERT_EQ(_recorder->published().size(), 1u);

    // Deselection clears the name and closes the device. The emitted bytes that follow show that a
    // cleared name alone stops parsing.
    ASSERT_TRUE(_reader->disconnectDevice(kClock));
    EXPECT_FALSE(manager().isConnected(manager().getPort(kClock)));
    emitAs(kClock, t1);  // the device keeps sending
    EXPECT_EQ(_recorder->published().size(), 1u);

    ASSERT_TRUE(_reader->connectDevice(kClock));
    auto negative = t1;
    for (auto& message : negative) {
        // A negative port returns before the name check, even though kClock is selected again.
        manager().signalReceived(&message, -1);
    }
    EXPECT_EQ(_recorder->published().size(), 1u) << "negative port";
}

// Deselection does not reset the parser: four pieces before it and four after it still complete
// one cycle.
TEST_F(MtcCommTest, ParserStateLastsOverDeselectionAndReselection) {
    const auto t1 = quarterFrames(1, 2, 3, 4, 1);
    ASSERT_TRUE(_reader->connectDevice(kClock));
    send(firstPieces(t1, 4));
    ASSERT_TRUE(_reader->disconnectDevice(kClock));
    ASSERT_TRUE(_reader->connectDevice(kClock));
    send(lastPieces(t1, 4));
    EXPECT_EQ(_recorder->published(), (std::vector<Published>{{1, 2, 3, 4, 25}}));
}

TEST_F(MtcCommTest, ConnectDeviceKeepsTheNameEvenWhenOpeningFails) {
    // Opening fails but the name stays selected, so bytes emitted for that port are still parsed
    // and published.
    _system->failOpening(true);
    EXPECT_FALSE(_reader->connectDevice(kClock));
    emitAs(kClock, quarterFrames(1, 2, 3, 4, 1));
    EXPECT_EQ(_recorder->published(), (std::vector<Published>{{1, 2, 3, 4, 25}}));

    // An unknown name makes both calls return false.
    EXPECT_FALSE(_reader->connectDevice("Nobody"));
    EXPECT_FALSE(_reader->disconnectDevice("Nobody"));
}

// The parser still completes the first cycle while the signal is blocked. Only the emission is
// dropped, so the second cycle publishes normally.
TEST_F(MtcCommTest, BlockedSignalPublishesNothing) {
    ASSERT_TRUE(_reader->connectDevice(kClock));
    _reader->signalTimeCode.block();
    send(quarterFrames(1, 2, 3, 4, 1));
    _reader->signalTimeCode.unblock();
    send(quarterFrames(1, 2, 3, 6, 1));
    EXPECT_EQ(_recorder->published(), (std::vector<Published>{{1, 2, 3, 6, 25}}));
}

TEST_F(MtcCommTest, ListsTheManagersDeviceNamesInOrder) {
    EXPECT_EQ(_reader->getDeviceInfo(), (std::list<std::string>{kClock, kOther, kClockOtherCase}));
}

TEST_F(MtcCommTest, RelaysTheManagersDeviceNotifications) {
    // The relay arrives on the manager's thread, so access to the list is guarded.
    std::mutex mutex;
    std::vector<std::tuple<int, std::string, bool>> relayed;
    sigslot::scoped_connection c =
        _reader->signalDeviceChanged.connect([&](int port, const std::string& name, bool appeared) {
            std::lock_guard lock(mutex);
            relayed.emplace_back(port, name, appeared);
        });
    // A direct emission checks the relay itself. Adding a device checks a notification the backend
    // raises, which arrives later, hence the wait. The new device is expected on port 3, after the
    // three fixture devices.
    manager().signalDeviceChanged(7, "Pads", true);
    _system->addDevice("Drums");
    ASSERT_TRUE(midi::testing::waitFor([&] {
        std::lock_guard lock(mutex);
        return std::find(relayed.begin(), relayed.end(), std::make_tuple(3, "Drums", true)) !=
               relayed.end();
    }));
    std::lock_guard lock(mutex);
    EXPECT_NE(std::find(relayed.begin(), relayed.end(), std::make_tuple(7, "Pads", true)),
              relayed.end());
}

TEST_F(MtcCommTest, DestroyedReaderClosesItsOwnDeviceAndIsReachedByNoEmission) {
    // The reader holds one slot on each manager signal. The counts taken before destruction must
    // each drop by exactly one.
    const auto receivedSlots = manager().signalReceived.slot_count();
    const auto changedSlots = manager().signalDeviceChanged.slot_count();
    openUnselected(kClock);  // someone else's device, on port 0
    ASSERT_EQ(manager().getPort(kClock), 0);
    // The reader selects kOther while kClock stays open for someone else. Destruction must close
    // the first and leave port 0 open.
    ASSERT_TRUE(_reader->connectDevice(kOther));

    _recorder.reset();
    _reader.reset();
    EXPECT_FALSE(manager().isConnected(manager().getPort(kOther)));
    EXPECT_TRUE(manager().isConnected(0));
    EXPECT_EQ(manager().signalReceived.slot_count(), receivedSlots - 1);
    EXPECT_EQ(manager().signalDeviceChanged.slot_count(), changedSlots - 1);
    // Emissions after the reader is gone touch nothing of it (ASan run).
    emitAs(kOther, quarterFrames(1, 2, 3, 4, 1));
    manager().signalDeviceChanged(0, kClock, false);
}

TEST_F(MtcCommTest, DestroyedReaderWithoutADeviceClosesNothing) {
    // kClock is open but the reader never selected a name, so its destructor must leave the device
    // open.
    openUnselected(kClock);
    _recorder.reset();
    _reader.reset();
    EXPECT_TRUE(manager().isConnected(manager().getPort(kClock)));
}

}  // namespace
}  // namespace vx::mtc
