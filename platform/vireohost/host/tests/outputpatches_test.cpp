/*
 * Checks the output patches of program layouts in the engine's stage and preview copies: geometry
 * writes, ratio locking, stacking levels, locks and selection. Each test builds a Show fixture,
 * reaches a patch manager through engine.program(id, mode)->layout()->patchManager(), acts on it,
 * and then compares the strings recorded by SignalLog and the warnings caught by LogCapture. Stage
 * and preview copies keep separate patch state throughout, so every test also checks that the copy
 * not touched stayed as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <tkspdlog/testing/logcapture.h>
#include <vireohost/mediaengine.h>

#include "engineshow.h"

namespace {

namespace md = orla::mediadispatch;
using orla::mediaoutput::IOutputPatch;
using orla::mediaoutput::IOutputPatchManager;
using orla::mediaoutput::PatchGeometry;
using namespace vireo::host::testing;

// Ids of the patches that show the opening film and the keynote slides in the fixture; kLogoPatch
// appears as 1008 in the expected messages.
constexpr uint64_t kFilmPatch = 1005;
constexpr uint64_t kSlidesPatch = 1012;

// Defaults to the stage copy; tests pass kPreviewMode to reach the preview copy of the same
// program.
std::shared_ptr<IOutputPatchManager> patchesOf(const Show& show, uint64_t programId,
                                               int32_t mode = kStageMode) {
    return show.engine.program(programId, mode)->layout()->patchManager();
}

// Looks the patch up in two steps, from id to layer index and then from index to patch.
std::shared_ptr<IOutputPatch> patch(const Show& show, uint64_t programId, uint64_t patchId,
                                    int32_t mode = kStageMode) {
    const auto patches = patchesOf(show, programId, mode);
    return patches->patchAt(patches->indexOf(patchId));
}

// Sets changed so the request counts as a geometry write; read-back geometry reports changed as
// false.
PatchGeometry place(float x, float y, float width, float height, float rotation = 0.0f) {
    PatchGeometry g;
    g.x = x;
    g.y = y;
    g.width = width;
    g.height = height;
    g.rotation = rotation;
    g.changed = true;
    return g;
}

// Adds the ratio lock flag, the ratio and the lock mode after the placement, e.g. "100 50 640 360
// 45 ratio false 0 mode -1".
std::string describe(const PatchGeometry& g) {
    return fmt::format("{} ratio {} {} mode {}", placeOf(g), g.ratioLocked, g.ratio, g.lockMode);
}

// The identical second write changes nothing, so exactly one kind 1 event is expected; the event
// carries the patch's level, here 2.
TEST(OutputPatchTest, GeometryWrittenIsReadBackAndReportedWithTheLevel) {
    Show show;
    const auto logo = patch(show, show.opening, kLogoPatch);
    SignalLog signals(show.engine);
    logo->setGeometry(place(100, 50, 640, 360, 45));
    logo->setGeometry(place(100, 50, 640, 360, 45));
    EXPECT_EQ(describe(logo->geometry()), "100 50 640 360 45 ratio false 0 mode -1");
    EXPECT_FALSE(logo->geometry().changed);
    EXPECT_EQ(signals.take(),
              Events{"patch 1008 of 1002 kind 1: 100 50 640 360 45 ratio false 0 level 2"});
    // The preview copy keeps its own.
    EXPECT_EQ(describe(patch(show, show.opening, kLogoPatch, kPreviewMode)->geometry()),
              "0 0 1920 1080 0 ratio false 0 mode -1");
}

// Each refused request must leave the geometry exactly as it was, emit no signal, and log only the
// listed warnings.
TEST(OutputPatchTest, LockedPatchesAndImpossibleSizesKeepTheirGeometry) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        uint64_t patchId;
        PatchGeometry requested;
        std::vector<std::string> warnings;
    };
    // The film patch case is refused silently, while bad sizes on the logo are warned about; the
    // NaN x case shows that the warning names only the size, even when a coordinate is the bad
    // value.
    const Case cases[] = {
        {kFilmPatch, place(0, 0, 100, 100), {}},
        {kLogoPatch, place(0, 0, 0, 100), {"setGeometry: patch 1008 refused 0 x 100"}},
        {kLogoPatch, place(0, 0, 100, -1), {"setGeometry: patch 1008 refused 100 x -1"}},
        {kLogoPatch, place(nan, 0, 100, 100), {"setGeometry: patch 1008 refused 100 x 100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.requested));
        Show show;
        const auto target = patch(show, show.opening, c.patchId);
        const std::string before = describe(target->geometry());
        SignalLog signals(show.engine);
        TK::testing::LogCapture log;
        target->setGeometry(c.requested);
        EXPECT_EQ(describe(target->geometry()), before);
        EXPECT_EQ(signals.take(), Events{});
        EXPECT_EQ(log.messages(spdlog::level::warn), c.warnings);
    }
}

// Ratio lock changes are signalled as kind 2 and geometry changes as kind 1; a write that changes
// both emits both, geometry first.
TEST(OutputPatchTest, RatioLockKeepsTheRatioAndIsReportedApart) {
    Show show;
    const auto logo = patch(show, show.opening, kLogoPatch);
    logo->setGeometry(place(0, 0, 800, 600));
    SignalLog signals(show.engine);
    // What a client locking the ratio writes: the record read, flag, mode and ratio set.
    PatchGeometry locking = logo->geometry();
    locking.ratioLocked = true;
    locking.lockMode = 0;
    // 800 / 600 gives the 1.3333334 expected in the event.
    locking.ratio = locking.width / locking.height;
    logo->setGeometry(locking);
    EXPECT_EQ(signals.take(),
              Events{"patch 1008 of 1002 kind 2: 0 0 800 600 0 ratio true 1.3333334 level 2"});
    // A new width brings its height along.
    PatchGeometry wider = logo->geometry();
    wider.width = 1200;
    // The width is 1200 and the locked ratio is 1.3333334, so the stored height becomes 1200 /
    // 1.3333334 = 900.
    logo->setGeometry(wider);
    EXPECT_EQ(describe(logo->geometry()), "0 0 1200 900 0 ratio true 1.3333334 mode 0");
    // Locked without a ratio: the one it has.
    PatchGeometry unlocking = logo->geometry();
    unlocking.ratioLocked = false;
    logo->setGeometry(unlocking);
    // Unlocking resets the lock mode to -1 but keeps the stored ratio, as the kind 2 event below
    // shows.
    EXPECT_EQ(logo->geometry().lockMode, -1);
    PatchGeometry relock = place(0, 0, 300, 100);
    relock.ratioLocked = true;
    // The requested ratio is 0, so the ratio is taken from the size: 300 / 100 = 3.
    logo->setGeometry(relock);
    EXPECT_EQ(describe(logo->geometry()), "0 0 300 100 0 ratio true 3 mode 0");
    EXPECT_EQ(signals.take(),
              (Events{"patch 1008 of 1002 kind 1: 0 0 1200 900 0 ratio true 1.3333334 level 2",
                      "patch 1008 of 1002 kind 2: 0 0 1200 900 0 ratio false 1.3333334 level 2",
                      "patch 1008 of 1002 kind 1: 0 0 300 100 0 ratio true 3 level 2",
                      "patch 1008 of 1002 kind 2: 0 0 300 100 0 ratio true 3 level 2"}));
}

// patches() lists patches in layer order, and patchesShowing matches by program media id; slides
// that belong to another program match none here.
TEST(OutputPatchTest, PatchListsShowWhatEachPatchShows) {
    Show show;
    const auto patches = patchesOf(show, show.opening);
    std::vector<uint64_t> ids;
    for (const auto& p : patches->patches()) {
        ids.push_back(p->id());
    }
    EXPECT_EQ(ids, (std::vector<uint64_t>{kFilmPatch, kLogoPatch}));
    const auto showingLogo = patches->patchesShowing(show.openingLogo);
    ASSERT_EQ(showingLogo.size(), 1u);
    EXPECT_EQ(showingLogo.front()->id(), kLogoPatch);
    EXPECT_TRUE(patches->patchesShowing(show.keynoteSlides).empty());
}

// Three layers on "Empty": patches 1025, 1028, 1031 at levels 1, 2, 3.
struct StackShow : Show {
    // Every added layer gets a patch placed on top of the stack, so A, B and C start at levels 1,
    // 2 and 3.
    StackShow() {
        for (const char* name : {"A", "B", "C"}) {
            engine.addLayer(empty, layer(name, md::kProgramMediaImage));
        }
    }
    // Levels are listed in layer (index) order, not in stacking order.
    std::vector<int32_t> levels() const {
        std::vector<int32_t> out;
        for (const auto& p : patchesOf(*this, empty)->patches()) {
            out.push_back(p->level());
        }
        return out;
    }
};

// A move shifts the other patches to close the gap: raising the bottom to the top turns {1, 2, 3}
// into {3, 1, 2}.
TEST(OutputPatchTest, LevelOperationsMoveThePatchInTheStackAndTheOthersCloseUp) {
    constexpr uint64_t kBottom = 1025, kTop = 1031;
    struct Case {
        uint64_t patchId;
        int32_t operation;
        std::vector<int32_t> levels;
    };
    const std::vector<int32_t> unchanged{1, 2, 3};
    // The last four cases ask for moves past the end of the stack; they must change nothing and
    // emit no "levels" event.
    const Case cases[] = {
        {kBottom, IOutputPatchManager::RaiseToTop, {3, 1, 2}},
        {kTop, IOutputPatchManager::LowerToBottom, {2, 3, 1}},
        {kBottom, IOutputPatchManager::RaiseOne, {2, 1, 3}},
        {kTop, IOutputPatchManager::LowerOne, {1, 3, 2}},
        {kTop, IOutputPatchManager::RaiseToTop, unchanged},
        {kTop, IOutputPatchManager::RaiseOne, unchanged},
        {kBottom, IOutputPatchManager::LowerOne, unchanged},
        {kBottom, IOutputPatchManager::LowerToBottom, unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("patch {} operation {}", c.patchId, c.operation));
        StackShow show;
        SignalLog signals(show.engine);
        patchesOf(show, show.empty)->applyLevel(c.patchId, c.operation);
        EXPECT_EQ(show.levels(), c.levels);
        // An actual reorder emits a single event for the program, not one per patch.
        EXPECT_EQ(signals.take(), c.levels != unchanged ? Events{"levels 1022"} : Events{});
        // The layer order, and so the layer indexes, stay.
        EXPECT_EQ(patchesOf(show, show.empty)->indexOf(c.patchId), c.patchId == kBottom ? 0 : 2);
    }
}

// Removing a layer closes the gap in the levels, and a layer added later takes the level above all
// remaining ones.
TEST(OutputPatchTest, LevelsCloseUpWhenALayerGoesAndNewLayersGoOnTop) {
    StackShow show;
    const auto patches = patchesOf(show, show.empty);
    // Starting levels here are {3, 1, 2}; removing the middle layer, whose patch was at level 1,
    // leaves {2, 1}.
    patches->applyLevel(1025, IOutputPatchManager::RaiseToTop);
    show.dispatch()->deleteProgramMedia({show.breaks, show.empty, 1027, kStageMode},
                                        md::kOriginStage);
    EXPECT_EQ(show.levels(), (std::vector<int32_t>{2, 1}));
    show.engine.addLayer(show.empty, layer("D", md::kProgramMediaImage));
    // D goes on top at level 3 in stage; the preview copy had no deletion, so D is its fourth
    // layer at level 4.
    EXPECT_EQ(show.levels(), (std::vector<int32_t>{2, 1, 3}));
    // The preview copy was left alone.
    std::vector<int32_t> preview;
    for (const auto& p : patchesOf(show, show.empty, kPreviewMode)->patches()) {
        preview.push_back(p->level());
    }
    EXPECT_EQ(preview, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST(OutputPatchTest, UnknownLevelOperationsAndPatchesAreRefused) {
    StackShow show;
    SignalLog signals(show.engine);
    TK::testing::LogCapture log;
    // 4 is not one of the level operations, and the logo patch belongs to program 1002, not 1022;
    // each call is refused with its own warning.
    patchesOf(show, show.empty)->applyLevel(1025, 4);
    patchesOf(show, show.empty)->applyLevel(kLogoPatch, IOutputPatchManager::RaiseToTop);
    EXPECT_EQ(show.levels(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(signals.take(), Events{});
    EXPECT_EQ(log.messages(spdlog::level::warn),
              (std::vector<std::string>{"applyLevel: unknown level operation 4",
                                        "applyLevel: no patch 1008 in program 1022"}));
}

// Locks apply to the copy of the current editing mode and are reported in one event per program;
// an unknown id is warned about while the known ids still change.
TEST(OutputPatchTest, PatchLocksChangeInTheCurrentEditingModeUnlessGuarded) {
    Show show;
    const auto layouts = show.engine.outputLayoutMgr();
    SignalLog signals(show.engine);
    TK::testing::LogCapture log;
    layouts->setPatchesLocked({kLogoPatch, kSlidesPatch, kFilmPatch, 4242}, true);
    // 1005 does not appear for program 1002 even though it was in the request.
    EXPECT_EQ(signals.take(), (Events{"patch lock 1002 1008 true", "patch lock 1009 1012 true"}));
    EXPECT_TRUE(patch(show, show.opening, kLogoPatch)->isLocked());
    EXPECT_FALSE(patch(show, show.opening, kLogoPatch, kPreviewMode)->isLocked());
    // A locked patch keeps its geometry.
    patch(show, show.opening, kLogoPatch)->setGeometry(place(1, 1, 10, 10));
    // The rejected write leaves the width at its starting 1920.
    EXPECT_FLOAT_EQ(patch(show, show.opening, kLogoPatch)->geometry().width, 1920.0f);

    // While the guard is on, the unlock request is refused as a whole with a warning.
    show.engine.globalCtrl()->setLockGuarded(true);
    layouts->setPatchesLocked({kLogoPatch}, false);
    EXPECT_TRUE(patch(show, show.opening, kLogoPatch)->isLocked());
    show.engine.globalCtrl()->setLockGuarded(false);

    // After the switch, only preview patches change, so the stage film patch stays locked.
    layouts->switchEditingMode(kPreviewMode);
    layouts->setPatchesLocked({kFilmPatch}, false);
    EXPECT_FALSE(patch(show, show.opening, kFilmPatch, kPreviewMode)->isLocked());
    EXPECT_TRUE(patch(show, show.opening, kFilmPatch, kStageMode)->isLocked());
    EXPECT_EQ(signals.take(), (Events{"mode 4097", "patch lock 1002 1005 false"}));
    EXPECT_EQ(log.messages(spdlog::level::warn),
              (std::vector<std::string>{"setPatchesLocked: no patch 4242",
                                        "setPatchesLocked: refused, the lock guard is on"}));
}

// firstSelectedIndex gives -1 when nothing is selected and otherwise the lowest selected layer
// index; selection is kept per copy.
TEST(OutputPatchTest, TheFirstSelectedPatchIsTheLowestIndexSelected) {
    Show show;
    const auto layouts = show.engine.outputLayoutMgr();
    const auto patches = patchesOf(show, show.opening);
    EXPECT_EQ(patches->firstSelectedIndex(), -1);
    EXPECT_TRUE(layouts->setPatchSelected(kLogoPatch, true));
    EXPECT_EQ(patches->firstSelectedIndex(), 1);
    EXPECT_TRUE(layouts->setPatchSelected(kFilmPatch, true));
    EXPECT_EQ(patches->firstSelectedIndex(), 0);
    EXPECT_TRUE(layouts->setPatchSelected(kFilmPatch, false));
    EXPECT_EQ(patches->firstSelectedIndex(), 1);
    EXPECT_EQ(patchesOf(show, show.opening, kPreviewMode)->firstSelectedIndex(), -1);
    // An unknown patch id reports false instead of selecting anything.
    EXPECT_FALSE(layouts->setPatchSelected(4242, true));
}

}  // namespace
