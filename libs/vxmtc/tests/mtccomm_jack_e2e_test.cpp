// End to end through a real MIDI system: a private JACK server (dummy driver), another client's
// virtual MIDI output sending quarter frames, the device manager on RtMidi, and the reader
// connected to that output by name.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <RtMidi.h>
#include <gtest/gtest.h>
#include <vxextdevmgr/midicommmgr.h>
#include <vxextdevmgr/testing/fakemidisystem.h>
#include <vxextdevmgr/testing/jackserver.h>
#include <vxextdevmgr/testing/waitfor.h>

#include "mtctestsupport.h"
#include "vxmtc/mtccomm.h"

namespace vx::mtc {
namespace {

using midi::MidiCommMgr;
using midi::testing::JackServer;
using midi::testing::waitFor;
using testing::Published;
using testing::PublishedRecorder;
using testing::quarterFrames;

TEST(MtcJackEndToEndTest, ReaderConnectedByNamePublishesTheSentTimes) {
    JackServer server(midi::testing::uniqueJackServerName("vxmtc-e2e"));
    if (!server.installed()) {
        GTEST_SKIP() << "jackd is not installed";
    }
    ASSERT_TRUE(server.ready()) << "jackd did not come up";
    MidiCommMgr::getInstance().setBackend(midi::createRtMidiBackend(midi::MidiSystem::kJack));

    auto out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "mtcsource");
    out->openVirtualPort("clock");
    const std::string device = "mtcsource:clock";

    auto reader = std::make_unique<MTCComm>();
    auto recorder = std::make_unique<PublishedRecorder>(*reader);
    ASSERT_TRUE(waitFor([&] {
        const auto names = reader->getDeviceInfo();
        return std::find(names.begin(), names.end(), device) != names.end();
    }));
    ASSERT_TRUE(reader->connectDevice(device));

    auto sendCycle = [&](int h, int m, int s, int f, int rate) {
        for (const auto& message : quarterFrames(h, m, s, f, rate)) {
            out->sendMessage(&message);
        }
    };
    // The server connects the ports asynchronously: repeat a priming time until it arrives.
    ASSERT_TRUE(waitFor([&] {
        sendCycle(0, 0, 0, 0, 1);
        return waitFor([&] { return !recorder->published().empty(); },
                       std::chrono::milliseconds(200));
    }));

    // One second at 25 fps, frames 0 and 16 included; each cycle waits for its publication so
    // the server's per-period MIDI buffer never overflows.
    std::vector<Published> expected;
    auto sentTimes = [&] {
        std::vector<Published> out;
        for (const auto& p : recorder->published()) {
            if (p.hours == 10) {
                out.push_back(p);
            }
        }
        return out;
    };
    for (int frame = 0; frame < 25; ++frame) {
        sendCycle(10, 20, 30, frame, 1);
        expected.push_back({10, 20, 30, frame, 25});
        ASSERT_TRUE(waitFor([&] { return sentTimes().size() == expected.size(); }))
            << "frame " << frame;
    }
    EXPECT_EQ(sentTimes(), expected);

    sendCycle(1, 0, 0, 0, 3);
    ASSERT_TRUE(waitFor([&] { return recorder->published().back() == Published{1, 0, 0, 0, 30}; }));

    recorder.reset();
    reader.reset();
    out.reset();
    MidiCommMgr::getInstance().setBackend(midi::testing::FakeMidiSystem::create()->makeBackend());
}

}  // namespace
}  // namespace vx::mtc
