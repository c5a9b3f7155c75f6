/*
 * Tests the global control: the output state it starts with, how setGlobalState stores, logs and
 * signals each changed field, the lock guard flag, and the stage-scale commands and announcements.
 * GlobalLog turns each generalCommand, volumeChanged and blockScreenChanged emission into one
 * line. The tests can then compare exact sequences, including the engine's answers, which travel
 * on the same generalCommand signal as the requests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <tkspdlog/testing/logcapture.h>
#include <vireohost/mediaengine.h>

#include "engineshow.h"

namespace {

using orla::mediaoutput::GlobalCommonInfo;
using orla::mediaoutput::GlobalOutputState;
using namespace vireo::host::testing;

// What the global control emits, as text: its commands and answers, volume and block screen.
class GlobalLog {
public:
    // patchId is cast to int64_t so the all-bits "no patch" value prints as -1. The scoped
    // connections end logging when the GlobalLog is destroyed.
    explicit GlobalLog(orla::mediaoutput::IGlobalCtrl& global) {
        _connections.emplace_back(global.generalCommand.connect([this](GlobalCommonInfo info) {
            _events.push_back(
                fmt::format("kind {} value {} amount {} new {} patch {} resource {} "
                            "args {} {} success {}",
                            info.type, info.value, info.amount, info.newLayer,
                            static_cast<int64_t>(info.patchId), info.resourceId, info.argA,
                            info.argB, info.success));
        }));
        _connections.emplace_back(
            global.volumeChanged.connect([this] { _events.push_back("volume changed"); }));
        _connections.emplace_back(global.blockScreenChanged.connect([this](bool on, float fade) {
            _events.push_back(fmt::format("block screen {} in {} s", on, fade));
        }));
    }

    // Returns and clears the events, so each check sees only what happened since the previous
    // take.
    Events take() { return std::exchange(_events, {}); }

private:
    Events _events;
    std::vector<sigslot::scoped_connection> _connections;
};

TEST(GlobalCtrlTest, StartsWithTheOutputOnAndFullVolume) {
    Show show;
    GlobalOutputState state;
    // Seeded with -1 so that reading 100 proves getGlobalState wrote the volume.
    state.volume = -1;
    show.engine.globalCtrl()->getGlobalState(state);
    EXPECT_FALSE(state.ftb);
    EXPECT_EQ(state.brightness, 100);
    EXPECT_EQ(state.volume, 100);
    EXPECT_FALSE(state.mute);
    EXPECT_FALSE(state.exWindowVisible);
    EXPECT_FALSE(state.testScreen);
    EXPECT_EQ(state.frameRate, 60);
    EXPECT_FALSE(show.engine.globalCtrl()->isLockGuarded());
}

TEST(GlobalCtrlTest, EachChangedFieldIsStoredAsWrittenLoggedAndSignalled) {
    struct Case {
        const char* what;
        std::function<void(GlobalOutputState&)> change;
        std::vector<std::string> lines;
        Events events;
    };
    // Volume is stored as written, even above 100. Volume and mute emit volumeChanged, and block
    // screen emits its own signal with a 1 s fade. Brightness, the extension window, the test
    // screen and the frame rate are only logged, and an unchanged state does nothing. When volume
    // and block screen change together, the log lists block screen first but the signals give
    // volume first.
    const Case cases[] = {
        {"volume beyond 100",
         [](auto& s) { s.volume = 250; },
         {"global volume 250"},
         {"volume changed"}},
        {"mute", [](auto& s) { s.mute = true; }, {"global mute on"}, {"volume changed"}},
        {"block screen",
         [](auto& s) { s.ftb = true; },
         {"block screen on"},
         {"block screen true in 1 s"}},
        {"brightness", [](auto& s) { s.brightness = 40; }, {"global brightness 40"}, {}},
        {"extension window",
         [](auto& s) { s.exWindowVisible = true; },
         {"extension window shown"},
         {}},
        {"test screen", [](auto& s) { s.testScreen = true; }, {"test screen on"}, {}},
        {"frame rate", [](auto& s) { s.frameRate = 50; }, {"output frame rate 50"}, {}},
        {"nothing", [](auto&) {}, {}, {}},
        {"volume and block screen",
         [](auto& s) {
             s.volume = 300;
             s.ftb = true;
         },
         {"block screen on", "global volume 300"},
         {"volume changed", "block screen true in 1 s"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show show;
        const auto global = show.engine.globalCtrl();
        GlobalLog signals(*global);
        GlobalOutputState state;
        global->getGlobalState(state);
        c.change(state);
        TK::testing::LogCapture log;
        global->setGlobalState(state);
        EXPECT_EQ(log.messages(spdlog::level::info), c.lines);
        EXPECT_EQ(signals.take(), c.events);
        GlobalOutputState read;
        global->getGlobalState(read);
        // All seven fields are formatted into one string, so a mismatch shows every field at once.
        EXPECT_EQ(
            fmt::format("{} {} {} {} {} {} {}", read.ftb, read.brightness, read.volume, read.mute,
                        read.exWindowVisible, read.testScreen, read.frameRate),
            fmt::format("{} {} {} {} {} {} {}", state.ftb, state.brightness, state.volume,
                        state.mute, state.exWindowVisible, state.testScreen, state.frameRate));
    }
}

TEST(GlobalCtrlTest, LockGuardIsSettableAndLoggedOnChange) {
    Show show;
    const auto global = show.engine.globalCtrl();
    TK::testing::LogCapture log;
    // Setting the same value twice logs only once, because only changes are logged.
    global->setLockGuarded(true);
    global->setLockGuarded(true);
    EXPECT_TRUE(global->isLockGuarded());
    global->setLockGuarded(false);
    EXPECT_FALSE(global->isLockGuarded());
    EXPECT_EQ(log.messages(spdlog::level::info),
              (std::vector<std::string>{"lock guard on", "lock guard off"}));
}

GlobalCommonInfo command(int32_t kind) {
    GlobalCommonInfo info;
    info.type = kind;
    return info;
}

GlobalCommonInfo scaleStep(int32_t kind, int32_t amount) {
    GlobalCommonInfo info = command(kind);
    info.amount = amount;
    return info;
}

// The text GlobalLog produces for a scale answer. Only the kind and the value differ between these
// answers; the remaining fields are fixed as these tests expect.
std::string scaleAnswer(int32_t kind, float value) {
    return fmt::format(
        "kind {} value {} amount 0 new false patch -1 resource 0 args 0 0 success "
        "false",
        kind, value);
}

TEST(GlobalCtrlTest, StageScaleStepsAreAnsweredWithTheNewScale) {
    struct Case {
        int32_t kind;
        int32_t amount;
        float scale;
    };
    // From the base scale 1, in percent steps of it, within 10% and 400%.
    const Case steps[] = {
        {GlobalCommonInfo::StageScaleUp, 10, 1.1f},
        {GlobalCommonInfo::StageScaleUp, 0, 1.1f},
        {GlobalCommonInfo::StageScaleDown, 40, 0.7f},
        {GlobalCommonInfo::StageScaleDown, 65535, 0.1f},
        {GlobalCommonInfo::StageScaleUp, 65535, 4.0f},
    };
    Show show;
    const auto global = show.engine.globalCtrl();
    GlobalLog signals(*global);
    for (const auto& step : steps) {
        SCOPED_TRACE(fmt::format("kind {} by {}", step.kind, step.amount));
        global->generalCommand(scaleStep(step.kind, step.amount));
        // The engine answers from its own slot, so the answer reaches later slots first.
        const auto events = signals.take();
        // Each command produces two events: the request and the StageScaleSet answer. The answer
        // comes first because it is emitted from inside the engine's slot, before the request
        // reaches GlobalLog's slot.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events.front(), scaleAnswer(GlobalCommonInfo::StageScaleSet, step.scale));
        EXPECT_FLOAT_EQ(global->stageScale(), step.scale);
    }
}

TEST(GlobalCtrlTest, AnnouncingTheStageScaleGivesTheBaseThenTheScaleWhenItDiffers) {
    Show show;
    const auto global = show.engine.globalCtrl();
    GlobalLog signals(*global);
    // At the base scale only the StageScaleValue of 1 is announced. After stepping down 25% to
    // 0.75, the base is announced and then the current scale.
    global->announceStageScale();
    EXPECT_EQ(signals.take(), Events{scaleAnswer(GlobalCommonInfo::StageScaleValue, 1.0f)});
    global->generalCommand(scaleStep(GlobalCommonInfo::StageScaleDown, 25));
    // Discards the step's request and answer so the next take holds only the announcement.
    signals.take();
    global->announceStageScale();
    EXPECT_EQ(signals.take(), (Events{scaleAnswer(GlobalCommonInfo::StageScaleValue, 1.0f),
                                      scaleAnswer(GlobalCommonInfo::StageScaleSet, 0.75f)}));
}

TEST(GlobalCtrlTest, KindsThatAreNotCommandsToTheEngineChangeNothing) {
    // For each of these kinds the only event is the request itself. There is no answer, no engine
    // signal, no info log and no change of scale.
    for (const int32_t kind : {0, 1, 2, 7, 8, 99}) {
        SCOPED_TRACE(kind);
        Show show;
        const auto global = show.engine.globalCtrl();
        GlobalLog signals(*global);
        vireo::host::testing::SignalLog engineSignals(show.engine);
        TK::testing::LogCapture log;
        GlobalCommonInfo info = command(kind);
        info.value = 3.0f;
        // value and patchId are set so that a kind acting on them would show up as a changed scale
        // or a signal for patch 1008.
        info.patchId = 1008;
        global->generalCommand(info);
        EXPECT_EQ(signals.take().size(), 1u);  // its own emission only
        EXPECT_EQ(engineSignals.take(), Events{});
        EXPECT_TRUE(log.messages(spdlog::level::info).empty());
        EXPECT_FLOAT_EQ(global->stageScale(), 1.0f);
    }
}

}  // namespace
