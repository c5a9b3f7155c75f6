#include <limits>
#include <string>
#include <vector>

#include <vireo/mediadispatch/imedia.h>

#include "doubles/hostgaps.h"
#include "doubles/stagefixture.h"

namespace orla::centralcontrol {
namespace {

using orla::mediadispatch::kPreviewMode;
using namespace testing;

std::string seekTo(uint32_t seconds, uint16_t layer) {
    return zeros(36) + u32(seconds) + zeros(4) + u16(layer);
}

class LayerCommandsTest : public StageFixture {
protected:
    int32_t mediaState(std::size_t layer) const {
        return layerOf(show.p1, layer)->media()->playState();
    }
};

// Outside tern switch mode, and from any channel but TCP, the index counts the dispatcher's
// layers; a tern controller on TCP counts output patches. Both mute the stage copy only.
TEST_F(LayerCommandsTest, MuteFindsTheLayerTheControllerCounts) {
    const struct {
        uint16_t type;
        uint32_t layer;
        ChannelType over;
        bool tern;
        bool topMuted;
        const char* warning;  // or nullptr
    } steps[] = {
        {266, 1, ChannelType::Tcp, false, true, nullptr},
        {265, 1, ChannelType::Udp, false, false, nullptr},
        {266, 7, ChannelType::Tcp, false, false, "sharedLayer is null"},
        {266, 0xFFFFFFFF, ChannelType::Tcp, false, false, "sharedLayer is null"},
        {266, 7, ChannelType::Tcp, true, false, "outputPatch is null"},
        {266, 7, ChannelType::Udp, true, false, "sharedLayer is null"},
        {266, 1, ChannelType::Tcp, true, true, nullptr},
        {265, 1, ChannelType::Udp, true, false, nullptr},
    };
    for (const auto& step : steps) {
        if (step.tern) {
            ternSwitch();
        }
        log.clear();
        request(step.type, u32(step.layer), step.over);
        EXPECT_EQ(layerOf(show.p1, 1)->isMuted(), step.topMuted) << step.type << '/' << step.layer;
        const auto warnings = log.messages(spdlog::level::warn);
        EXPECT_EQ(warnings, step.warning ? std::vector<std::string>{step.warning}
                                         : std::vector<std::string>{})
            << step.type << '/' << step.layer;
    }
    EXPECT_FALSE(show.engine.program(show.p1, kPreviewMode)->medias().at(1)->isMuted());
    EXPECT_FALSE(layerOf(show.p1, 0)->isMuted());
    EXPECT_TRUE(answers().empty());
}

// The layer index is four bytes; fewer are not a layer index at all.
TEST_F(LayerCommandsTest, MuteWithAShortIndexDoesNothing) {
    request(266, u16(1));
    EXPECT_FALSE(layerOf(show.p1, 1)->isMuted());
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
}

TEST_F(LayerCommandsTest, PlayAloneRunsOneLayerWhileItsProgramStands) {
    request(273, i32(0));
    EXPECT_EQ(mediaState(0), kMediaPlaying);
    EXPECT_EQ(mediaState(1), kMediaStopped);
    EXPECT_EQ(show.playStateOf(show.p1),
              static_cast<int32_t>(mediadispatch::ProgramPlayState::Stopped));
    request(274, i32(0));
    EXPECT_EQ(mediaState(0), kMediaStopped);

    request(273, i32(2));
    EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{"outputPatch is null"});
    EXPECT_TRUE(answers().empty());
}

TEST_F(LayerCommandsTest, SeekMovesTheMediaAndAnswers) {
    request(283, seekTo(12, 0));
    EXPECT_EQ(layerOf(show.p1, 0)->media()->positionMs(), 12000);
    request(283, seekTo(5, 3));
    EXPECT_EQ(answers(), std::vector<std::string>{hex("1B 01 03 00 01 00 00")});
    EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{"outputPatch is null"});
}

