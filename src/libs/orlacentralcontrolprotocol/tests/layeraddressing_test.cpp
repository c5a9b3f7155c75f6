/*
 * Checks how controller layer indexes resolve to output patches and program media, how a host
 * level is turned into a controller level, and how program numbers are handed out. The fixture
 * plugs the small show's dispatcher and layout manager into the core fixture, and the warnings are
 * then read from the log capture.
 */
#include <gtest/gtest.h>
#include <tkspdlog/testing/logcapture.h>

#include "doubles/corefixture.h"
#include "doubles/smallshow.h"
#include "layers/layeraddressing.h"

namespace orla::centralcontrol {
namespace {

using testing::CoreFixture;
using testing::SmallShow;

class LayerAddressingTest : public ::testing::Test {
protected:
    // `layers` is built from `fixture.core.context` before this runs, so it sees these services
    // only through that context.
    void SetUp() override {
        fixture.impl->programDispatch.set(show.engine.programDispatch());
        fixture.core.outputLayoutMgr.set(show.engine.outputLayoutMgr());
    }

    SmallShow show;
    CoreFixture fixture;
    LayerAddressing layers{fixture.core.context};
    TK::testing::LogCapture log;
};

TEST_F(LayerAddressingTest, LayerIndexesAddressThePatchesOfTheProgramOnStage) {
    // The first number assigned is 0, so index 0 then addresses p2. Index -1 addresses the program
    // on stage, p1.
    fixture.impl->programNumbers.assign(show.p2);
    uint64_t programId = 0;
    const auto top = layers.findProgramMedia(-1, programId, 1);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->id(), show.p1Top);
    EXPECT_EQ(programId, show.p1);

    const auto numbered = layers.findProgramMedia(0, programId, 0);
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(programId, show.p2);
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
}

// Each lookup names the first piece it misses, and only that one.
TEST_F(LayerAddressingTest, MissingPiecesYieldNothing) {
    uint64_t programId = 0;
    // Level 2 is past p1's patches, so only the patch lookup warns.
    EXPECT_EQ(layers.findProgramMedia(-1, programId, 2), nullptr);
    EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{"outputPatch is null"});

    log.clear();
    EXPECT_EQ(layers.findOutputPatch(5, programId, 0), nullptr);  // not numbered
    EXPECT_EQ(layers.findProgramMedia(5, programId, 0), nullptr);
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());

    fixture.core.outputLayoutMgr.reset();
    EXPECT_EQ(layers.findOutputPatch(-1, programId, 0), nullptr);
    EXPECT_EQ(layers.findProgramMedia(-1, programId, 0), nullptr);
    EXPECT_EQ(log.messages(spdlog::level::warn),
              (std::vector<std::string>{"outputLayoutMgr is null", "outputLayoutMgr is null"}));
}

// The expected values follow count minus hostLevel when hostLevel is at most count, and hostLevel
// otherwise. For example, (3,1) gives 2, (3,4) gives 4, and (0,0) gives 0.
TEST(ControllerLevel, CountsFromTheTopWithinThePatchCount) {
    const struct {
        int32_t count, hostLevel, expected;
    } cases[] = {{3, 1, 2}, {3, 3, 0}, {3, 0, 3}, {3, 4, 4}, {0, 0, 0}, {0, 2, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(controllerLevel(c.count, c.hostLevel), c.expected)
            << c.count << '/' << c.hostLevel;
    }
}

TEST(ProgramNumbers, NewNumbersNeverReuseOneInUse) {
    ProgramNumbers numbers;
    EXPECT_EQ(numbers.assign(11), 0);
    EXPECT_EQ(numbers.assign(12), 1);
    EXPECT_EQ(numbers.assign(13), 2);
    EXPECT_TRUE(numbers.erase(1));  // a program was removed
    // Erasing number 1 does not free it for reuse: the next number is still 3, and the erased id
    // has no number.
    EXPECT_EQ(numbers.assign(14), 3);
    EXPECT_EQ(numbers.programIdOf(2), 13u);
    EXPECT_EQ(numbers.numberOf(14), 3);
    EXPECT_EQ(numbers.numberOf(12), std::nullopt);
}

}  // namespace
}  // namespace orla::centralcontrol
