#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "doubles/listedlayouts.h"
#include "doubles/stagefixture.h"

namespace orla::centralcontrol {
namespace {

using orla::mediaoutput::GlobalCommonInfo;
using orla::mediaoutput::OutputInfo;
using orla::mediaoutput::PatchGeometry;
using namespace testing;

// The 174-byte lock requests (324, 331).
std::string lockRequest(int32_t layer, int32_t program, uint8_t action, bool locked) {
    return zeros(36) + i32(layer) + i32(program) + bytesOf({action, locked ? 1 : 0}) + zeros(128);
}
// The geometry notification of p1's bottom layer as it starts out, at a controller level.
std::string bottomGeometry(uint16_t level) {
    return hex("0D 00 3B 00") + field("Vireo DU4 Max", 36) +
           hex("00 00  00 00 00 00  00 00 00 00  80 07 00 00  38 04 00 00  00 00") + u16(level) +
           hex("00");
}

class PatchCommandsTest : public StageFixture {};

// Each of the four codes passes its own level operation to the host; the answer comes first,
// then the layer's geometry with its new level, counted from the top.
TEST_F(PatchCommandsTest, LevelCommandsRestackTheLayer) {
    const struct {
        uint16_t type;
        int32_t hostLevel;
        uint16_t controllerLevel;
    } steps[] = {{311, 2, 0}, {312, 1, 1}, {313, 2, 0}, {314, 1, 1}, {314, 1, 1}};
    for (const auto& step : steps) {
        clearChannelLogs();
        request(step.type, namedLayer(0));
        EXPECT_EQ(patchOf(show.p1, 0)->level(), step.hostLevel) << step.type;
        EXPECT_EQ(answers(), std::vector<std::string>{u16(step.type) + hex("01 00 01")});
        EXPECT_EQ(broadcasts(), std::vector<std::string>{bottomGeometry(step.controllerLevel)});
    }
    clearChannelLogs();
    request(311, namedLayer(2));
    EXPECT_TRUE(tcp->log.calls().empty());
    EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{"outPatch is null"});
}

// With three layers each level operation takes the bottom layer somewhere else, so every code
// is seen to pass its own operation: 313 up one, 311 to the top, 314 down one, 312 to the bottom.
TEST_F(PatchCommandsTest, EachLevelCodePassesItsOwnOperation) {
    show.engine.addLayer(show.p1, SmallShow::layer("p1 third", 1));
    const struct {
        uint16_t type;
        int32_t hostLevel;
        uint16_t controllerLevel;
    } steps[] = {{313, 2, 1}, {311, 3, 0}, {314, 2, 1}, {312, 1, 2}};
    for (const auto& step : steps) {
        clearChannelLogs();
        request(step.type, namedLayer(0));
        EXPECT_EQ(patchOf(show.p1, 0)->level(), step.hostLevel) << step.type;
        EXPECT_EQ(answers(), std::vector<std::string>{u16(step.type) + hex("01 00 01")});
        EXPECT_EQ(broadcasts(), std::vector<std::string>{bottomGeometry(step.controllerLevel)});
    }
}

TEST_F(PatchCommandsTest, AspectRatioLockFollowsTheRequest) {
    numberPrograms();
    const std::string ratioNotice =
        hex("88 01 0E 00 01 00 00 00 00 00 00 00 00 01") + f32(1920.0f / 1080.0f);
    const struct {
        std::string payload;
        bool ratioLocked;
        std::string answer;
        std::vector<std::string> notices;
    } steps[] = {
        {lockRequest(0, 0, 1, true), true, hex("44 01 05 00 01 00 00 00 00"), {ratioNotice}},
        // Only action 1 changes anything; the state is told all the same.
        {lockRequest(0, 0, 0, false), true, hex("44 01 05 00 01 00 00 00 00"), {ratioNotice}},
        // The program on stage by -1 is not a number controllers know: no notification.
        {lockRequest(0, -1, 1, false), false, hex("44 01 05 00 01 00 00 00 00"), {}},
        {lockRequest(5, 0, 1, true), false, "", {}},
    };
    for (const auto& step : steps) {
        clearChannelLogs();
        request(324, step.payload);
        EXPECT_EQ(patchOf(show.p1, 0)->geometry().ratioLocked, step.ratioLocked);
        EXPECT_EQ(answers(), step.answer.empty() ? std::vector<std::string>{}
                                                 : std::vector<std::string>{step.answer});
        EXPECT_EQ(broadcasts(), step.notices);
    }
}

TEST_F(PatchCommandsTest, ALockedLayerKeepsItsAspectRatio) {
    numberPrograms();
    show.engine.outputLayoutMgr()->setPatchesLocked({patchOf(show.p1, 1)->id()}, true);
    request(324, lockRequest(1, 0, 1, true));
    EXPECT_FALSE(patchOf(show.p1, 1)->geometry().ratioLocked);
    EXPECT_EQ(answers(), std::vector<std::string>{hex("44 01 05 00 01 01 00 00 00")});
    EXPECT_TRUE(broadcasts().empty());
}

// The record the aspect-ratio lock writes, read back from a host that keeps it as written: the
// flag, the lock mode (0 locked, -1 free), width / height and the change mark; then every
// controller hears the flag and ratio. A patch without height has no ratio: 0 is written,
// not an infinite one.
TEST_F(PatchCommandsTest, AspectRatioLockWritesTheRatioRecord) {
    numberPrograms();
    const PatchGeometry free{0, 0, 1920, 1080, 0, false, -1, 0.0f, false};
    const PatchGeometry kept{0, 0, 1920, 1080, 0, true, 0, 1920.0f / 1080.0f, false};
    const PatchGeometry flat{0, 0, 1920, 0, 0, false, -1, 0.0f, false};
    const struct {
        PatchGeometry before;
        std::string payload;
        PatchGeometry after;
        std::string notice;
    } cases[] = {
        {free, lockRequest(0, 0, 1, true),
         PatchGeometry{0, 0, 1920, 1080, 0, true, 0, 1920.0f / 1080.0f, true},
         hex("88 01 0E 00 01 00 00 00 00 00 00 00 00 01") + f32(1920.0f / 1080.0f)},
        {kept, lockRequest(0, 0, 1, false),
         PatchGeometry{0, 0, 1920, 1080, 0, false, -1, 1920.0f / 1080.0f, true},
         hex("88 01 0E 00 01 00 00 00 00 00 00 00 00 00") + f32(1920.0f / 1080.0f)},
        {flat, lockRequest(0, 0, 1, true), PatchGeometry{0, 0, 1920, 0, 0, true, 0, 0.0f, true},
         hex("88 01 0E 00 01 00 00 00 00 00 00 00 00 01") + f32(0.0f)},
        {free, lockRequest(0, 0, 2, true), free,
         hex("88 01 0E 00 01 00 00 00 00 00 00 00 00 00") + f32(0.0f)},
    };
    for (const auto& c : cases) {
        const auto layouts = std::make_shared<ListedLayouts>(
            show.p1, std::vector<uint64_t>{show.p1Bottom}, c.before);
        proxy->setMediaOutputLayoutMgr(layouts);
        clearChannelLogs();
        request(324, c.payload);
        const PatchGeometry written = layouts->patch(0)->geometry();
        EXPECT_EQ(std::make_tuple(written.ratioLocked, written.lockMode, written.ratio,
                                  written.changed, written.width, written.height),
                  std::make_tuple(c.after.ratioLocked, c.after.lockMode, c.after.ratio,
                                  c.after.changed, c.after.width, c.after.height))
            << c.payload[44] + 0 << '/' << c.payload[45] + 0;
        EXPECT_EQ(answers(), std::vector<std::string>{hex("44 01 05 00 01 00 00 00 00")});
        EXPECT_EQ(broadcasts(), std::vector<std::string>{c.notice});
    }
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
}

// A lock request that names no layer of a program the controllers know, or asks for no change,
// is not answered and changes nothing.
TEST_F(PatchCommandsTest, LayerLockRequestsThatChangeNothing) {
    numberPrograms();
    const std::string cases[] = {
        lockRequest(5, 0, 1, true),  // no layer 5
        lockRequest(1, 7, 1, true),  // no program numbered 7
        lockRequest(1, 0, 2, true),  // not an action
        lockRequest(1, 0, 0, true),
    };
    for (const auto& payload : cases) {
        request(331, payload);
        EXPECT_FALSE(patchOf(show.p1, 1)->isLocked());
        EXPECT_TRUE(tcp->log.calls().empty());
    }
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
}

// While the operator guards the locks, the request is refused and every controller hears the
// layer's real lock state.
TEST_F(PatchCommandsTest, LayerLockUnlessGuarded) {
    numberPrograms();
    request(331, lockRequest(1, 0, 1, true));
    EXPECT_TRUE(patchOf(show.p1, 1)->isLocked());
    EXPECT_EQ(answers(), std::vector<std::string>{hex("4B 01 05 00 01 01 00 00 00")});
    EXPECT_TRUE(broadcasts().empty());

    show.engine.globalCtrl()->setLockGuarded(true);
    clearChannelLogs();
    request(331, lockRequest(1, 0, 1, false));
    EXPECT_TRUE(patchOf(show.p1, 1)->isLocked());
    EXPECT_EQ(answers(), std::vector<std::string>{hex("4B 01 05 00 00 01 00 00 00")});
    EXPECT_EQ(broadcasts(), std::vector<std::string>{hex("4E 00 AE 00") + zeros(36) + i32(1) +
                                                     i32(0) + hex("01 01") + zeros(128)});

    clearChannelLogs();
    request(331, lockRequest(1, 0, 0, false));  // not an action: ignored
    proxy->unsetGlobalCtrl();
    request(331, lockRequest(1, 0, 1, false));
    EXPECT_TRUE(tcp->log.calls().empty());
    EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{"globalCtrl is null"});
}