// The volume is acknowledged on the channel's thread, before the host sets it.
TEST_F(LayerCommandsTest, VolumeIsAcknowledgedBeforeTheHostSetsIt) {
    tcp->receivedData(received(frameOf(316, namedLayer(1) + bytesOf({40})), ChannelType::Tcp));
    EXPECT_EQ(answers(), std::vector<std::string>{hex("3C 01 01 00 01")});
    EXPECT_EQ(layerOf(show.p1, 1)->volume(), 100);
    runtime.runPending();
    EXPECT_EQ(layerOf(show.p1, 1)->volume(), 40);
    EXPECT_EQ(show.engine.program(show.p1, kPreviewMode)->medias().at(1)->volume(), 100);
}

TEST_F(LayerCommandsTest, FullScreenAsksTheHostForTheSelectedLayer) {
    request(282, field("", 36) + u16(0) + i32(10) + i32(10) + i32(320) + i32(180) + u16(0));
    show.engine.outputLayoutMgr()->setPatchSelected(patchOf(show.p1, 0)->id(), true);
    clearChannelLogs();
    request(310, namedLayer(0));
    EXPECT_EQ(answers(), std::vector<std::string>{hex("36 01 01 00 01")});
    EXPECT_EQ(patchOf(show.p1, 0)->geometry().width, 1920.0f);

    proxy->unsetGlobalCtrl();
    clearChannelLogs();
    request(310, namedLayer(0));
    EXPECT_TRUE(answers().empty());
    EXPECT_EQ(log.messages(spdlog::level::err), std::vector<std::string>{"globalCtrlS is null"});
}

// The answers of the layer queries, byte for byte. The clip of layer 0 runs 60 s and stands
// at 12.5 s; layer 1 is muted at volume 30; layer 2 is a presentation; layer 5 does not exist.
TEST_F(LayerCommandsTest, QueriesAnswerWhatTheLayerIs) {
    auto presentation = SmallShow::layer("slides", mediadispatch::kProgramMediaPresentation);
    show.engine.addLayer(show.p1, presentation);
    show.engine.mediaOfLayer(show.p1Bottom)->setPositionMs(12500);
    show.engine.mediaOfLayer(show.p1Top)->setVolume(30);
    show.engine.mediaOfLayer(show.p1Top)->setMuted(true);
    const auto link = show.engine.linkMgr();

    const struct {
        uint16_t type;
        uint16_t layer;
        bool linkSet;
        bool linked;
        std::string answer;  // empty: none
    } cases[] = {
        {293, 0, false, false, hex("1C 00 0B 00 01 00 00 2F 00 00 00 3C 00 00 00")},
        {293, 5, false, false, hex("1C 00 0B 00 01 05 00 00 00 00 00 00 00 00 00")},
        {301, 0, false, false, hex("2D 01 07 00 01 00 00 03 00 00 00")},
        {301, 5, false, false, hex("2D 01 07 00 01 05 00 03 00 00 00")},
        {301, 2, false, false, hex("2D 01 07 00 01 02 00 03 00 00 00")},
        {301, 2, true, true, hex("2D 01 07 00 01 02 00 03 00 00 00")},
        {301, 2, true, false, hex("2D 01 07 00 01 02 00 00 00 00 00")},
        {301, 0, true, false, hex("2D 01 07 00 01 00 00 03 00 00 00")},
        {322, 1, false, false, hex("42 01 05 00 01 01 00 01 1E")},
        {322, 0, false, false, hex("42 01 05 00 01 00 00 00 64")},
        {322, 5, false, false, ""},
    };
    for (const auto& c : cases) {
        if (c.linkSet) {
            link->setLinked(c.linked);
            proxy->setLinkMgr(link);
        } else {
            proxy->unsetLinkMgr();
        }
        clearChannelLogs();
        log.clear();
        request(c.type, u16(c.layer));
        EXPECT_EQ(answers(), c.answer.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{c.answer})
            << c.type << '/' << c.layer;
        const bool forced = c.linkSet && !c.linked && c.layer == 2;
        EXPECT_EQ(log.messages(spdlog::level::info).size(), forced ? 1u : 0u);
        if (forced) {
            EXPECT_EQ(log.messages(spdlog::level::info).front(), "force playState is PlayingState");
        }
    }
}

