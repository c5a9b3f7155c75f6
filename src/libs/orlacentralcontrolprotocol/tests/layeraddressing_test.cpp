#include <gtest/gtest.h>
#include <tkspdlog/testing/logcapture.h>

#include "doubles/corefixture.h"
#include "doubles/smallshow.h"
#include "layeraddressing.h"

namespace orla::centralcontrol {
namespace {

using testing::CoreFixture;
using testing::SmallShow;

class LayerAddressingTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture.impl->programDispatch = show.engine.programDispatch();
        fixture.core.outputLayoutMgr = show.engine.outputLayoutMgr();
    }

    SmallShow show;
    CoreFixture fixture;
    TK::testing::LogCapture log;
};

TEST_F(LayerAddressingTest, LayerIndexesAddressThePatchesOfTheProgramOnStage) {
    fixture.impl->programNumbers = {{0, show.p2}};
    uint64_t programId = 0;
    const auto top = fixture.impl->findProgramMedia(-1, programId, 1);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->id(), show.p1Top);
    EXPECT_EQ(programId, show.p1);

    const auto numbered = fixture.impl->findProgramMedia(0, programId, 0);
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(programId, show.p2);
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
}

TEST_F(LayerAddressingTest, MissingPiecesYieldNothing) {
    uint64_t programId = 0;
    EXPECT_EQ(fixture.impl->findProgramMedia(-1, programId, 2), nullptr);
    EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{"outputPatch is null"});

    log.clear();
    EXPECT_EQ(fixture.impl->findOutputPatch(5, programId, 0), nullptr);  // not numbered
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());

    fixture.core.outputLayoutMgr.reset();
    EXPECT_EQ(fixture.impl->findOutputPatch(-1, programId, 0), nullptr);
    EXPECT_EQ(log.messages(spdlog::level::warn),
              std::vector<std::string>{"outputLayoutMgr is null"});
}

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
    CoreFixture fixture;
    auto& impl = *fixture.impl;
    EXPECT_EQ(impl.assignProgramNumber(11), 0);
    EXPECT_EQ(impl.assignProgramNumber(12), 1);
    EXPECT_EQ(impl.assignProgramNumber(13), 2);
    impl.programNumbers.erase(1);  // a program was removed
    EXPECT_EQ(impl.assignProgramNumber(14), 3);
    EXPECT_EQ(impl.programNumbers.at(2), 13u);
    EXPECT_EQ(impl.getProgramZkId(14), 3);
}

}  // namespace
}  // namespace orla::centralcontrol
