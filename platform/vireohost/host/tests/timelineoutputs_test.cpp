/*
 * Checks the engine's timeline transport, its physical-output angles and the show-controller link
 * through the Show fixture. After each call it compares the resulting state and the info and warn
 * log lines captured for that call. The timeline tests set show.nowMs before each step, so
 * positions follow that value rather than real time.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <tkspdlog/testing/logcapture.h>
#include <vireohost/mediaengine.h>

#include "engineshow.h"

namespace {

using orla::mediaoutput::OutputInfo;
using vireo::host::Timeline;
using vireo::host::testing::Show;

using vireo::host::testing::kMediaPaused;
using vireo::host::testing::kMediaPlaying;
using vireo::host::testing::kMediaStopped;

// Each row sets the clock, applies one step, then checks play state, position and exactly the info
// lines that step logged. Playing from 0 at 1000 ms gives 2000 ms at 3000. Playing from 7000 at
// 6000 would reach 21000 by 20000, but stops at the 10000 ms duration. Repeating Play, Pause or
// Stop logs nothing.
TEST(TimelineTest, PositionFollowsTheClockWhilePlaying) {
    enum class Step { Play, Pause, Stop, Rewind, Seek, Wait };
    struct Case {
        Step step;
        int64_t nowMs;
        int32_t state;
        int64_t positionMs;
        std::vector<std::string> lines;
        // Read only by Seek rows; a seek to 60000 lands at the 10000 ms end.
        uint32_t seekMs = 0;
    };
    // A 10 s timeline.
    const Case steps[] = {
        {Step::Wait, 500, kMediaStopped, 0, {}},
        {Step::Play, 1000, kMediaPlaying, 0, {"timeline playing at 0 ms"}},
        {Step::Play, 1500, kMediaPlaying, 500, {}},
        {Step::Wait, 3000, kMediaPlaying, 2000, {}},
        {Step::Pause, 3000, kMediaPaused, 2000, {"timeline paused at 2000 ms"}},
        {Step::Pause, 4000, kMediaPaused, 2000, {}},
        {Step::Seek, 5000, kMediaPaused, 7000, {"timeline at 7000 ms"}, 7000},
        {Step::Play, 6000, kMediaPlaying, 7000, {"timeline playing at 7000 ms"}},
        {Step::Wait, 20000, kMediaPlaying, 10000, {}},
        {Step::Rewind, 21000, kMediaPlaying, 0, {"timeline rewound to 0 ms"}},
        {Step::Wait, 21250, kMediaPlaying, 250, {}},
        {Step::Seek, 22000, kMediaPlaying, 10000, {"timeline at 10000 ms"}, 60000},
        {Step::Stop, 23000, kMediaStopped, 0, {"timeline stopped at 0 ms"}},
        {Step::Stop, 24000, kMediaStopped, 0, {}},
    };
    Show show;
    const auto timeline = show.engine.timeline();
    // The duration is the default until setDurationMs changes it.
    EXPECT_EQ(timeline->durationMs(), Timeline::kDefaultDurationMs);
    timeline->setDurationMs(10000);
    for (const auto& s : steps) {
        SCOPED_TRACE(fmt::format("at {} ms", s.nowMs));
        show.nowMs = s.nowMs;
        // A fresh capture per step, so a row's lines hold only what that step logged.
        TK::testing::LogCapture log;
        switch (s.step) {
            case Step::Play:
                timeline->play();
                break;
            case Step::Pause:
                timeline->pause();
                break;
            case Step::Stop:
                timeline->stop();
                break;
            case Step::Rewind:
                timeline->rewind();
                break;
            case Step::Seek:
                timeline->setPosition(s.seekMs);
                break;
            case Step::Wait:
                break;
        }
        EXPECT_EQ(timeline->playState(), s.state);
        EXPECT_EQ(timeline->positionMs(), s.positionMs);
        EXPECT_EQ(log.messages(spdlog::level::info), s.lines);
    }
}

// A position of 5000 is pulled back to a new 3000 ms duration. A negative duration is stored as 0,
// and the position follows it to 0.
TEST(TimelineTest, AShorterDurationKeepsThePositionWithinIt) {
    Show show;
    const auto timeline = show.engine.timeline();
    timeline->setPosition(5000);
    timeline->setDurationMs(3000);
    EXPECT_EQ(timeline->positionMs(), 3000);
    timeline->setDurationMs(-5);
    EXPECT_EQ(timeline->durationMs(), 0);
    EXPECT_EQ(timeline->positionMs(), 0);
}

// No sub-output manager exists until an output is added, and outputs() keeps the order of adding
// ({2, 1}), not id order.
TEST(OutputMgrTest, OutputsKeepTheAngleTheyAreGiven) {
    Show show;
    const auto outputs = show.engine.outputMgr();
    EXPECT_EQ(outputs->subOutputMgr(), nullptr);
    EXPECT_TRUE(outputs->addOutput(2, 90.0f));
    EXPECT_TRUE(outputs->addOutput(1, 0.0f));
    const auto sub = outputs->subOutputMgr();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->outputs(), (std::vector<uint64_t>{2, 1}));

    TK::testing::LogCapture log;
    // Angles from 0 to 360 inclusive are accepted and logged at info. 360.5, -0.5 and NaN are
    // refused with a warning and leave the angle as it was, so output 1 ends at 0.
    for (const float angle :
         {360.0f, 0.0f, 360.5f, -0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        sub->setOutputInfo({1, angle, true});
    }
    // An unknown id is refused with a warning, and outputInfo then reports false for it.
    sub->setOutputInfo({7, 10.0f, true});
    OutputInfo info;
    ASSERT_TRUE(sub->outputInfo(1, info));
    EXPECT_FLOAT_EQ(info.angle, 0.0f);
    ASSERT_TRUE(sub->outputInfo(2, info));
    EXPECT_FLOAT_EQ(info.angle, 90.0f);
    EXPECT_FALSE(sub->outputInfo(7, info));
    EXPECT_EQ(log.messages(spdlog::level::info),
              (std::vector<std::string>{"output 1 angle 360", "output 1 angle 0"}));
    EXPECT_EQ(log.messages(spdlog::level::warn),
              (std::vector<std::string>{"setOutputInfo: output 1 refused angle 360.5",
                                        "setOutputInfo: output 1 refused angle -0.5",
                                        "setOutputInfo: output 1 refused angle nan",
                                        "setOutputInfo: output 7 refused angle 10"}));
}

// An id of 0, an id already taken, or an angle above 360 makes addOutput fail; 360 itself is
// allowed.
TEST(OutputMgrTest, OutputsNeedAnIdOfTheirOwnAndAnAngleOfATurn) {
    Show show;
    const auto outputs = show.engine.outputMgr();
    EXPECT_TRUE(outputs->addOutput(1, 360.0f));
    EXPECT_FALSE(outputs->addOutput(1, 0.0f));
    EXPECT_FALSE(outputs->addOutput(0, 0.0f));
    EXPECT_FALSE(outputs->addOutput(2, 361.0f));
    EXPECT_EQ(outputs->subOutputMgr()->outputs(), std::vector<uint64_t>{1});
}

// Only real changes of the link are logged, so the second setLinked(true) adds no line.
TEST(LinkMgrTest, UnlinkedUntilLinked) {
    Show show;
    const auto link = show.engine.linkMgr();
    EXPECT_FALSE(link->isLinked());
    TK::testing::LogCapture log;
    link->setLinked(true);
    link->setLinked(true);
    EXPECT_TRUE(link->isLinked());
    link->setLinked(false);
    EXPECT_EQ(log.messages(spdlog::level::info),
              (std::vector<std::string>{"show controller linked", "show controller unlinked"}));
}

}  // namespace