// A layer whose program media has lost its media (a host may show that while a replacement
// loads): the questions about the media are not answered, the volume is acknowledged but set
// nowhere; the volume and mute question is answered from the program media itself.
TEST_F(LayerCommandsTest, ALayerWithoutItsMediaIsNotAnsweredForTheMedia) {
    const auto dispatch = std::make_shared<DispatchWithGaps>(show.engine.programDispatch());
    dispatch->withoutMedia = {show.p1Top};
    proxy->setProgramDispatch(dispatch);

    const struct {
        uint16_t type;
        std::string payload;
        std::vector<std::string> answers;
        std::vector<std::string> warnings;
    } cases[] = {
        {293, u16(1), {}, {"media is null"}},
        {301, u16(1), {}, {"media is null"}},
        {316, namedLayer(1) + bytesOf({40}), {hex("3C 01 01 00 01")}, {"media is null"}},
        {322, u16(1), {hex("42 01 05 00 01 01 00 00 64")}, {}},
        {293, u16(0), {hex("1C 00 0B 00 01 00 00 3C 00 00 00 3C 00 00 00")}, {}},
        {301, u16(0), {hex("2D 01 07 00 01 00 00 03 00 00 00")}, {}},
    };
    for (const auto& c : cases) {
        clearChannelLogs();
        log.clear();
        request(c.type, c.payload);
        EXPECT_EQ(answers(), c.answers) << c.type << " for " << c.payload.size();
        EXPECT_EQ(log.messages(spdlog::level::warn), c.warnings) << c.type;
    }
    EXPECT_EQ(show.engine.mediaOfLayer(show.p1Top)->volume(), 100);
}

// Remaining and total seconds are whole seconds a u32 can tell: a position past the end leaves
// nothing remaining rather than a count that wrapped, and spans past the u32 range end there.
TEST_F(LayerCommandsTest, ProgressStaysWithinWhatTheAnswerCanTell) {
    const auto dispatch = std::make_shared<DispatchWithGaps>(show.engine.programDispatch());
    proxy->setProgramDispatch(dispatch);
    const struct {
        int64_t durationMs, positionMs;
        std::string answer;
    } cases[] = {
        {60000, 12500, hex("1C 00 0B 00 01 01 00 2F 00 00 00 3C 00 00 00")},
        {60000, 61500, hex("1C 00 0B 00 01 01 00 00 00 00 00 3C 00 00 00")},
        {-5000, 0, hex("1C 00 0B 00 01 01 00 00 00 00 00 00 00 00 00")},
        {5000000000000, 0, hex("1C 00 0B 00 01 01 00 FF FF FF FF FF FF FF FF")},
        {4294967295999, 999, hex("1C 00 0B 00 01 01 00 FF FF FF FF FF FF FF FF")},
    };
    for (const auto& c : cases) {
        dispatch->medias[show.p1Top] = std::make_shared<StillMedia>(c.durationMs, c.positionMs);
        clearChannelLogs();
        request(293, u16(1));
        EXPECT_EQ(answers(), std::vector<std::string>{c.answer})
            << c.durationMs << " at " << c.positionMs;
    }
}

// Stopped is 3 (above), playing 0, paused 1.
TEST_F(LayerCommandsTest, PlayStatesAsControllersCountThem) {
    request(366, u32(0));  // p1 plays
    request(301, u16(0));
    request(365, u32(0));  // p1 pauses
    request(301, u16(0));
    EXPECT_EQ(answers(), (std::vector<std::string>{hex("2D 01 07 00 01 00 00 00 00 00 00"),
                                                   hex("2D 01 07 00 01 00 00 01 00 00 00")}));
}

}  // namespace
}  // namespace orla::centralcontrol
