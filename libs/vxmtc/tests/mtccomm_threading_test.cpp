// The reader against the threads it meets: RtMidi's (here a thread sending through the
// in-memory MIDI system), the caller's connecting and disconnecting, and the owner destroying
// and recreating it. Run under TSan (label "threading").

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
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
using midi::testing::waitFor;
using testing::Bytes;
using testing::quarterFrames;

constexpr const char* kClockDevice = "Clock:mtc";

class MtcCommThreadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        _system->addDevice(kClockDevice);
        _system->addDevice("Keys:out");
        MidiCommMgr::getInstance().setBackend(_system->makeBackend());
    }
    void TearDown() override {
        MidiCommMgr::getInstance().setBackend(FakeMidiSystem::create()->makeBackend());
    }

    std::shared_ptr<FakeMidiSystem> _system = FakeMidiSystem::create();
};

TEST_F(MtcCommThreadingTest, ConnectDisconnectAndLifetimeRaceIncomingMessages) {
    std::mutex readerMutex;  // the test's own rule: the reader is used only while it exists
    auto reader = std::make_unique<MTCComm>();
    std::atomic<int> published{0};
    std::atomic<int> wrongTimes{0};
    auto watch = [&](MTCComm& r) {
        r.signalTimeCode.connect([&](vx::mtc::SMTCTimeCodeInfo t, int rate) {
            const bool expected = t.hours == 1 && t.minutes == 2 && t.seconds == 3 && rate == 25;
            wrongTimes += expected ? 0 : 1;
            ++published;
        });
    };
    watch(*reader);

    std::atomic<bool> stop{false};
    std::thread midi([&] {
        int frame = 0;
        while (!stop) {
            for (const auto& message : quarterFrames(1, 2, 3, frame, 1)) {
                _system->send(kClockDevice, message);
            }
            frame = (frame + 2) % 25;
        }
    });
    std::thread caller([&] {
        for (int i = 0; !stop; ++i) {
            std::lock_guard lock(readerMutex);
            if (i % 2 == 0) {
                reader->connectDevice(kClockDevice);
            } else {
                reader->disconnectDevice(i % 4 == 1 ? kClockDevice : "Keys:out");
            }
        }
    });

    constexpr int kLifetimes = 100;
    for (int i = 0; i < kLifetimes; ++i) {
        const int before = published;
        // Each lifetime sees a publication, so destruction really meets a busy MIDI thread.
        ASSERT_TRUE(waitFor([&] { return published > before; })) << "lifetime " << i;
        std::lock_guard lock(readerMutex);
        reader.reset();
        reader = std::make_unique<MTCComm>();
        watch(*reader);
        reader->connectDevice(kClockDevice);
    }
    stop = true;
    midi.join();
    caller.join();
    EXPECT_EQ(wrongTimes, 0);
}

// A slot of signalTimeCode still running on the MIDI thread holds up the destruction: no part
// of the reader goes while its emission is under way.
TEST_F(MtcCommThreadingTest, DestructionWaitsForASlotRunningOnTheMidiThread) {
    constexpr const char* kKeys = "Keys:out";
    ASSERT_EQ(MidiCommMgr::getInstance().getPort(kKeys), 1);
    auto reader = std::make_unique<MTCComm>();
    ASSERT_TRUE(reader->connectDevice(kKeys));
    std::atomic<bool> inSlot{false};
    std::atomic<bool> destroying{false};
    std::atomic<bool> slotDone{false};
    reader->signalTimeCode.connect([&](vx::mtc::SMTCTimeCodeInfo, int) {
        inSlot = true;
        while (!destroying) {
            std::this_thread::yield();
        }
        // Give a destructor that does not wait every chance to run ahead.
        for (int i = 0; i < 2000; ++i) {
            std::this_thread::yield();
        }
        slotDone = true;
    });
    std::thread midi([&] {
        for (const auto& message : quarterFrames(1, 2, 3, 4, 1)) {
            _system->send(kKeys, message);
        }
    });
    ASSERT_TRUE(waitFor([&] { return inSlot.load(); }));
    destroying = true;
    reader.reset();
    EXPECT_TRUE(slotDone);
    midi.join();
}

// The stored name is written by the caller while the MIDI thread reads it for every message.
TEST_F(MtcCommThreadingTest, SelectionChangesWhileMessagesArrive) {
    MTCComm reader;
    std::atomic<bool> stop{false};
    std::atomic<int> cycles{0};
    ASSERT_TRUE(MidiCommMgr::getInstance().connectDevice(1, "Keys:out"));
    std::thread midi([&] {
        while (!stop) {
            for (const auto& message : quarterFrames(1, 2, 3, 4, 1)) {
                _system->send(kClockDevice, message);
                _system->send("Keys:out", message);
            }
            ++cycles;
        }
    });
    // Enough changes and enough messages that both sides really overlap.
    for (int i = 0; i < 2000 || cycles < 500; ++i) {
        reader.connectDevice(i % 3 == 0 ? "Keys:out" : kClockDevice);
        if (i % 5 == 0) {
            reader.disconnectDevice(kClockDevice);
        }
    }
    stop = true;
    midi.join();
}

}  // namespace
}  // namespace vx::mtc
