#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "doubles/stagefixture.h"
#include "patches/recordframes.h"

namespace orla::centralcontrol {
namespace {

using orla::mediaoutput::IOutputPatchManager;
using namespace testing;

// A layer detail record of a full-output patch (1920 x 1080 at 0, 0, not turned).
std::string detail(const std::string& resource, const std::string& name, uint16_t position,
                   uint16_t level) {
    return field(resource, 38) + field(name, 300) + u16(position) + zeros(8) +
           hex("80 07 00 00 38 04 00 00 00 00") + u16(level);
}
// The head of a lock or ratio list.
std::string listHead(uint16_t type, bool found, uint16_t count, int32_t number) {
    return u16(type) + hex("07 00") + bytesOf({found ? 1 : 0}) + u16(count) + i32(number);
}

class PatchReportsTest : public StageFixture {
protected:
    std::string answerTo(uint16_t type, const std::string& payload) {
        clearChannelLogs();
        request(type, payload);
        const auto sent = answers();
        return sent.size() == 1 ? sent.front()
                                : std::string("sends: ") + std::to_string(sent.size());
    }
};

// Every report the controllers ask for by program number, byte for byte. Programs are
// numbered p1 0, p2 1, p3 2; p2 is locked and the top layer of p1 is locked.
TEST_F(PatchReportsTest, ReportsByProgramNumber) {
    numberPrograms();
    show.engine.setProgramLocked(show.p2, true);
    show.engine.outputLayoutMgr()->setPatchesLocked({patchOf(show.p1, 1)->id()}, true);

    const std::string p1Details = hex("32 00 29 00 01 02 00 00 00 00 00") + field("p1", 32) +
                                  hex("00 00") + hex("1E 00 D0 02") +
                                  detail("", "p1 bottom", 0, 1) + detail("", "p1 top", 1, 0);
    const std::string emptyRecord = hex("1E 00 68 01") + zeros(360);
    const struct {
        uint16_t type;
        std::string payload;
        std::string answer;
    } cases[] = {
        {295, i32(0), p1Details},
        {295, i32(2),
         hex("32 00 29 00 01 00 00 02 00 00 00") + field("p3", 32) + hex("00 00") + emptyRecord},
        {295, i32(7), hex("32 00 29 00") + zeros(41) + emptyRecord},
        {332, i32(0), listHead(79, true, 2, 0) + hex("50 00 0A 00 00 00 00 00 00 01 00 00 00 01")},
        {325, i32(0), listHead(75, true, 2, 0) + hex("4C 00 0A 00 00 00 00 00 00 01 00 00 00 00")},
        {332, i32(2), listHead(79, false, 0, 2) + hex("50 00 05 00 00 00 00 00 00")},
        {325, i32(7), listHead(75, false, 0, 7) + hex("4C 00 05 00 00 00 00 00 01")},
        {372, "", hex("61 00 0F 00 00 00 00 00 00 01 00 00 00 01 02 00 00 00 00")},
        {392, i32(0) + i32(0), hex("88 01 0E 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answerTo(c.type, c.payload), c.answer) << c.type << " for " << c.payload.size();
    }
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
}

// The aspect ratio of a locked layer, of the program on stage by its -1, or of a program that has
// no number, is not told.
TEST_F(PatchReportsTest, AspectRatioOnlyOfNumberedUnlockedLayers) {
    numberPrograms();
    show.engine.outputLayoutMgr()->setPatchesLocked({patchOf(show.p1, 1)->id()}, true);
    for (const auto& payload :
         {i32(0) + i32(1), i32(-1) + i32(0), i32(9) + i32(0), i32(0) + i32(2), i32(0) + i32(-1)}) {
        request(392, payload);
    }
    EXPECT_TRUE(tcp->log.calls().empty());
}

TEST_F(PatchReportsTest, ProgramsWithoutANumberAreReportedAsMinusOne) {
    EXPECT_EQ(answerTo(372, ""), hex("61 00 0F 00 FF FF FF FF 00 FF FF FF FF 00 FF FF FF FF 00"));
}

// The resource identifier is told as decimal text; a name fills its 300-byte field whole when it
// is that long (no terminator then), and one longer is left out.
TEST_F(PatchReportsTest, LayerTextsAreSentWholeOrNotAtAll) {
    vireo::host::ResourceSpec clip;
    clip.id = 18446744073709551615u;
    clip.name = "clip";
    ASSERT_TRUE(show.engine.addResource(clip));
    auto layer = SmallShow::layer("", mediadispatch::kProgramMediaVideo);
    layer.resourceId = clip.id;
    layer.name = std::string(299, 'n');
    show.engine.addLayer(show.p3, layer);
    layer.name = std::string(300, 'n');
    show.engine.addLayer(show.p3, layer);
    layer.name = std::string(301, 'n');
    show.engine.addLayer(show.p3, layer);
    numberPrograms();

    const auto frames = framesIn(answerTo(295, i32(2)));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], hex("1E 00 38 04") +
                             detail("18446744073709551615", std::string(299, 'n'), 0, 2) +
                             detail("18446744073709551615", std::string(300, 'n'), 1, 1) +
                             detail("18446744073709551615", "", 2, 0));
}

// A frame's length has 16 bits: 182 layer details fill one, so 183 go out in two frames of
// type 30 after the head, which counts them all.
TEST_F(PatchReportsTest, LongProgramDetailsSpreadOverSeveralFrames) {
    const uint64_t wall = show.engine.addProgram(show.groupB, {"wall", false, false});
    for (int i = 0; i < 183; ++i) {
        show.engine.addLayer(wall, SmallShow::layer("tile", mediadispatch::kProgramMediaImage));
    }
    numberPrograms();  // wall is 3

    const auto frames = framesIn(answerTo(295, i32(3)));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].substr(0, 11), hex("32 00 29 00 01 B7 00 03 00 00 00"));
    EXPECT_EQ(frames[1].substr(0, 4), hex("1E 00 F0 FF"));
    EXPECT_EQ(frames[1].size(), 4u + 182 * 360);
    EXPECT_EQ(frames[2].substr(0, 4), hex("1E 00 68 01"));
    EXPECT_EQ(frames[2].size(), 4u + 360);
    uint16_t expected = 0;
    for (std::size_t frame = 1; frame < frames.size(); ++frame) {
        for (std::size_t at = 4; at < frames[frame].size(); at += 360) {
            EXPECT_EQ(wire::ByteView(frames[frame]).u16(at + 338), expected++);
        }
    }
    EXPECT_EQ(expected, 183);

