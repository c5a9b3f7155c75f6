#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <RtMidi.h>
#include <gtest/gtest.h>
#include <tkspdlog/testing/logcapture.h>

#include "vxextdevmgr/midicommmgr.h"
#include "vxextdevmgr/testing/fakemidisystem.h"
#include "vxextdevmgr/testing/jackserver.h"
#include "vxextdevmgr/testing/waitfor.h"

namespace vx::midi {
namespace {

using testing::JackServer;
using testing::waitFor;

// Where no MIDI system answers, the list is empty and the log says so once, however often the
// list is asked for (the manager asks every 500 ms).
TEST(RtMidiBackendTest, UnreachableSystemListsNothingAndSaysSoOnce) {
    struct Case {
        const char* what;
        MidiSystem system;
    } const cases[] = {{"JACK without a server", MidiSystem::kJack},
                       {"ALSA without a sequencer", MidiSystem::kAlsa}};
    ::setenv("JACK_DEFAULT_SERVER", testing::uniqueJackServerName("vx-nobody").c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.system == MidiSystem::kAlsa && ::access("/dev/snd/seq", F_OK) == 0) {
            continue;  // this machine has a sequencer
        }
        TK::testing::LogCapture log;
        auto backend = createRtMidiBackend(c.system);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(backend->inputNames().empty());
        }
        EXPECT_EQ(backend->openInput("anything", [](std::vector<unsigned char>*) {}), nullptr);
        const auto warnings = log.messages(spdlog::level::warn);
        ASSERT_GE(warnings.size(), 1u);
        EXPECT_NE(warnings.front().find("MIDI device list stays empty"), std::string::npos)
            << warnings.front();
        std::size_t listWarnings = 0;
        for (const auto& w : warnings) {
            listWarnings += w.find("MIDI device list") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(listWarnings, 1u);
    }
}

// Against a private JACK server: a virtual output of another client shows up in the list and
// is announced, its messages (time code included) arrive on the opened port, and its going
// is announced.
TEST(RtMidiBackendJackTest, ListsOpensReceivesAndAnnouncesThroughJack) {
    JackServer server(testing::uniqueJackServerName("vxextdevmgr-test"));
    if (!server.installed()) {
        GTEST_SKIP() << "jackd is not installed";
    }
    ASSERT_TRUE(server.ready()) << "jackd did not come up";

    auto& manager = MidiCommMgr::getInstance();
    std::mutex mutex;
    std::vector<std::tuple<int, std::string, bool>> announced;
    std::vector<std::vector<unsigned char>> received;
    sigslot::scoped_connection a =
        manager.signalDeviceChanged.connect([&](int port, const std::string& name, bool appeared) {
            std::lock_guard lock(mutex);
            announced.emplace_back(port, name, appeared);
        });
    sigslot::scoped_connection r =
        manager.signalReceived.connect([&](std::vector<unsigned char>* message, int) {
            std::lock_guard lock(mutex);
            received.push_back(*message);
        });
    manager.setBackend(createRtMidiBackend(MidiSystem::kJack));

    auto out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "vxsender");
    out->openVirtualPort("clock");
    const std::string name = "vxsender:clock";
    int port = -1;
    ASSERT_TRUE(waitFor([&] { return (port = manager.getPort(name)) >= 0; }));
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return std::find(announced.begin(), announced.end(), std::make_tuple(port, name, true)) !=
               announced.end();
    }));
    ASSERT_TRUE(manager.connectDevice(port, name));

    const std::vector<std::vector<unsigned char>> sent{
        {0xF1, 0x04},
        {0x90, 0x3C, 0x40},
        {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7}};
    // The server connects the ports asynchronously: a priming message (all notes off),
    // repeated until one arrives, and left out of the comparison.
    const std::vector<unsigned char> priming{0xB0, 0x7B, 0x00};
    ASSERT_TRUE(waitFor([&] {
        out->sendMessage(&priming);
        std::lock_guard lock(mutex);
        return !received.empty();
    }));
    for (const auto& message : sent) {
        out->sendMessage(&message);
    }
    auto withoutPriming = [&] {
        std::lock_guard lock(mutex);
        std::vector<std::vector<unsigned char>> messages;
        std::copy_if(received.begin(), received.end(), std::back_inserter(messages),
                     [&](const auto& m) { return m != priming; });
        return messages;
    };
    ASSERT_TRUE(waitFor([&] { return withoutPriming().size() >= sent.size(); }));
    EXPECT_EQ(withoutPriming(), sent);

    out.reset();
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return std::find(announced.begin(), announced.end(), std::make_tuple(port, name, false)) !=
               announced.end();
    }));
    EXPECT_FALSE(manager.isConnected(port));
    manager.setBackend(testing::FakeMidiSystem::create()->makeBackend());
}

}  // namespace
}  // namespace vx::midi