class StageScaleTest : public StageFixture {
protected:
    void hostReports(int32_t kind, float value) {
        GlobalCommonInfo report;
        report.type = kind;
        report.value = value;
        show.engine.globalCtrl()->generalCommand(report);
    }
    std::string scaleQueryAnswer() {
        clearChannelLogs();
        request(319, zeros(36));
        return answers().at(0).substr(40);
    }
    static std::string resolutionNotice(int32_t width, int32_t height) {
        return hex("38 00 2C 00") + field("DIRuzidi", 36) + i32(width) + i32(height);
    }
    static std::string percentNotice(uint16_t percent) {
        return hex("3F 00 26 00") + field("DIRuzidi", 36) + u16(percent);
    }
};

// The host answers a step with the new scale; every controller hears it as a resolution, then
// as a percentage of the base scale, which the stage scale query reports from then on.
TEST_F(StageScaleTest, StepsReachTheHostAndItsScaleReachesEveryController) {
    request(308, "");
    EXPECT_EQ(answers(), std::vector<std::string>{hex("34 01 09 00 01 00 00 00 00 00 00 00 00")});
    show.engine.globalCtrl()->announceStageScale();  // base 1.0, quietly
    EXPECT_TRUE(broadcasts().empty());

    const struct {
        uint16_t type;
        uint16_t step;
        int32_t width, height;
        uint16_t percent;
    } steps[] = {{317, 10, 727, 363, 110}, {317, 40, 533, 266, 150}, {318, 100, 1600, 800, 50}};
    for (const auto& step : steps) {
        clearChannelLogs();
        request(step.type, namedLayer(step.step));
        EXPECT_EQ(broadcasts(), (std::vector<std::string>{resolutionNotice(step.width, step.height),
                                                          percentNotice(step.percent)}));
        EXPECT_EQ(scaleQueryAnswer(), u16(step.percent));
        clearChannelLogs();
        request(308, "");
        EXPECT_EQ(answers(), std::vector<std::string>{hex("34 01 09 00 01") + i32(step.width) +
                                                      i32(step.height)});
    }
}