    const auto locks = framesIn(answerTo(332, i32(3)));
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_EQ(locks[1].size(), 4u + 183 * 5);
}

// While a tern controller is in charge, the host's patch changes reach every TCP controller:
// list changes as the program's lists (a task), lock changes as a lock notification (a task),
// geometry and ratio changes at once.
TEST_F(PatchReportsTest, HostPatchChangesReachControllersInTernMode) {
    numberPrograms();
    const auto manager = show.engine.program(show.p1)->layout()->patchManager();
    const auto bottom = patchOf(show.p1, 0);
    auto geometry = bottom->geometry();
    // Raises the bottom layer and locks the top one, or undoes that; moves the bottom layer.
    const auto hostChanges = [&](bool raiseAndLock) {
        manager->applyLevel(bottom->id(), raiseAndLock ? IOutputPatchManager::RaiseToTop
                                                       : IOutputPatchManager::LowerToBottom);
        show.engine.outputLayoutMgr()->setPatchesLocked({patchOf(show.p1, 1)->id()}, raiseAndLock);
        geometry.x += 10;
        bottom->setGeometry(geometry);
    };
    hostChanges(true);
    runtime.runPending();
    EXPECT_TRUE(tcp->log.calls().empty());

    ternSwitch();
    hostChanges(false);
    EXPECT_EQ(firstTypes(broadcasts()), std::vector<uint16_t>{13});
    runtime.runPending();
    const auto sent = broadcasts();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].substr(0, 42), hex("0D 00 3B 00") + field("Vireo DU4 Max", 36) + u16(0));
    EXPECT_EQ(sent[0].substr(58, 4), hex("00 00 01 00"));  // rotation, level 1: at the bottom
    EXPECT_EQ(sent[1].substr(0, 11), hex("32 00 29 00 01 02 00 00 00 00 00"));
    EXPECT_EQ(typeOf(sent[2]), 79);
    EXPECT_EQ(typeOf(sent[3]), 75);
    EXPECT_EQ(sent[4],
              hex("4E 00 AE 00") + zeros(36) + i32(1) + i32(0) + hex("01 00") + zeros(128));

    proxy->unsetMediaOutputLayoutMgr();
    clearChannelLogs();
    hostChanges(true);
    runtime.runPending();
    EXPECT_TRUE(tcp->log.calls().empty());
}

// The host may move a patch from another thread; the notification leaves from there.
TEST_F(PatchReportsTest, AGeometryChangeOnAnotherThreadIsToldFromThatThread) {
    ternSwitch();
    const auto bottom = patchOf(show.p1, 0);
    auto geometry = bottom->geometry();
    geometry.y = 30.0f;
    std::thread mover([&] { bottom->setGeometry(geometry); });
    mover.join();
    ASSERT_EQ(broadcasts().size(), 1u);
    EXPECT_EQ(broadcasts().front().substr(46, 4), i32(30));
}

