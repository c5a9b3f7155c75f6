#include <string>
#include <vector>

#include "doubles/stagefixture.h"

namespace orla::centralcontrol {
namespace {

using orla::mediaoutput::GlobalCommonInfo;
using namespace testing;

constexpr uint64_t kLogo = 5001;

std::string replaceRequest(uint16_t layer, bool newLayer, const std::string& resource) {
    return u16(layer) + i32(7) + i32(-8) + zeros(48) + bytesOf({newLayer ? 1 : 0}) +
           field(resource, 38);
}

class MediaReplaceTest : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        vireo::host::ResourceSpec logo;
        logo.id = kLogo;
        logo.name = "logo";
        logo.kind = mediadispatch::kProgramMediaImage;
        ASSERT_TRUE(show.engine.addResource(logo));
        show.engine.globalCtrl()->generalCommand.connect(
            [this](const GlobalCommonInfo& command) { commands.push_back(command); });
    }

    // The commands of a kind that went over the general-command signal.
    std::vector<GlobalCommonInfo> commandsOf(int32_t kind) const {
        std::vector<GlobalCommonInfo> found;
        for (const auto& command : commands) {
            if (command.type == kind) {
                found.push_back(command);
            }
        }
        return found;
    }

    std::vector<GlobalCommonInfo> commands;
};

TEST_F(MediaReplaceTest, TheHostsResultGoesToTheRequesterAndTheLayerIsReportedLater) {
    request(284, replaceRequest(1, false, std::to_string(kLogo)));

    const auto asked = commandsOf(GlobalCommonInfo::ReplaceMedia);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].patchId, patchOf(show.p1, 1)->id());
    EXPECT_EQ(asked[0].resourceId, kLogo);
    EXPECT_EQ(asked[0].argA, 7);
    EXPECT_EQ(asked[0].argB, -8);
    EXPECT_FALSE(asked[0].newLayer);
    EXPECT_EQ(commandsOf(GlobalCommonInfo::ReplaceMediaResult).size(), 1u);
    EXPECT_EQ(layerOf(show.p1, 1)->resourceId(), kLogo);
    EXPECT_EQ(answers(), std::vector<std::string>{hex("2E 00 04 00 01 00 01 00")});

    runtime.advance(149);
    EXPECT_TRUE(broadcasts().empty());
    runtime.advance(1);
    ASSERT_EQ(broadcasts().size(), 1u);
    EXPECT_EQ(broadcasts().front().substr(0, 42),
              hex("0D 00 3B 00") + field("Vireo DU4 Max", 36) + u16(1));
}

// The answer's layer index: 999 for a new layer, 0xFFFF when the host failed; a failure also
// pushes the whole program again.
TEST_F(MediaReplaceTest, NewLayersAndFailuresAreAnsweredByTheirOwnIndex) {
    const struct {
        bool newLayer;
        const char* resource;
        std::string answer;
        std::size_t layers;
        std::size_t broadcasts;
    } cases[] = {
        {true, "5001", hex("2E 00 04 00 01 01 E7 03"), 3, 0},
        {false, "9999", hex("2E 00 04 00 00 00 FF FF"), 3, 3},
    };
    for (const auto& c : cases) {
        clearChannelLogs();
        log.clear();
        request(284, replaceRequest(0, c.newLayer, c.resource));
        EXPECT_EQ(answers(), std::vector<std::string>{c.answer}) << c.resource;
        EXPECT_EQ(show.engine.program(show.p1)->medias().size(), c.layers);
        runtime.advance(150);
        EXPECT_EQ(broadcasts().size(), c.broadcasts) << c.resource;
        EXPECT_EQ(log.messages(spdlog::level::warn).back(), "outPatch is null");
    }
}

// A request whose resource is no identifier, or that is too short to carry one, asks nothing
// of the host.
TEST_F(MediaReplaceTest, RequestsWithoutAResourceIdentifierDoNothing) {
    const std::string payloads[] = {
        replaceRequest(0, false, ""),
        replaceRequest(0, false, "12a"),
        replaceRequest(0, false, "-1"),
        replaceRequest(0, false, " 5001"),
        replaceRequest(0, false, "18446744073709551616"),
        replaceRequest(0, false, "5001").substr(0, 10),
        replaceRequest(0, false, "5001").substr(0, 62),  // the text cut to "500"
    };
    for (const auto& payload : payloads) {
        request(284, payload);
    }
    // Only the last, naming resource 500, reached the host.
    const auto asked = commandsOf(GlobalCommonInfo::ReplaceMedia);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].resourceId, 500u);
    EXPECT_EQ(answers(), std::vector<std::string>{hex("2E 00 04 00 00 00 FF FF")});
}

// A result the host reports when no controller asked for a replacement has nobody to be
// answered to, but the layer is still reported 150 ms later: the whole program after a failure,
// the layer at the stored index (none yet: -1) after a success.
TEST_F(MediaReplaceTest, AResultNobodyAskedForIsStillReported) {
    const struct {
        bool success;
        std::vector<uint16_t> broadcasts;  // first frame type of each
    } cases[] = {{false, {50, 79, 75}}, {true, {}}};
    for (const auto& c : cases) {
        clearChannelLogs();
        log.clear();
        GlobalCommonInfo result;
        result.type = GlobalCommonInfo::ReplaceMediaResult;
        result.success = c.success;
        show.engine.globalCtrl()->generalCommand(result);
        EXPECT_TRUE(tcp->log.calls().empty());
        EXPECT_EQ(log.messages(spdlog::level::warn),
                  std::vector<std::string>{"Unknown protocol type: 3"});
        runtime.advance(149);
        EXPECT_TRUE(tcp->log.calls().empty());
        runtime.advance(1);
        EXPECT_EQ(firstTypes(broadcasts()), c.broadcasts) << c.success;
        EXPECT_EQ(log.messages(spdlog::level::warn).back(), "outPatch is null");
    }
}

TEST_F(MediaReplaceTest, AMissingLayerOrGlobalControlStopsTheRequest) {
    request(284, replaceRequest(4, false, "5001"));
    EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{"outputPatch is null"});
    proxy->unsetGlobalCtrl();
    request(284, replaceRequest(0, false, "5001"));
    EXPECT_EQ(log.messages(spdlog::level::err), std::vector<std::string>{"globalCtrlS is null"});
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(tcp->log.calls().empty());
}

}  // namespace
}  // namespace orla::centralcontrol
