// Malformed layer and patch requests, and requests that need a host service the host has not
// set: what is logged, and that nothing else happens.

#include <string>
#include <vector>

#include "doubles/stagefixture.h"

namespace orla::centralcontrol {
namespace {

using namespace testing;

class LayerPatchFaultsTest : public StageFixture {};

// Codes with an exact length (or at most 97 bytes for 284) drop any other length, most with
// their handler's warning, some without a word; the warning names the received length. (One case
// per warning: a repeated one within the limiter's interval is only counted.)
TEST_F(LayerPatchFaultsTest, WrongLengthsAreDropped) {
    const struct {
        uint16_t type;
        std::size_t length;
        const char* warning;  // nullptr: dropped silently
    } cases[] = {
        {273, 3, "programAloneMediaControl len error, msgS.len 3"},
        {282, 55, "changerLayerCommand len error, msgS.len 55"},
        {283, 47, "layerProgressControl len error, msgS.len 47"},
        {284, 98, "layerMediaReplace len error, msgS.len 98"},
        {291, 37, "delSpecifyLayer len error, msgS.len 37"},
        {293, 3, "queryLayerProgressControl len error, msgS.len 3"},
        {295, 5, "queryProgDetails len error, msgS.len 5"},
        {301, 1, "layerStateControl len error, msgS.len 1"},
        {316, 38, "layerVolumeChanged len error, msgS.len 38"},
        {322, 4, "responseLayerVolumeAndMute_ len error, msgS.len 4"},
        {324, 173, "responseAspectRatio len error, msgS.len 173"},
        {325, 8, "queryAspectRatioResPonse len error, msgS.len 8"},
        {331, 175, "responseLockLayer len error, msgS.len 175"},
        {332, 3, "queryLockedLayerResPonse len error, msgS.len 3"},
        {392, 4, "outputPatchLockedRatio_ len error, msgS.len 4"},
        {310, 37, nullptr},
        {311, 39, nullptr},
        {314, 36, nullptr},
        {315, 38, nullptr},
        {317, 2, nullptr},
        {318, 40, nullptr},
        {10000, 8, nullptr},
    };
    for (const auto& c : cases) {
        log.clear();
        clearChannelLogs();
        request(c.type, zeros(c.length));
        EXPECT_TRUE(tcp->log.calls().empty()) << c.type;
        EXPECT_EQ(log.messages(spdlog::level::warn),
                  c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{})
            << c.type;
    }
    EXPECT_EQ(show.engine.program(show.p1)->medias().size(), 2u);
}

class LayerPatchWithoutServicesTest : public ServiceFixture {
protected:
    void SetUp() override { start(); }
};

// Without the services they need, requests log what is missing, in the order they miss it, and
// answer only where the answer does not depend on the host.
TEST_F(LayerPatchWithoutServicesTest, MissingServicesAreNamed) {
    struct Case {
        uint16_t type;
        std::string payload;
        std::vector<std::string> warnings;
        std::vector<std::string> errors;
        std::size_t answers;
    };
    const std::vector<std::string> noStage{"programDispatch is null", "outputLayoutMgr is null"};
    const std::string layer0 = namedLayer(0);
    const std::string lock = zeros(36) + i32(0) + i32(-1) + bytesOf({1, 1}) + zeros(128);
    const Case cases[] = {
        {265, u32(0), {"programDispatch is null"}, {}, 0},
        {273, i32(0), {"programDispatch is null"}, {}, 0},
        {282, field("", 36) + u16(0) + i32(0) + i32(0) + i32(8) + i32(8) + u16(0), noStage, {}, 0},
        {283, zeros(44) + u16(0), {"programDispatch is null"}, {}, 0},
        {284,
         u16(0) + zeros(57) + field("5", 38),
         {"programDispatch is null", "outputLayoutMgr is null", "outputPatch is null"},
         {},
         0},
        {291, layer0, {"programDispatch is null"}, {}, 0},
        {292, "", {"programDispatch is null"}, {}, 0},
        {293, u16(0), noStage, {}, 1},  // a layer not found is answered with zeros
        {301, u16(0), noStage, {}, 1},
        {310, layer0, {}, {"globalCtrlS is null"}, 0},
        {311, layer0, noStage, {}, 0},
        {315, zeros(36) + u16(0) + u16(9), noStage, {}, 0},
        {316, layer0 + bytesOf({5}), noStage, {}, 1},  // acknowledged before the host is asked
        {317, layer0, {}, {"globalCtrlS is null"}, 0},
        {322, u16(0), noStage, {}, 0},
        {324, lock, noStage, {}, 0},
        {331, lock, noStage, {}, 0},
        {372, "", {"programDispatch is null"}, {}, 0},
        {392, i32(-1) + i32(0), noStage, {}, 0},
        {10000, f32(90.0f), {"_outputMgr is null"}, {}, 0},
    };
    for (const auto& c : cases) {
        log.clear();
        clearChannelLogs();
        request(c.type, c.payload);
        EXPECT_EQ(log.messages(spdlog::level::warn), c.warnings) << c.type;
        EXPECT_EQ(log.messages(spdlog::level::err), c.errors) << c.type;
        EXPECT_EQ(tcp->log.calls("send").size(), c.answers) << c.type;
    }
}

}  // namespace
}  // namespace orla::centralcontrol