// A program whose output follows the stage is reported as the program on stage.
TEST_F(PatchReportsTest, FollowersArePushedAsTheProgramOnStage) {
    const uint64_t follower = show.engine.addProgram(show.groupB, {"follower", false, true});
    show.engine.addLayer(follower, SmallShow::layer("a", 1));
    show.engine.addLayer(follower, SmallShow::layer("b", 1));
    numberPrograms();
    ternSwitch();
    const auto manager = show.engine.program(follower)->layout()->patchManager();
    manager->applyLevel(manager->patchAt(0)->id(), IOutputPatchManager::RaiseToTop);
    runtime.runPending();
    ASSERT_FALSE(broadcasts().empty());
    EXPECT_EQ(broadcasts().front().substr(0, 11), hex("32 00 29 00 01 02 00 00 00 00 00"));
}

class PatchNoticeFaultsTest : public StageFixture {};

// A host report about a patch its program's layout does not hold names no layer index: it is
// logged and nobody is told.
TEST_F(PatchNoticeFaultsTest, APatchOutsideItsLayoutIsNotReported) {
    ternSwitch();
    const auto layouts = show.engine.outputLayoutMgr();
    const uint64_t stranger = 4242;
    const std::function<void()> reports[] = {
        [&] {
            orla::mediaoutput::PatchPropertyInfo changed;
            changed.programId = show.p1;
            changed.patchId = stranger;
            layouts->patchPropertyChanged(changed);
        },
        [&] {
            orla::mediaoutput::PatchPropertyInfo changed;
            changed.kind = orla::mediaoutput::PatchPropertyInfo::AspectRatio;
            changed.programId = show.p1;
            changed.patchId = stranger;
            layouts->patchPropertyChanged(changed);
        },
        [&] { layouts->outputPatchLockedChanged(show.p1, stranger, true); },
    };
    for (const auto& report : reports) {
        log.clear();
        report();
        runtime.runPending();
        EXPECT_TRUE(tcp->log.calls().empty());
        EXPECT_EQ(log.messages(spdlog::level::warn),
                  std::vector<std::string>{"index is illegality"});
    }
}

// Record frames never claim more than they carry: a frame takes whole records up to the 65535
// bytes its length can tell, the next ones go in further frames of the same type, and an empty
// list is one empty frame.
TEST(RecordFrames, WholeRecordsUpToWhatALengthCanTell) {
    const struct {
        std::size_t records;
        std::size_t recordSize;
        std::vector<std::string> heads;  // header of each frame
    } cases[] = {
        {0, 360, {hex("1E 00 00 00")}},
        {1, 360, {hex("1E 00 68 01")}},
        {182, 360, {hex("1E 00 F0 FF")}},
        {183, 360, {hex("1E 00 F0 FF"), hex("1E 00 68 01")}},
        {365, 360, {hex("1E 00 F0 FF"), hex("1E 00 F0 FF"), hex("1E 00 68 01")}},
        {13107, 5, {hex("1E 00 FF FF")}},
        {13108, 5, {hex("1E 00 FF FF"), hex("1E 00 05 00")}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> records;
        for (std::size_t i = 0; i < c.records; ++i) {
            records.push_back(std::string(c.recordSize, static_cast<char>(i % 251)));
        }
        const std::string sent = recordFrames(30, records);
        std::vector<std::string> heads;
        std::string carried;
        for (const auto& frame : framesIn(sent)) {
            heads.push_back(frame.substr(0, 4));
            carried += frame.substr(4);
        }
        EXPECT_EQ(heads, c.heads) << c.records << " of " << c.recordSize;
        std::string all;
        for (const auto& record : records) {
            all += record;
        }
        EXPECT_EQ(carried, all) << c.records << " of " << c.recordSize;
        EXPECT_EQ(sent.size(), all.size() + 4 * c.heads.size());
    }
}

// A report's head counts its records in 16 bits: a longer list is cut to what the count tells,
// and said so, rather than sent with a count that wrapped.
TEST(RecordFrames, ACountPastSixteenBitsIsCutAndLogged) {
    TK::testing::LogCapture log;
    const struct {
        std::size_t records;
        uint16_t count;
        std::vector<std::string> warnings;
    } cases[] = {
        {0, 0, {}},
        {65535, 65535, {}},
        {65536,
         65535,
         {"lock list: 65536 records, a count tells 65535 at most; the rest are not sent"}},
    };
    for (const auto& c : cases) {
        log.clear();
        std::vector<std::string> records(c.records, std::string(5, '\0'));
        EXPECT_EQ(countRecords(records, "lock list"), c.count) << c.records;
        EXPECT_EQ(records.size(), c.count);
        EXPECT_EQ(log.messages(spdlog::level::warn), c.warnings) << c.records;
    }
}

}  // namespace
}  // namespace orla::centralcontrol
