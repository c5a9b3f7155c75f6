/*
 * Checks the program media dispatch: looking up program medias per copy, playing one media alone,
 * seeking, deleting layers, and how requests that name nothing are refused. A ProgramMediaTest
 * fixture holds a Show and builds ProgramMediaRequest values from its ids. Each test then compares
 * the engine's layer and patch lists, media states, SignalLog events and LogCapture warnings.
 * Stage and preview are separate copies of each program, so most tests also check that the copy
 * not addressed stayed as it was.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <tkspdlog/testing/logcapture.h>
#include <vireohost/mediaengine.h>

#include "engineshow.h"

namespace {

namespace md = orla::mediadispatch;
using md::IProgramMedia;
using md::kOriginStage;
using md::ProgramMediaRequest;
using md::ProgramPlayState;
using vireo::host::Copies;
using namespace vireo::host::testing;

// Layer program media ids of one copy of a program, in layer order.
std::vector<uint64_t> layerIds(const Show& show, uint64_t programId, int32_t mode) {
    std::vector<uint64_t> ids;
    for (const auto& programMedia : show.engine.program(programId, mode)->medias()) {
        ids.push_back(programMedia->id());
    }
    return ids;
}

// Patch ids of one copy, in layer order, used to see that a deleted layer's patch went with it.
std::vector<uint64_t> patchIds(const Show& show, uint64_t programId, int32_t mode) {
    std::vector<uint64_t> ids;
    for (const auto& patch :
         show.engine.program(programId, mode)->layout()->patchManager()->patches()) {
        ids.push_back(patch->id());
    }
    return ids;
}

class ProgramMediaTest : public ::testing::Test {
protected:
    // Takes the ids in the order tests read most easily and returns them in the request's order:
    // group, program, program media, mode.
    ProgramMediaRequest request(uint64_t programMediaId, uint64_t programId, uint64_t group,
                                int32_t mode = kStageMode) const {
        return {group, programId, programMediaId, mode};
    }
    // Request for the logo layer of the opening program in the main group.
    ProgramMediaRequest logo(int32_t mode = kStageMode) const {
        return request(_show.openingLogo, _show.opening, _show.main, mode);
    }
    std::shared_ptr<vireo::host::ProgramDispatch> dispatch() const { return _show.dispatch(); }

    Show _show;
};

// A layer not built from a resource has resource id 0; one added with resourceId 77 reports 77.
TEST_F(ProgramMediaTest, ProgramMediasKnowTheirProgramGroupAndResource) {
    const auto film = dispatch()->programMedia(_show.openingFilm, kPreviewMode);
    EXPECT_EQ(film->programId(), _show.opening);
    EXPECT_EQ(film->ownerKey(), _show.main);
    EXPECT_EQ(film->resourceId(), 0u);
    const auto clip = dispatch()->programMedia(_show.countdownClip, kStageMode);
    EXPECT_EQ(clip->ownerKey(), _show.breaks);

    vireo::host::ResourceSpec loop;
    static_cast<vireo::host::MediaSpec&>(loop) = layer("Loop", md::kProgramMediaVideo, 3000);
    loop.id = 77;
    ASSERT_TRUE(_show.engine.addResource(loop));
    auto shown = layer("Loop layer", md::kProgramMediaVideo, 3000);
    shown.resourceId = 77;
    const uint64_t added = _show.engine.addLayer(_show.empty, shown);
    EXPECT_EQ(dispatch()->programMedia(added, kStageMode)->resourceId(), 77u);
    // Without a mode, program() returns the stage copy, and its programMedia is the same object
    // the dispatch finds; a program media of another program gives null.
    EXPECT_EQ(_show.engine.program(_show.opening)->programMedia(_show.openingLogo),
              dispatch()->programMedia(_show.openingLogo, kStageMode));
    EXPECT_EQ(_show.engine.program(_show.opening)->programMedia(_show.countdownClip), nullptr);
}

// Positions follow the fixture clock nowMs once the program plays, and volume is clamped to at
// most 100.
TEST_F(ProgramMediaTest, MediasReportKindDurationPositionAndVolume) {
    const std::shared_ptr<vireo::mediadispatch::IMedia> clip =
        dispatch()->programMedia(_show.countdownClip, kStageMode)->media();
    EXPECT_EQ(clip->kind(), md::kProgramMediaVideo);
    EXPECT_EQ(clip->durationMs(), 5000);
    _show.play(_show.countdown);
    _show.nowMs = 1200;
    EXPECT_EQ(clip->positionMs(), 1200);
    clip->setVolume(130);
    EXPECT_EQ(clip->volume(), 100);
    clip->setVolume(40);
    // The volume set on the media is visible through its program media.
    EXPECT_EQ(dispatch()->programMedia(_show.countdownClip, kStageMode)->volume(), 40);
    EXPECT_EQ(dispatch()->programMedia(_show.keynoteSlides, kStageMode)->media()->kind(),
              md::kProgramMediaPresentation);
}

// Muting writes through to the media; a repeated mute emits nothing, and the preview copy keeps
// its own state.
TEST_F(ProgramMediaTest, MuteThroughTheProgramMediaIsTheMediasAndPerCopy) {
    SignalLog signals(_show.engine);
    const auto film = dispatch()->programMedia(_show.openingFilm, kStageMode);
    film->setMuted(true);
    film->setMuted(true);
    EXPECT_TRUE(film->isMuted());
    EXPECT_TRUE(_show.engine.mediaOfLayer(_show.openingFilm)->isMuted());
    EXPECT_FALSE(dispatch()->programMedia(_show.openingFilm, kPreviewMode)->isMuted());
    EXPECT_EQ(signals.take(), Events{"audio 1003 (4096)"});
}

// layerAt looks in the current program; 999 marks that no layer exists at that index in the
// current editing mode.
TEST_F(ProgramMediaTest, LayerAtListsEachCopysProgramMediaAtThatIndexOfTheCurrentProgram) {
    const uint64_t previewOnly = _show.engine.addLayer(
        _show.opening, layer("Preview caption", md::kProgramMediaImage), Copies::Preview);
    auto idsAt = [&](int32_t index, int32_t mode) {
        // Starts with a null entry, which programMedias must replace, since the loop below
        // dereferences every entry.
        std::vector<std::shared_ptr<IProgramMedia>> out{nullptr};
        const auto found = dispatch()->layerAt(index);
        if (!found) {
            return std::vector<uint64_t>{999};
        }
        found->programMedias(out, mode);
        std::vector<uint64_t> ids;
        for (const auto& programMedia : out) {
            ids.push_back(programMedia->id());
            EXPECT_EQ(programMedia->editingMode(), mode);
        }
        return ids;
    };
    EXPECT_EQ(idsAt(0, kStageMode), std::vector<uint64_t>{_show.openingFilm});
    EXPECT_EQ(idsAt(1, kPreviewMode), std::vector<uint64_t>{_show.openingLogo});
    // An unknown mode such as 7 yields an empty list rather than null.
    EXPECT_EQ(idsAt(1, 7), std::vector<uint64_t>{});
    // Index 2 exists in preview only; in stage mode the current program has no such layer.
    EXPECT_EQ(idsAt(2, kStageMode), std::vector<uint64_t>{999});
    // Index 2 exists only in preview, so it is found once preview is the editing mode; its stage
    // copy then lists nothing.
    _show.engine.outputLayoutMgr()->switchEditingMode(kPreviewMode);
    EXPECT_EQ(idsAt(2, kPreviewMode), std::vector<uint64_t>{previewOnly});
    EXPECT_EQ(idsAt(2, kStageMode), std::vector<uint64_t>{});
    EXPECT_EQ(idsAt(-1, kStageMode), std::vector<uint64_t>{999});
}

// programOwning takes a program media id, so a program id or an unknown mode gives null.
TEST_F(ProgramMediaTest, ProgramOwningFindsTheCopyHoldingTheProgramMedia) {
    EXPECT_EQ(dispatch()->programOwning(_show.keynoteSlides, kPreviewMode),
              _show.engine.program(_show.keynote, kPreviewMode));
    EXPECT_EQ(dispatch()->programOwning(_show.keynote, kStageMode), nullptr);
    EXPECT_EQ(dispatch()->programOwning(_show.keynoteSlides, 3), nullptr);
}

// Playing alone starts only that media in the named copy; repeated play or stop calls emit no
// further events.
TEST_F(ProgramMediaTest, AMediaPlayedAloneRunsWhileItsProgramDoesNot) {
    const auto logoMedia = _show.engine.mediaOfLayer(_show.openingLogo);
    SignalLog signals(_show.engine);
    dispatch()->playAlone(logo());
    dispatch()->playAlone(logo());
    EXPECT_EQ(logoMedia->playState(), kMediaPlaying);
    EXPECT_EQ(_show.state(_show.opening), static_cast<int32_t>(ProgramPlayState::Stopped));
    EXPECT_EQ(_show.mediaState(_show.openingFilm), kMediaStopped);
    EXPECT_EQ(_show.mediaState(_show.openingLogo, kPreviewMode), kMediaStopped);
    dispatch()->stopAlone(logo());
    dispatch()->stopAlone(logo());
    EXPECT_EQ(logoMedia->playState(), kMediaStopped);
    EXPECT_EQ(signals.take(), (Events{"media 1006 -> 1 (4096)", "media 1006 -> 0 (4096)"}));

    // Alone in a paused program, and back to pause with it; the program's own play takes over.
    _show.play(_show.opening);
    _show.pause(_show.opening);
    dispatch()->playAlone(logo());
    EXPECT_EQ(logoMedia->playState(), kMediaPlaying);
    dispatch()->stopAlone(logo());
    // Stopping alone inside a paused program returns the media to paused, not stopped.
    EXPECT_EQ(logoMedia->playState(), kMediaPaused);
    dispatch()->playAlone(logo());
    _show.play(_show.opening);
    // Once the program itself plays, it controls the media, so stopping the program stops the
    // media that was playing alone.
    _show.stop(_show.opening);
    EXPECT_EQ(logoMedia->playState(), kMediaStopped);
}

TEST_F(ProgramMediaTest, RequestsNamingNoProgramMediaChangeNothingAndWarn) {
    struct Case {
        std::function<void(Show&)> act;
        std::string warning;
    };
    // Each request names something that does not match, or a locked program, or an unknown mode.
    // Warnings name program media, program and group, and add "in preview" for preview requests.
    const std::vector<Case> cases = {
        {[](Show& s) {
             s.dispatch()->playAlone({s.main, s.opening, 4242, kStageMode});
         },
         "playAlone: no program media 4242 in program 1002 of group 1001"},
        {[](Show& s) {
             s.dispatch()->playAlone({s.breaks, s.opening, s.openingLogo, kStageMode});
         },
         "playAlone: no program media 1007 in program 1002 of group 1017"},
        {[](Show& s) {
             s.dispatch()->stopAlone({s.main, s.keynote, s.openingLogo, kPreviewMode});
         },
         "stopAlone: no program media 1007 in program 1009 of group 1001 in preview"},
        {[](Show& s) {
             s.dispatch()->deleteProgramMedia({s.main, 4242, s.openingLogo, kStageMode},
                                              kOriginStage);
         },
         "deleteProgramMedia: no program media 1007 in program 4242 of group 1001"},
        {[](Show& s) {
             s.dispatch()->deleteProgramMedia({s.main, s.keynote, s.keynoteSlides, kStageMode},
                                              kOriginStage);
         },
         "deleteProgramMedia: program 'Keynote' (1009) is locked"},
        {[](Show& s) { s.dispatch()->removeAllMedias(s.keynote, kStageMode, kOriginStage); },
         "removeAllMedias: program 'Keynote' (1009) is locked"},
        {[](Show& s) { s.dispatch()->removeAllMedias(4242, kPreviewMode, kOriginStage); },
         "removeAllMedias: no program 4242 in preview"},
        {[](Show& s) {
             // The countdown clip belongs to another program, so it is not found in the opening
             // program.
             s.dispatch()->seek({{s.opening, s.countdownClip, kOriginStage, 10}});
         },
         "seek: no program media 1020 in program 1002"},
        {[](Show& s) {
             s.dispatch()->seek({{s.countdown, s.countdownClip, 1, 10}});
         },
         "seek: ignored, unknown editing mode 1"},
        {[](Show& s) {
             s.dispatch()->playAlone({s.main, s.opening, s.openingLogo, 0});
         },
         "playAlone: ignored, unknown editing mode 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        Show show;
        SignalLog signals(show.engine);
        TK::testing::LogCapture log;
        // Each case must log exactly its warning and emit nothing; the checks after it confirm
        // that layers, play state and position are untouched.
        c.act(show);
        EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{c.warning});
        EXPECT_EQ(signals.take(), Events{});
        EXPECT_EQ(layerIds(show, show.keynote, kStageMode),
                  std::vector<uint64_t>{show.keynoteSlides});
        EXPECT_EQ(show.mediaState(show.openingLogo), kMediaStopped);
        EXPECT_EQ(show.engine.mediaOfLayer(show.countdownClip)->positionMs(), 0);
    }
}

// Seek moves only the copy named by each entry, clamps past the duration, and playing carries on
// from the new position.
TEST_F(ProgramMediaTest, SeekMovesTheMediaOfTheOriginsCopyAndPlaysOnFromThere) {
    _show.play(_show.countdown);
    SignalLog signals(_show.engine);
    _show.nowMs = 100;
    dispatch()->seek({{_show.countdown, _show.countdownClip, kOriginStage, 3000},
                      {_show.opening, _show.openingFilm, kOriginStage, 99999}});
    EXPECT_EQ(_show.engine.mediaOfLayer(_show.countdownClip)->positionMs(), 3000);
    // 99999 is past the end of the film, so the position is set to 10000.
    EXPECT_EQ(_show.engine.mediaOfLayer(_show.openingFilm)->positionMs(), 10000);
    _show.nowMs = 600;
    // Seeked to 3000 at nowMs 100, then 500 ms later the position reads 3500.
    EXPECT_EQ(_show.engine.mediaOfLayer(_show.countdownClip)->positionMs(), 3500);
    EXPECT_EQ(_show.engine.mediaOfLayer(_show.countdownClip, kPreviewMode)->positionMs(), 0);
    dispatch()->seek({{_show.countdown, _show.countdownClip, kPreviewMode, 1000}});
    EXPECT_EQ(_show.engine.mediaOfLayer(_show.countdownClip, kPreviewMode)->positionMs(), 1000);
    EXPECT_EQ(signals.take(),
              (Events{"property 1019 (4096)", "property 1003 (4096)", "property 1019 (4097)"}));
}

// The deletion is announced before the layer goes, then the patch removal; the origin value
// appears as "from 1".
TEST_F(ProgramMediaTest, DeletingALayerAnnouncesItThenTakesItAndItsPatchAway) {
    const uint64_t caption =
        _show.engine.addLayer(_show.opening, layer("Caption", md::kProgramMediaImage));
    SignalLog signals(_show.engine);
    dispatch()->deleteProgramMedia(logo(), kOriginStage);
    EXPECT_EQ(signals.take(),
              (Events{"deleting 1007 'Logo' of 1002 (4096) from 1", "patch deleted 1002"}));
    EXPECT_EQ(layerIds(_show, _show.opening, kStageMode),
              (std::vector<uint64_t>{_show.openingFilm, caption}));
    // The caption added as the third layer keeps patch 1025 and moves down to index 1.
    EXPECT_EQ(patchIds(_show, _show.opening, kStageMode), (std::vector<uint64_t>{1005, 1025}));
    // The layer above moves down a level; the preview copy keeps its layer.
    EXPECT_EQ(_show.engine.program(_show.opening)->layout()->patchManager()->patchAt(1)->level(),
              2);
    EXPECT_EQ(layerIds(_show, _show.opening, kPreviewMode).size(), 3u);
    EXPECT_EQ(dispatch()->programMedia(_show.openingLogo, kStageMode), nullptr);
    EXPECT_EQ(dispatch()->layerIndexOf(caption), 1);
    // Gone: a second request finds nothing.
    dispatch()->deleteProgramMedia(logo(), kOriginStage);
    EXPECT_EQ(signals.take(), Events{});
}

// A slot on the about-to-be-deleted signal removes the whole stage program; the deletion must then
// end without a warning.
TEST_F(ProgramMediaTest, ASlotMayRemoveTheProgramBeforeTheLayerGoes) {
    sigslot::scoped_connection first = dispatch()->programMediaAboutToBeDeleted.connect(
        [&](const md::STDeleteProgramMediaInfo&, md::ProgramMediaOrigin) {
            _show.engine.removeProgram(_show.opening, Copies::Stage);
        });
    TK::testing::LogCapture log;
    dispatch()->deleteProgramMedia(logo(), kOriginStage);
    EXPECT_EQ(_show.engine.program(_show.opening, kStageMode), nullptr);
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
}

// One announcement per layer, then a single patch deleted event for the program; the stage copy
// keeps its two layers.
TEST_F(ProgramMediaTest, RemovingAllMediasAnnouncesEachAsABatchAndEmptiesTheCopy) {
    SignalLog signals(_show.engine);
    dispatch()->removeAllMedias(_show.opening, kPreviewMode, kOriginStage);
    EXPECT_EQ(signals.take(),
              (Events{"deleting 1004 'Opening film' of 1002 (4097) from 2",
                      "deleting 1007 'Logo' of 1002 (4097) from 2", "patch deleted 1002"}));
    EXPECT_TRUE(layerIds(_show, _show.opening, kPreviewMode).empty());
    EXPECT_TRUE(patchIds(_show, _show.opening, kPreviewMode).empty());
    EXPECT_EQ(layerIds(_show, _show.opening, kStageMode).size(), 2u);
    // Nothing left: nothing announced.
    dispatch()->removeAllMedias(_show.opening, kPreviewMode, kOriginStage);
    EXPECT_EQ(signals.take(), Events{});
}

}  // namespace
