/*
 * Tests the global output requests against the small show's global control: external window, test
 * screen, ftb, mute, volume and brightness. Each test sets a state through the host, sends
 * requests through the TCP channel, then compares the resulting record, the answered frames and
 * the log lines. The fixture without control removes the global control after setup, to check the
 * warning each request logs, the acknowledgements that still go out, and that steps post no work.
 */
#include <algorithm>
#include <chrono>
#include <tuple>

#include "doubles/stagefixture.h"

namespace orla::centralcontrol {
namespace {

using orla::mediaoutput::GlobalOutputState;
using testing::bytesOf;
using testing::frameOf;
using testing::received;
using testing::StageFixture;
using testing::u16;

// Packs the compared fields into a tuple, so EXPECT_EQ can compare two records at once and print
// both.
auto fieldsOf(const GlobalOutputState& s) {
    return std::make_tuple(s.ftb, s.brightness, s.volume, s.mute, s.exWindowVisible, s.testScreen,
                           s.frameRate);
}

class GlobalOutputTest : public StageFixture {
protected:
    // Reads the host's record afresh on each call.
    GlobalOutputState state() const {
        GlobalOutputState current;
        show.engine.globalCtrl()->getGlobalState(current);
        return current;
    }
    void hostSets(const GlobalOutputState& next) { show.engine.globalCtrl()->setGlobalState(next); }

