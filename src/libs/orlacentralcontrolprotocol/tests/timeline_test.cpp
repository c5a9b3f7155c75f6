/*
 * Tests that timeline requests reach a vireo host timeline. The fixture wires an engine's timeline
 * into the proxy. Each case sends a request through the service and reads the play state and
 * position back. A second case removes the timeline to check the warning and the source location
 * it is logged from.
 */
#include <cstdint>

#include <vireohost/mediaengine.h>

#include "doubles/servicefixture.h"

namespace orla::centralcontrol {
namespace {

using testing::bytesOf;
using testing::ServiceFixture;
using testing::u32;
using vireo::mediadispatch::MediaPlayState;

class TimelineTest : public ServiceFixture {
protected:
    void SetUp() override {
        start();
        proxy->setTimelineDispatch(timeline);
    }

    // Time stands still, so a position stays where a command put it.
    vireo::host::MediaEngine engine{[] { return int64_t{0}; }};
    // Declared after engine because members are built in declaration order, and timeline() is
    // called on it.
    const std::shared_ptr<vireo::host::Timeline> timeline = engine.timeline();
};

// The command byte picks one of four transport operations and the position goes through as
// sent; any other command does nothing.
TEST_F(TimelineTest, CommandsReachTheTimelineAsSent) {
    // Each step holds a request type, its payload, and the state and position expected afterwards.
    // The steps run in order, so each one starts from the state the one before left.
    const struct {
        uint16_t type;
        std::string payload;
        MediaPlayState state;
        int64_t positionMs;
    } steps[] = {
        {390, u32(90000), MediaPlayState::Stopped, 90000},
        {389, bytesOf({0}), MediaPlayState::Playing, 90000},
        {389, bytesOf({1}), MediaPlayState::Paused, 90000},
        {389, bytesOf({3}), MediaPlayState::Paused, 0},
        {390, u32(5000), MediaPlayState::Paused, 5000},
        {389, bytesOf({4}), MediaPlayState::Paused, 5000},
        {389, bytesOf({255}), MediaPlayState::Paused, 5000},
        {389, bytesOf({0}), MediaPlayState::Playing, 5000},
        {389, bytesOf({2}), MediaPlayState::Stopped, 0},
    };
    // Traced through the table: 390 with 90000 leaves Stopped at 90000. Bytes 0 and 1 then play
    // and pause there. 3 stays Paused but returns to 0. 4 and 255 change nothing. 2 stops and
    // returns to 0.
    for (const auto& step : steps) {
        request(step.type, step.payload);
        // The failure message names the type and the first payload byte, so a failing step can be
        // identified.
        EXPECT_EQ(timeline->playState(), static_cast<int32_t>(step.state))
            << step.type << '/' << int(step.payload[0]);
        EXPECT_EQ(timeline->positionMs(), step.positionMs)
            << step.type << '/' << int(step.payload[0]);
    }
    // The ignored command bytes 4 and 255 log no warning either.
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
}

TEST_F(TimelineTest, AMissingTimelineIsNamed) {
    proxy->unsetTimelineDispatch();
    const struct {
        uint16_t type;
        std::string payload;
        const char* location;
    } cases[] = {
        {389, bytesOf({0}), "timelinecontrol.cpp:controlTimeline()#"},
        {390, u32(5), "timelinecontrol.cpp:setTimelinePosition()#"},
    };
    for (const auto& c : cases) {
        // Cleared for each case so that lines() holds only this request's output.
        log.clear();
        request(c.type, c.payload);
        EXPECT_EQ(log.messages(spdlog::level::warn),
                  std::vector<std::string>{"timelineDispatch is null"});
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        // The single line carries the handler's source location, whose names match the catalogue's
        // controlTimeline and setTimelinePosition.
        EXPECT_NE(lines[0].text.find(c.location), std::string::npos) << lines[0].text;
    }
}

}  // namespace
}  // namespace orla::centralcontrol
