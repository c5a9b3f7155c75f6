#include <string>
#include <vector>

#include "doubles/hostgaps.h"
#include "doubles/stagefixture.h"

namespace orla::centralcontrol {
namespace {

using namespace testing;

const std::vector<uint16_t> kPushHeads{50, 79, 75};

class LayerDeletionTest : public StageFixture {
protected:
    std::size_t layersOfP1() const { return show.engine.program(show.p1)->medias().size(); }
};

// The controllers hear of a deletion 50 ms later: the program's lists again, then the layer now
// at the index.
TEST_F(LayerDeletionTest, DeletingOneLayerAnswersAtOnceAndReportsLater) {
    request(291, namedLayer(0));
    EXPECT_EQ(layersOfP1(), 1u);
    EXPECT_EQ(answers(), std::vector<std::string>{hex("23 01 03 00 01 00 00")});
    runtime.advance(49);
    EXPECT_TRUE(broadcasts().empty());
    runtime.advance(1);
    auto expected = kPushHeads;
    expected.push_back(13);
    EXPECT_EQ(firstTypes(broadcasts()), expected);
    EXPECT_EQ(broadcasts().back().substr(4, 38),
              field("Vireo DU4 Max", 36) + u16(0));  // now the former top layer
}

TEST_F(LayerDeletionTest, AMissingLayerIsStillAnswered) {
    request(291, namedLayer(7));
    EXPECT_EQ(answers(), std::vector<std::string>{hex("23 01 03 00 01 07 00")});
    runtime.advance(50);
    EXPECT_EQ(firstTypes(broadcasts()), kPushHeads);
    EXPECT_EQ(log.messages(spdlog::level::warn),
              (std::vector<std::string>{"outputPatch is null", "outPatch is null"}));
    EXPECT_EQ(layersOfP1(), 2u);
}

// A layer whose program the dispatcher no longer finds is neither deleted nor answered, and the
// controllers are told nothing later.
TEST_F(LayerDeletionTest, ALayerWithoutItsProgramIsNotAnswered) {
    const auto dispatch = std::make_shared<DispatchWithGaps>(show.engine.programDispatch());
    dispatch->unowned = {show.p1Bottom};
    proxy->setProgramDispatch(dispatch);
    const std::size_t timers = runtime.activeTimers();

    request(291, namedLayer(0));
    EXPECT_EQ(runtime.activeTimers(), timers);
    runtime.advance(50);
    EXPECT_TRUE(tcp->log.calls().empty());
    EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{"programLayer is null"});
    EXPECT_EQ(layersOfP1(), 2u);
}

TEST_F(LayerDeletionTest, ALockedProgramKeepsItsLayers) {
    show.engine.setProgramLocked(show.p1, true);
    request(291, namedLayer(0));
    request(292, "");
    EXPECT_EQ(layersOfP1(), 2u);
    EXPECT_EQ(answers(),
              (std::vector<std::string>{hex("23 01 03 00 01 00 00"), hex("24 01 01 00 01")}));
}

TEST_F(LayerDeletionTest, DeletingAllLayersPushesTheEmptiedProgram) {
    numberPrograms();
    request(292, "anything");
    EXPECT_EQ(layersOfP1(), 0u);
    EXPECT_EQ(show.engine.program(show.p2)->medias().size(), 1u);
    EXPECT_EQ(answers(), std::vector<std::string>{hex("24 01 01 00 01")});
    runtime.advance(50);
    EXPECT_EQ(firstTypes(broadcasts()), kPushHeads);
    // p1 (number 0) is found and has no layers left.
    EXPECT_EQ(broadcasts().front().substr(0, 11), hex("32 00 29 00 01 00 00 00 00 00 00"));
}

}  // namespace
}  // namespace orla::centralcontrol