    // Delivers a request without running the host thread.
    void deliver(uint16_t type, const std::string& payload) {
        // Unlike request(), this does not run the pending tasks, so posted work stays queued until
        // the test runs it.
        tcp->receivedData(received(frameOf(type, payload), ChannelType::Tcp));
    }
};

// Each switch changes its one field; the rest of the record, also what the service does not
// know of, goes back to the host as it was.
TEST_F(GlobalOutputTest, SwitchesChangeOneFieldOfTheWholeRecord) {
    // Starts from a frame rate and brightness that the switches must not touch, so any switch that
    // rewrote the whole record from defaults would show up.
    GlobalOutputState expected = state();
    expected.frameRate = 25;
    expected.brightness = 70;
    hostSets(expected);

    // Each step names a request type, a pointer to the bool member it should change, and the value
    // that member should then hold.
    const struct {
        uint16_t type;
        bool GlobalOutputState::*field;
        bool value;
    } steps[] = {
        {256, &GlobalOutputState::exWindowVisible, true},
        {258, &GlobalOutputState::testScreen, true},
        {260, &GlobalOutputState::ftb, true},
        {263, &GlobalOutputState::mute, true},
        {257, &GlobalOutputState::exWindowVisible, false},
        {259, &GlobalOutputState::testScreen, false},
        {261, &GlobalOutputState::ftb, false},
        {262, &GlobalOutputState::mute, false},
    };
    // The expected record accumulates, so each comparison also checks that earlier switches still
    // hold.
    for (const auto& step : steps) {
        request(step.type, "");
        expected.*step.field = step.value;
        EXPECT_EQ(fieldsOf(state()), fieldsOf(expected)) << step.type;
    }
    // Each change of the window's visibility logs its info line exactly once, and no step warns.
    const auto infos = log.messages(spdlog::level::info);
    for (const char* line :
         {"CentralControlProtocolProxy::Impl::controlExWindowIsVisible visible :true",
          "CentralControlProtocolProxy::Impl::controlExWindowIsVisible visible :false"}) {
        EXPECT_EQ(std::count(infos.begin(), infos.end(), line), 1) << line;
    }
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
}

// The steps keep the level within 0..100 from wherever it stood; a set takes the value as sent.
TEST_F(GlobalOutputTest, StepsClampWhatSetsStoreAsSent) {
    // Worked from the rows: 264 stores 250 as sent; 328 from 95 by 10 and from 250 by 0 both give
    // 100; 329 from 30 by 50 gives 0; 391 with first byte 1 raises, while 0, 2 or 255 lower, so
    // 150 lowered by 10 stays at 140, above 100.
    const struct {
        int32_t before;
        uint16_t type;
        std::string payload;
        int32_t GlobalOutputState::*field;
        int32_t after;
    } cases[] = {
        {40, 264, u16(250), &GlobalOutputState::volume, 250},
        {250, 328, u16(0), &GlobalOutputState::volume, 100},
        {95, 328, u16(10), &GlobalOutputState::volume, 100},
        {60, 328, u16(65535), &GlobalOutputState::volume, 100},
        {-20, 328, u16(5), &GlobalOutputState::volume, 0},
        {100, 329, u16(5), &GlobalOutputState::volume, 95},
        {30, 329, u16(50), &GlobalOutputState::volume, 0},
        {95, 391, bytesOf({1, 10}), &GlobalOutputState::brightness, 100},
        {50, 391, bytesOf({1, 0}), &GlobalOutputState::brightness, 50},
        {20, 391, bytesOf({0, 30}), &GlobalOutputState::brightness, 0},
        {50, 391, bytesOf({2, 10}), &GlobalOutputState::brightness, 40},
        {50, 391, bytesOf({255, 10}), &GlobalOutputState::brightness, 40},
        {150, 391, bytesOf({0, 10}), &GlobalOutputState::brightness, 140},  // bound only below
    };
    for (const auto& c : cases) {
        // Each case forces its starting value through the host first, so the cases do not depend
        // on each other.
        GlobalOutputState before = state();
        before.*c.field = c.before;
        hostSets(before);
        request(c.type, c.payload);
        GlobalOutputState expected = before;
        expected.*c.field = c.after;
        EXPECT_EQ(fieldsOf(state()), fieldsOf(expected)) << c.type << " from " << c.before;
    }
}

// What the controller reads back, byte for byte, as the state changes.
TEST_F(GlobalOutputTest, AnswersToTheController) {
    const struct {
        uint16_t type;
        std::string payload;
        std::vector<std::string> frames;
    } steps[] = {
        {306, "", {bytesOf({0x32, 0x01, 3, 0, 1, 100, 0})}},
        {326, "", {bytesOf({0x46, 0x01, 1, 0, 0})}},
        {260, "", {bytesOf({0x04, 0x01, 1, 0, 1})}},
        {326, "", {bytesOf({0x46, 0x01, 1, 0, 1})}},
        {261, "", {bytesOf({0x05, 0x01, 1, 0, 1})}},
        {326, "", {bytesOf({0x46, 0x01, 1, 0, 0})}},
        {263, "", {}},
        {264, u16(300), {}},
        {306, "", {bytesOf({0x32, 0x01, 3, 0, 1, 44, 1})}},  // the low byte of 300
        {262, "", {}},
        {329, u16(290), {}},
        {306, "", {bytesOf({0x32, 0x01, 3, 0, 1, 10, 0})}},
        {256, "", {}},
        {258, "", {}},
        {391, bytesOf({1, 5}), {}},
    };
    // The channel log is cleared before each step, so answers() holds only that step's frames; an
    // empty list means the request is answered with nothing.
    for (const auto& step : steps) {
        tcp->log.clear();
        request(step.type, step.payload);
        EXPECT_EQ(answers(), step.frames) << step.type;
    }
}

// The acknowledgement leaves as soon as the work is posted, before the host thread runs it.
TEST_F(GlobalOutputTest, BlockScreenIsAcknowledgedBeforeItsTaskRuns) {
    // The acknowledgement is already sent while ftb is still false; only running the pending task
    // sets it.
    deliver(260, "");
    EXPECT_EQ(answers(), std::vector<std::string>{bytesOf({0x04, 0x01, 1, 0, 1})});
    EXPECT_FALSE(state().ftb);
    runtime.runPending();
    EXPECT_TRUE(state().ftb);
}

class GlobalOutputWithoutControlTest : public GlobalOutputTest {
protected:
    // The proxy is fully wired by the base setup, and only then loses its global control.
    void SetUp() override {
        StageFixture::SetUp();
        proxy->unsetGlobalCtrl();
    }
};

// Every command names the missing control, under the name of the operation that needed it, and
// answers nothing but the block-screen acknowledgement.
TEST_F(GlobalOutputWithoutControlTest, NamesTheMissingControl) {
    const struct {
        uint16_t type;
        std::string payload;
        const char* location;
        std::vector<std::string> frames;
    } cases[] = {
        {256, "", "globaloutput.cpp:controlExWindowIsVisible()#", {}},
        {259, "", "globaloutput.cpp:setTestState()#", {}},
        {260, "", "globaloutput.cpp:setFtbState()#", {bytesOf({0x04, 0x01, 1, 0, 1})}},
        {261, "", "globaloutput.cpp:setFtbState()#", {bytesOf({0x05, 0x01, 1, 0, 1})}},
        {262, "", "globaloutput.cpp:setGlobalMute()#", {}},
        {264, u16(5), "globaloutput.cpp:setGlobalVolume()#", {}},
        {306, "", "globaloutput.cpp:getCurrentVolumeCmd()#", {}},
        {326, "", "globaloutput.cpp:responseStageFtpState()#", {}},
    };
    // Each case starts from empty logs and expects exactly one warning, whose text carries the
    // operation's location; only 260 and 261 still send their acknowledgement.
    for (const auto& c : cases) {
        log.clear();
        tcp->log.clear();
        request(c.type, c.payload);
        EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{"globalCtrl is null"})
            << c.type;
        const auto lines = log.lines();
        const auto warning = std::find_if(lines.begin(), lines.end(), [](const auto& line) {
            return line.level == spdlog::level::warn;
        });
        ASSERT_NE(warning, lines.end()) << c.type;
        EXPECT_NE(warning->text.find(c.location), std::string::npos) << warning->text;
        EXPECT_EQ(answers(), c.frames) << c.type;
    }
    // No case reaches the info lines that a present control would log.
    EXPECT_TRUE(log.messages(spdlog::level::info).empty());
}

// The steps look for the control as the request arrives and post nothing without it; the
// warning names the request all the same.
TEST_F(GlobalOutputWithoutControlTest, StepsAreNotPosted) {
    const struct {
        uint16_t type;
        std::string payload;
        const char* location;
    } cases[] = {
        {328, u16(5), "globaloutput.cpp:globalVolumeAdd()#"},
        {329, u16(5), "globaloutput.cpp:globalVolumeReduce()#"},
        {391, bytesOf({1, 5}), "globaloutput.cpp:setGlobalBrightness()#"},
    };
    for (const auto& c : cases) {
        log.clear();
        // Delivered without running the runtime; a zero-wait check then finds no queued task, and
        // the warning is the only line logged.
        deliver(c.type, c.payload);
        EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{"globalCtrl is null"})
            << c.type;
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << c.type;
        EXPECT_NE(lines[0].text.find(c.location), std::string::npos) << lines[0].text;
        EXPECT_FALSE(runtime.waitForQueued(1, std::chrono::milliseconds(0))) << c.type;
    }
}

}  // namespace
}  // namespace orla::centralcontrol
