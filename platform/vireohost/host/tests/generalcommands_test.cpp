/*
 * Tests two general commands sent through the global control. ReplaceMedia either swaps a layer's
 * media for a library resource or adds the resource as a new layer. FullScreen stretches a patch
 * over the output. LibraryShow adds two library resources to the shared show and records every
 * ReplaceMediaResult the engine emits on the same generalCommand signal. Each test therefore
 * checks both that answer and the engine's own signals, through SignalLog. Failure cases also
 * check that nothing is signalled and that exactly one warning is logged.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <tkspdlog/testing/logcapture.h>
#include <vireo/mediadispatch/ipptmedia.h>
#include <vireohost/mediaengine.h>

#include "engineshow.h"

namespace {

namespace md = orla::mediadispatch;
using orla::mediaoutput::GlobalCommonInfo;
using orla::mediaoutput::PatchGeometry;
using namespace vireo::host::testing;

// All bits set, meaning no patch. With newLayer no patch is needed, and for FullScreen it picks
// the selected patch. Failed answers carry this value back, which prints as -1 through the int64_t
// cast.
constexpr uint64_t kNoPatch = UINT64_MAX;

// The show with a library: a clip and a presentation.
struct LibraryShow : Show {
    static constexpr uint64_t kClip = 501;
    static constexpr uint64_t kDeck = 502;

    // Each resource is built by slicing a layer spec into the MediaSpec base and then giving it a
    // fixed id. Only the deck gets a page count, 9.
    LibraryShow() {
        for (const auto& [id, spec] :
             {std::pair{kClip, layer("Sponsor loop", md::kProgramMediaVideo, 30000)},
              std::pair{kDeck, layer("Results", md::kProgramMediaPresentation)}}) {
            vireo::host::ResourceSpec resource;
            static_cast<vireo::host::MediaSpec&>(resource) = spec;
            resource.id = id;
            if (id == kDeck) {
                resource.pageCount = 9;
            }
            engine.addResource(resource);
        }
        // Answers to the commands emitted, as text.
        _answers = engine.globalCtrl()->generalCommand.connect([this](GlobalCommonInfo info) {
            if (info.type == GlobalCommonInfo::ReplaceMediaResult) {
                answers.push_back(fmt::format("replaced {} new {} patch {} resource {} args {} {}",
                                              info.success, info.newLayer,
                                              static_cast<int64_t>(info.patchId), info.resourceId,
                                              info.argA, info.argB));
            }
        });
    }

    // argA and argB are fixed to 7 and -8 so that every answer shows them echoed back unchanged.
    void replace(uint64_t patchId, uint64_t resourceId, bool newLayer = false) {
        GlobalCommonInfo info;
        info.type = GlobalCommonInfo::ReplaceMedia;
        info.patchId = patchId;
        info.resourceId = resourceId;
        info.newLayer = newLayer;
        info.argA = 7;
        info.argB = -8;
        engine.globalCtrl()->generalCommand(info);
    }
    void fullScreen(uint64_t patchId) {
        GlobalCommonInfo info;
        info.type = GlobalCommonInfo::FullScreen;
        info.patchId = patchId;
        engine.globalCtrl()->generalCommand(info);
    }
    // Finds the patch by id through its index. Defaults to the stage copy of the program.
    PatchGeometry geometryOf(uint64_t programId, uint64_t patchId, int32_t mode = kStageMode) {
        const auto patches = engine.program(programId, mode)->layout()->patchManager();
        return patches->patchAt(patches->indexOf(patchId))->geometry();
    }

    // Declared before _answers, so the connection is destroyed first and the slot never pushes
    // into a destroyed vector.
    Events answers;
    sigslot::scoped_connection _answers;
};

TEST(ReplaceMediaTest, TheLayerShowsTheResourceWithItsAudioAndPlayState) {
    LibraryShow show;
    const auto logo = show.dispatch()->programMedia(show.openingLogo, kStageMode);
    const auto before = logo->media();
    before->setVolume(35);
    logo->setMuted(true);
    show.play(show.opening);
    // The replacement starts at the show clock of 4000 ms, so at 4500 ms its position reads 500.
    show.nowMs = 4000;
    SignalLog signals(show.engine);
    // Only the stage copy of the logo layer is replaced. The preview copy still reads "Logo"
    // below.
    show.replace(kLogoPatch, LibraryShow::kClip);
    EXPECT_EQ(show.answers, Events{"replaced true new false patch 1008 resource 501 args 7 -8"});
    EXPECT_EQ(signals.take(), (Events{"replaced 1007 by 1023 (4096)", "source 1002"}));
    const auto after = logo->media();
    EXPECT_NE(after, before);
    EXPECT_EQ(after->id(), 1023u);
    EXPECT_EQ(logo->name(), "Sponsor loop");
    EXPECT_EQ(logo->resourceId(), LibraryShow::kClip);
    EXPECT_EQ(logo->kind(), md::kProgramMediaVideo);
    EXPECT_EQ(after->durationMs(), 30000);
    // The new media takes over the old media's volume 35, the layer's mute and the playing state,
    // while its duration comes from the resource.
    EXPECT_EQ(after->volume(), 35);
    EXPECT_TRUE(logo->isMuted());
    EXPECT_EQ(after->playState(),
              static_cast<int32_t>(vireo::mediadispatch::MediaPlayState::Playing));
    show.nowMs = 4500;
    EXPECT_EQ(after->positionMs(), 500);
    // The patch and the other copy stay as they were.
    EXPECT_EQ(show.engine.program(show.opening)->layout()->patchManager()->indexOf(kLogoPatch), 1);
    EXPECT_EQ(show.dispatch()->programMedia(show.openingLogo, kPreviewMode)->name(), "Logo");
    EXPECT_EQ(show.engine.media(1023), after);
    // The old media 1006 is no longer known to the engine once it has been replaced.
    EXPECT_EQ(show.engine.media(1006), nullptr);
}

TEST(ReplaceMediaTest, ANewLayerGoesOnTopOfTheCurrentProgramOfTheEditingMode) {
    LibraryShow show;
    // With preview as the editing mode, the new layer goes into the preview copy of the current
    // program, the opening. Its stage copy keeps its two layers.
    show.engine.outputLayoutMgr()->switchEditingMode(kPreviewMode);
    SignalLog signals(show.engine);
    show.replace(kNoPatch, LibraryShow::kDeck, true);
    EXPECT_EQ(show.answers, Events{"replaced true new true patch 1025 resource 502 args 7 -8"});
    EXPECT_EQ(signals.take(), (Events{"layer added 1024 to 1002 of 1001 (4097) on top from 1",
                                      "patches added 1002"}));
    const auto added = show.dispatch()->programMedia(1024, kPreviewMode);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->name(), "Results");
    EXPECT_EQ(added->resourceId(), LibraryShow::kDeck);
    const auto pages = std::dynamic_pointer_cast<vireo::mediadispatch::IPPTMedia>(added->media());
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->pageCount(), 9);
    const auto patches = show.engine.program(show.opening, kPreviewMode)->layout()->patchManager();
    // The new patch is third by index with level 3, above the two existing patches, and fills the
    // 1920 × 1080 output.
    EXPECT_EQ(patches->patchAt(2)->level(), 3);
    EXPECT_EQ(placeOf(patches->patchAt(2)->geometry()), "0 0 1920 1080 0");
    EXPECT_EQ(show.engine.program(show.opening, kStageMode)->medias().size(), 2u);
}

TEST(ReplaceMediaTest, UnknownResourcesAndPatchesAndLockedProgramsFail) {
    struct Case {
        uint64_t patchId;
        uint64_t resourceId;
        bool newLayer;
        std::function<void(Show&)> before;
        std::string warning;
        std::string answer;
    };
    // Each case starts from a fresh LibraryShow and runs its before step first. A missing patch
    // without newLayer is reported by its raw id 18446744073709551615. Patch 1012 belongs to the
    // keynote, which the fixture keeps locked. The last case removes all five programs, so there
    // is no current program to add to.
    const auto none = [](Show&) {};
    const std::vector<Case> cases = {
        {kLogoPatch, 999, false, none, "replaceMedia: no resource 999",
         "replaced false new false patch -1 resource 999 args 7 -8"},
        {kNoPatch, 999, true, none, "replaceMedia: no resource 999",
         "replaced false new true patch -1 resource 999 args 7 -8"},
        {4242, LibraryShow::kClip, false, none, "replaceMedia: no patch 4242",
         "replaced false new false patch -1 resource 501 args 7 -8"},
        {kNoPatch, LibraryShow::kClip, false, none, "replaceMedia: no patch 18446744073709551615",
         "replaced false new false patch -1 resource 501 args 7 -8"},
        {1012, LibraryShow::kClip, false, none, "replaceMedia: program 'Keynote' (1009) is locked",
         "replaced false new false patch -1 resource 501 args 7 -8"},
        {kNoPatch, LibraryShow::kClip, true,
         [](Show& s) { s.engine.setProgramLocked(s.opening, true); },
         "replaceMedia: program 'Opening' (1002) is locked",
         "replaced false new true patch -1 resource 501 args 7 -8"},
        {kNoPatch, LibraryShow::kClip, true,
         [](Show& s) {
             // Every program of both groups is removed, leaving none current in any mode.
             for (const uint64_t program : {s.opening, s.keynote, s.finale, s.countdown, s.empty}) {
                 s.engine.removeProgram(program);
             }
         },
         "replaceMedia: no current program",
         "replaced false new true patch -1 resource 501 args 7 -8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        LibraryShow show;
        c.before(show);
        SignalLog signals(show.engine);
        TK::testing::LogCapture log;
        show.replace(c.patchId, c.resourceId, c.newLayer);
        EXPECT_EQ(show.answers, Events{c.answer});
        // A failed replace emits no engine signal. It only answers with success false and logs
        // exactly the one warning.
        EXPECT_EQ(signals.take(), Events{});
        EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{c.warning});
    }
}

TEST(FullScreenTest, ThePatchNamedOrSelectedFillsTheOutput) {
    LibraryShow show;
    const auto logo = show.engine.program(show.opening)->layout()->patchManager()->patchAt(1);
    PatchGeometry small = logo->geometry();
    small.x = 100;
    small.width = 200;
    small.height = 100;
    small.rotation = 30;
    logo->setGeometry(small);
    // With kNoPatch the command acts on the selected patch, the logo, which is selected just
    // before.
    show.engine.outputLayoutMgr()->setPatchSelected(kLogoPatch, true);
    SignalLog signals(show.engine);
    show.fullScreen(kNoPatch);
    // A patch without a ratio lock fills the output exactly and loses its offset and its 30-degree
    // rotation.
    EXPECT_EQ(placeOf(logo->geometry()), "0 0 1920 1080 0");
    EXPECT_EQ(signals.take(),
              Events{"patch 1008 of 1002 kind 1: 0 0 1920 1080 0 ratio false 0 level 2"});

    // A ratio-locked patch as large as it fits, centred.
    vireo::host::LayerSpec square = layer("Square", md::kProgramMediaImage);
    square.width = 400;
    square.height = 400;
    square.ratioLocked = true;
    show.engine.addLayer(show.empty, square);
    show.dispatch()->select(show.breaks, show.empty);
    // 1025 is the patch of the square layer just added. Ratio locked, 400 × 400 is scaled to the
    // output height, 1080 × 1080, and centred at x = (1920 − 1080) / 2 = 420.
    show.fullScreen(1025);
    EXPECT_EQ(placeOf(show.geometryOf(show.empty, 1025)), "420 0 1080 1080 0");
    // Only the stage copy's patch is changed. The preview copy keeps 400 × 400 at the origin.
    EXPECT_EQ(placeOf(show.geometryOf(show.empty, 1025, kPreviewMode)), "0 0 400 400 0");
}

TEST(FullScreenTest, LockedMissingOrUnselectedPatchesStayAndWarn) {
    struct Case {
        uint64_t patchId;
        std::string warning;
    };
    const Case cases[] = {
        {1005, "full screen: patch 1005 is locked"},
        {4242, "full screen: no patch 4242"},
        {kNoPatch, "full screen: no patch selected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        LibraryShow show;
        SignalLog signals(show.engine);
        TK::testing::LogCapture log;
        show.fullScreen(c.patchId);
        EXPECT_EQ(signals.take(), Events{});
        EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{c.warning});
        // Patch 1005 keeps the fixture's geometry in every case, including the one where it is the
        // locked patch named by the command.
        EXPECT_EQ(placeOf(show.geometryOf(show.opening, 1005)), "10 20 1280 720 90");
    }
}

}  // namespace