// What a step asks of the host: kind 3 up or 4 down, the step as the amount, and every patch
// (all ones). The 36 leading bytes carry nothing.
TEST_F(StageScaleTest, StepsAskTheHostWithTheStepAsSent) {
    std::vector<GlobalCommonInfo> asked;
    sigslot::scoped_connection watching =
        show.engine.globalCtrl()->generalCommand.connect([&asked](const GlobalCommonInfo& command) {
            if (command.type == GlobalCommonInfo::StageScaleUp ||
                command.type == GlobalCommonInfo::StageScaleDown) {
                asked.push_back(command);
            }
        });
    const struct {
        uint16_t type;
        std::string payload;
        int32_t kind;
        int32_t amount;
    } cases[] = {
        {317, namedLayer(10), GlobalCommonInfo::StageScaleUp, 10},
        {318, namedLayer(65535), GlobalCommonInfo::StageScaleDown, 65535},
        {317, field("cam", 32) + i32(-1) + u16(7), GlobalCommonInfo::StageScaleUp, 7},
    };
    for (const auto& c : cases) {
        asked.clear();
        request(c.type, c.payload);
        ASSERT_EQ(asked.size(), 1u) << c.type;
        EXPECT_EQ(std::make_tuple(asked[0].type, asked[0].amount, asked[0].patchId, asked[0].value,
                                  asked[0].resourceId),
                  std::make_tuple(c.kind, c.amount, std::numeric_limits<uint64_t>::max(), 0.0f,
                                  uint64_t{0}))
            << c.type;
    }
}

// A report of the scale the service has already is not passed on; NaN always is, and tells
// zeros rather than what converting it would give.
TEST_F(StageScaleTest, OnlyChangedScalesAreTold) {
    hostReports(GlobalCommonInfo::StageScaleValue, 2.0f);
    hostReports(GlobalCommonInfo::StageScaleSet, 2.0f);
    EXPECT_TRUE(broadcasts().empty());
    hostReports(GlobalCommonInfo::StageScaleSet, 4.0f);
    EXPECT_EQ(broadcasts(),
              (std::vector<std::string>{resolutionNotice(200, 100), percentNotice(200)}));

    for (int i = 0; i < 2; ++i) {
        clearChannelLogs();
        hostReports(GlobalCommonInfo::StageScaleSet, std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ(broadcasts(),
                  (std::vector<std::string>{resolutionNotice(0, 0), percentNotice(0)}));
    }
    // A base scale of 0 gives no percentage.
    hostReports(GlobalCommonInfo::StageScaleValue, 0.0f);
    hostReports(GlobalCommonInfo::StageScaleSet, 1.0f);
    EXPECT_EQ(scaleQueryAnswer(), u16(0));
}

TEST_F(StageScaleTest, TheScaleIsFollowedOnlyWhileTheGlobalControlIsSet) {
    proxy->unsetGlobalCtrl();
    hostReports(GlobalCommonInfo::StageScaleSet, 2.0f);
    request(317, namedLayer(10));
    EXPECT_TRUE(tcp->log.calls().empty());
    EXPECT_EQ(log.messages(spdlog::level::err), std::vector<std::string>{"globalCtrlS is null"});
    EXPECT_EQ(scaleQueryAnswer(), u16(100));

    proxy->setGlobalCtrl(show.engine.globalCtrl());
    hostReports(GlobalCommonInfo::StageScaleValue, 1.0f);
    hostReports(GlobalCommonInfo::StageScaleSet, 2.0f);
    EXPECT_EQ(scaleQueryAnswer(), u16(200));
}

class OutputAngleTest : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        const auto outputs = show.engine.outputMgr();
        ASSERT_TRUE(outputs->addOutput(1, 0.0f));
        ASSERT_TRUE(outputs->addOutput(2, 90.0f));
        proxy->setOutputMgr(outputs);
    }
    float angleOf(uint64_t output) const {
        OutputInfo info;
        EXPECT_TRUE(show.engine.outputMgr()->subOutputMgr()->outputInfo(output, info));
        return info.angle;
    }
};

// Angles from 0 to 360 degrees, both included, turn every output; anything else, NaN and the
// infinities included, is dropped.
TEST_F(OutputAngleTest, EveryOutputTurnsToAnAngleWithinAFullTurn) {
    const struct {
        float degrees;
        float expected;
    } steps[] = {
        {360.0f, 360.0f},
        {360.5f, 360.0f},
        {-0.5f, 360.0f},
        {std::numeric_limits<float>::quiet_NaN(), 360.0f},
        {std::numeric_limits<float>::infinity(), 360.0f},
        {-std::numeric_limits<float>::infinity(), 360.0f},
        {0.0f, 0.0f},
        {45.25f, 45.25f},
    };
    for (const auto& step : steps) {
        request(10000, f32(step.degrees));
        EXPECT_EQ(angleOf(1), step.expected) << step.degrees;
        EXPECT_EQ(angleOf(2), step.expected) << step.degrees;
    }
    EXPECT_TRUE(tcp->log.calls().empty());
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
}

TEST_F(OutputAngleTest, WithoutOutputsNothingTurns) {
    vireo::host::MediaEngine bare;
    proxy->setOutputMgr(bare.outputMgr());
    request(10000, f32(10.0f));
    proxy->unsetOutputMgr();
    request(10000, f32(10.0f));
    EXPECT_EQ(log.messages(spdlog::level::warn),
              (std::vector<std::string>{"subOutputMgr is null", "_outputMgr is null"}));
    EXPECT_EQ(angleOf(1), 0.0f);
}

}  // namespace
}  // namespace orla::centralcontrol
