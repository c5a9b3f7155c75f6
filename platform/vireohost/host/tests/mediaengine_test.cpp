/*
 * Tests the media engine, mostly through the Show fixture from engineshow.h. Show builds two
 * groups of programs, layers and patches whose ids all come from one counter starting at 1001, and
 * its nowMs drives the media clock. Each test changes the engine through build calls, the program
 * dispatch, the output layout manager and the global control, then checks three things: state, the
 * engine signals recorded by SignalLog as strings, and the log lines collected by LogCapture.
 * SignalLog::take() returns only what was recorded since the previous take, so where a SignalLog
 * is created decides which events a test sees. Every program exists as a stage copy and a preview
 * copy under the same ids; most checks compare the two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include <tkspdlog/testing/logcapture.h>
#include <vireohost/mediaengine.h>

#include "engineshow.h"

namespace {

using orla::mediadispatch::IProgram;
using orla::mediadispatch::IProgramGroup;
using orla::mediadispatch::IProgramMedia;
using orla::mediadispatch::kPreviewMode;
using orla::mediadispatch::kProgramMediaImage;
using orla::mediadispatch::kProgramMediaLiveInput;
using orla::mediadispatch::kProgramMediaPresentation;
using orla::mediadispatch::kProgramMediaVideo;
using orla::mediadispatch::kStageMode;
using orla::mediadispatch::ProgramRequest;
using vireo::host::Copies;
using vireo::host::EngineMedia;
using vireo::host::LayerSpec;
using vireo::host::MediaEngine;
using vireo::host::ProgramSpec;
using vireo::host::testing::Events;
using vireo::host::testing::layer;
using vireo::host::testing::Show;
using vireo::host::testing::SignalLog;

using vireo::host::testing::kMediaPaused;
using vireo::host::testing::kMediaPlaying;
using vireo::host::testing::kMediaStopped;
using vireo::host::testing::kProgramPaused;
using vireo::host::testing::kProgramPlaying;
using vireo::host::testing::kProgramStopped;

// Keeps the order of the input, so comparing against a list of layer ids also checks the order in
// which the dispatch listed the layers.
std::vector<uint64_t> idsOf(const std::vector<std::shared_ptr<IProgramMedia>>& medias) {
    std::vector<uint64_t> ids;
    for (const auto& media : medias) {
        ids.push_back(media->id());
    }
    return ids;
}

// Traces the shared counter. The opening film's media takes 1003 before its layer takes 1004, and
// the layer's patch takes 1005 afterwards. Groups, programs, medias, layers and patches therefore
// interleave in one sequence, and inserting a build step in Show shifts every later id.
TEST(MediaEngineBuildTest, IdsComeFromOneCounterInBuildOrder) {
    Show show;
    EXPECT_EQ(show.main, 1001u);
    EXPECT_EQ(show.opening, 1002u);
    EXPECT_EQ(show.openingFilm, 1004u);
    // mediaOfLayer takes a layer id and returns the media it shows. That media was numbered just
    // before its layer.
    EXPECT_EQ(show.engine.mediaOfLayer(show.openingFilm)->id(), 1003u);
    EXPECT_EQ(show.engine.program(show.opening)->layout()->patchManager()->patchAt(0)->id(), 1005u);
    EXPECT_EQ(show.openingLogo, 1007u);
    EXPECT_EQ(show.keynote, 1009u);
    EXPECT_EQ(show.finale, 1013u);
    EXPECT_EQ(show.breaks, 1017u);
    EXPECT_EQ(show.countdown, 1018u);
    EXPECT_EQ(show.countdownClip, 1020u);
    EXPECT_EQ(show.empty, 1022u);
    // Two groups, Main and Breaks. The five programs are opening, keynote, finale, countdown and
    // empty.
    EXPECT_EQ(show.engine.groupCount(), 2u);
    EXPECT_EQ(show.engine.programCount(), 5u);
    // The preview copies share the ids of the stage copies.
    EXPECT_EQ(show.engine.programCount(kPreviewMode), 5u);
    EXPECT_EQ(show.engine.mediaOfLayer(show.openingFilm, kPreviewMode)->id(), 1003u);
    EXPECT_EQ(
        show.engine.program(show.opening, kPreviewMode)->layout()->patchManager()->patchAt(0)->id(),
        1005u);
}

// The refused steps return 0 and consume no id. The proof is that addGroup, right after the last
// built id 1022, still gets 1023. The warnings come back in call order, one per refused call.
TEST(MediaEngineBuildTest, RefusedBuildStepsTakeNoIdAndWarn) {
    TK::testing::LogCapture log;
    Show show;
    EXPECT_EQ(show.engine.addProgram(4242, {"Lost", false, false}), 0u);
    EXPECT_EQ(show.engine.addLayer(4242, layer("Lost", kProgramMediaVideo)), 0u);
    // Kind 9 and kind 0 are both refused, so 0 is not accepted as a default kind.
    EXPECT_EQ(show.engine.addLayer(show.empty, layer("Odd", 9)), 0u);
    EXPECT_EQ(show.engine.addLayer(show.empty, layer("Odd", 0)), 0u);
    EXPECT_EQ(show.engine.addGroup("Next"), 1023u);
    EXPECT_EQ(log.messages(spdlog::level::warn),
              (std::vector<std::string>{"addProgram: no group 4242", "addLayer: no program 4242",
                                        "addLayer: layer 'Odd' has unknown kind 9",
                                        "addLayer: layer 'Odd' has unknown kind 0"}));
}

// Starts from an empty engine to watch the stage get its first program. Only the first program of
// the first group goes on stage. Later additions, in either group, leave it in place.
TEST(MediaEngineBuildTest, AddingEmitsAddedSignalsAndFirstProgramGoesOnStage) {
    MediaEngine engine;
    SignalLog signals(engine);
    const auto dispatch = engine.programDispatch();
    EXPECT_EQ(dispatch->currentProgram(kStageMode), nullptr);
    // With no groups, the current group id reads as 0 rather than failing.
    EXPECT_EQ(dispatch->currentGroupId(), 0u);

    const uint64_t first = engine.addGroup("First");
    const uint64_t second = engine.addGroup("Second");
    // Adding the second group does not move the current group off the first one.
    EXPECT_EQ(dispatch->currentGroupId(), first);
    // A program in a later group does not go on stage: only the first group's first does.
    const uint64_t elsewhere = engine.addProgram(second, {"Elsewhere", false, false});
    EXPECT_EQ(dispatch->currentProgram(kStageMode), nullptr);
    const uint64_t opener = engine.addProgram(first, {"Opener", false, false});
    // Follower takes opener + 1 because no layers were built in between. Only the stage copy
    // announces it, and it does not displace Opener.
    engine.addProgram(first, {"Follower", false, false});
    EXPECT_EQ(dispatch->currentProgram(kStageMode)->id(), opener);
    EXPECT_EQ(dispatch->currentProgram(kPreviewMode)->id(), opener);
    // Announced once, as the stage copy; each mode's current program is set.
    EXPECT_EQ(
        signals.take(),
        (Events{fmt::format("group added {}", first), fmt::format("group added {}", second),
                fmt::format("program added {} (4096)", elsewhere),
                fmt::format("program added {} (4096)", opener),
                fmt::format("current {} (4096)", opener), fmt::format("current {} (4097)", opener),
                fmt::format("program added {} (4096)", opener + 1)}));
}

// A layer added to a program that is already playing starts playing at once, without a separate
// play request.
TEST(MediaEngineBuildTest, LayerAddedToAPlayingProgramPlaysWithIt) {
    Show show;
    show.play(show.empty);
    const uint64_t added = show.engine.addLayer(show.empty, layer("Late", kProgramMediaVideo, 100));
    EXPECT_EQ(show.mediaState(added), kMediaPlaying);
}

// The build clamps rather than refuses. A volume of 250 is read back as 100, and a duration of -5
// ms as 0.
TEST(MediaEngineBuildTest, OutOfRangeLayerValuesAreClamped) {
    Show show;
    LayerSpec loud = layer("Loud", kProgramMediaVideo, -5);
    loud.volume = 250;
    const auto media = show.engine.mediaOfLayer(show.engine.addLayer(show.empty, loud));
    EXPECT_EQ(media->volume(), 100);
    EXPECT_EQ(media->durationMs(), 0);
}

// Resources are keyed by an id the caller chooses, not by the shared counter. An id of 0 or one
// already taken is refused, and so is an unknown kind. Out-of-range duration and page count are
// clamped with a warning, and the resource is still accepted.
TEST(MediaEngineBuildTest, ResourcesNeedAnIdOfTheirOwnAndAKnownKindAndLayersAKnownResource) {
    Show show;
    const auto resource = [](uint64_t id, int32_t kind, int64_t durationMs = 0) {
        vireo::host::ResourceSpec spec;
        // Assigns only the MediaSpec base part, so name, kind and duration come from layer() and
        // the resource-specific fields keep their defaults until set below.
        static_cast<vireo::host::MediaSpec&>(spec) = layer("Res", kind, durationMs);
        spec.id = id;
        return spec;
    };
    TK::testing::LogCapture log;
    auto deck = resource(8, kProgramMediaPresentation, -5);
    deck.pageCount = 0;
    EXPECT_TRUE(show.engine.addResource(deck));
    // Refused even though the kind differs: the id alone decides.
    EXPECT_FALSE(show.engine.addResource(resource(8, kProgramMediaImage)));
    EXPECT_FALSE(show.engine.addResource(resource(0, kProgramMediaImage)));
    EXPECT_FALSE(show.engine.addResource(resource(9, 5)));
    // The refused resource with id 9 was not stored, so the layer below that points at it must be
    // refused.
    EXPECT_FALSE(show.engine.resource(9));
    // Read back as a layer showing it would get it.
    const auto kept = show.engine.resource(8);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->kind, kProgramMediaPresentation);
    EXPECT_EQ(kept->durationMs, 0);
    // A page count of 0 is clamped up to 1, and the duration of -5 ms to 0.
    EXPECT_EQ(kept->pageCount, 1);
    LayerSpec lost = layer("Lost", kProgramMediaImage);
    lost.resourceId = 9;
    EXPECT_EQ(show.engine.addLayer(show.empty, lost), 0u);
    EXPECT_EQ(
        log.messages(spdlog::level::warn),
        (std::vector<std::string>{"addResource: resource 'Res' duration -5 ms / pages 0 clamped",
                                  "addResource: resource 'Res' has id 8, which is 0 or taken",
                                  "addResource: resource 'Res' has id 0, which is 0 or taken",
                                  "addResource: resource 'Res' has unknown kind 5",
                                  "addLayer: layer 'Lost' shows unknown resource 9"}));
}

// Gives every test its own freshly built Show, so play state, current program and editing mode
// start from the build defaults.
class MediaEngineTest : public ::testing::Test {
protected:
    // Forwards to the Show, so tests use the same dispatch object the Show holds.
    std::shared_ptr<vireo::host::ProgramDispatch> dispatch() const { return _show.dispatch(); }

    Show _show;
};

TEST_F(MediaEngineTest, LookupsFindTheCopyOfTheAskedEditingMode) {
    const auto dispatch = this->dispatch();
    // Runs the same lookups against both copies. Each copy must report its own editing mode while
    // keeping the same ids and names.
    for (const int32_t mode : {kStageMode, kPreviewMode}) {
        SCOPED_TRACE(mode);
        const auto opening = dispatch->programById(_show.opening, mode);
        ASSERT_NE(opening, nullptr);
        EXPECT_EQ(opening, _show.engine.program(_show.opening, mode));
        EXPECT_EQ(opening->name(), "Opening");
        EXPECT_EQ(opening->groupId(), _show.main);
        EXPECT_EQ(opening->editingMode(), mode);
        EXPECT_EQ(dispatch->currentProgram(mode), opening);
        const auto clip = dispatch->programMedia(_show.countdownClip, mode);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name(), "Countdown clip");
        EXPECT_EQ(clip->kind(), kProgramMediaVideo);
        EXPECT_EQ(clip->editingMode(), mode);
        // The clip layer 1020 shows media 1019, numbered just before it.
        EXPECT_EQ(clip->media()->id(), 1019u);
        EXPECT_EQ(clip->media(), _show.engine.media(1019, mode));
        EXPECT_EQ(_show.engine.mediaOfLayer(_show.countdownClip, mode)->editingMode(), mode);
    }
    // Same ids, separate objects all the way down.
    const auto stage = _show.engine.program(_show.opening, kStageMode);
    const auto preview = _show.engine.program(_show.opening, kPreviewMode);
    EXPECT_NE(stage, preview);
    EXPECT_NE(stage->medias()[0], preview->medias()[0]);
    EXPECT_NE(stage->medias()[0]->media(), preview->medias()[0]->media());
    EXPECT_NE(stage->layout(), preview->layout());
    EXPECT_NE(stage->layout()->patchManager()->patchAt(0),
              preview->layout()->patchManager()->patchAt(0));

    // Modes 0, 1 and 4098 are not editing modes, so lookups under them return null instead of
    // falling back to a copy.
    EXPECT_EQ(dispatch->programById(_show.opening, 0), nullptr);
    EXPECT_EQ(dispatch->currentProgram(1), nullptr);
    EXPECT_EQ(dispatch->programMedia(_show.countdownClip, 4098), nullptr);
    // Ids are typed by lookup. A layer id asked for as a program, or a program id asked for as a
    // layer, finds nothing.
    EXPECT_EQ(dispatch->programById(_show.openingFilm, kStageMode), nullptr);
    EXPECT_EQ(dispatch->programMedia(_show.opening, kStageMode), nullptr);
    EXPECT_EQ(_show.engine.program(4242), nullptr);
    EXPECT_EQ(_show.engine.program(_show.opening, 4098), nullptr);
    EXPECT_EQ(_show.engine.media(1019)->name(), "Countdown clip");
    EXPECT_EQ(_show.engine.media(1019, 0), nullptr);
    // media() takes a media id, so the clip's layer id 1020 finds nothing here, while
    // mediaOfLayer() takes the layer id.
    EXPECT_EQ(_show.engine.media(_show.countdownClip), nullptr);
    EXPECT_EQ(_show.engine.mediaOfLayer(1019), nullptr);
    EXPECT_EQ(_show.engine.mediaOfLayer(_show.countdownClip, 1), nullptr);
    EXPECT_EQ(_show.engine.programCount(1), 0u);
}

TEST_F(MediaEngineTest, GroupsAreListedInOrderWithTheirPrograms) {
    const auto dispatch = this->dispatch();
    // Starts with one empty entry. Ending with exactly two shows that programGroups replaces the
    // vector's contents rather than appending to them.
    std::vector<std::weak_ptr<IProgramGroup>> groups{std::weak_ptr<IProgramGroup>()};
    dispatch->programGroups(groups);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].lock()->name(), "Main");
    EXPECT_EQ(groups[1].lock()->id(), _show.breaks);
    EXPECT_EQ(dispatch->programGroup(_show.breaks), groups[1].lock());
    EXPECT_EQ(dispatch->programGroup(_show.opening), nullptr);
    EXPECT_EQ(dispatch->groupIndex(dispatch->programGroup(_show.main)), 0);
    EXPECT_EQ(dispatch->groupIndex(dispatch->programGroup(_show.breaks)), 1);
    EXPECT_EQ(dispatch->groupIndex(nullptr), -1);
    Show other;
    // The other Show has a group with the same id 1001, yet its index here is -1. groupIndex
    // matches the group object of this engine, not an id.
    EXPECT_EQ(dispatch->groupIndex(other.dispatch()->programGroup(other.main)), -1);

    const auto main = dispatch->programGroup(_show.main);
    std::vector<std::weak_ptr<IProgram>> programs;
    main->programs(programs, kPreviewMode);
    std::vector<uint64_t> ids;
    for (const auto& program : programs) {
        ids.push_back(program.lock()->id());
    }
    EXPECT_EQ(ids, (std::vector<uint64_t>{_show.opening, _show.keynote, _show.finale}));
    // The unknown mode 1 empties the vector, which held three entries from the previous call.
    main->programs(programs, 1);
    EXPECT_TRUE(programs.empty());
    EXPECT_EQ(main->indexOf(_show.finale, kStageMode), 2);
    EXPECT_EQ(main->indexOf(_show.countdown, kStageMode), -1);
    EXPECT_EQ(main->indexOf(_show.finale, 1), -1);
}

// programIdAt returns 0 both for an index outside [0, size) and for a group id it does not know. A
// program id passed as the group counts as unknown.
TEST_F(MediaEngineTest, ProgramIdAtIsZeroOutOfRange) {
    struct Case {
        uint64_t group;
        int32_t index;
        uint64_t expected;
    };
    const Case cases[] = {
        {_show.main, 0, _show.opening},
        {_show.main, 2, _show.finale},
        {_show.main, 3, 0},
        {_show.main, -1, 0},
        {_show.breaks, 1, _show.empty},
        {4242, 0, 0},
        {_show.opening, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dispatch()->programIdAt(c.group, c.index), c.expected)
            << "group " << c.group << " index " << c.index;
    }
}

// Covers each play state combined with each action. Repeating the current state, or pausing or
// stopping a stopped program, emits nothing. Real changes signal both layer medias in id order,
// then the program. As the table pairs them, a media moves to 1 for playing, 3 for paused and 0
// for stopped, and a program to 2, 3 and 0.
TEST_F(MediaEngineTest, PlayPauseStopMoveProgramAndMediasAndSignalOnlyChanges) {
    enum class Action { Play, Pause, Stop };
    struct Case {
        const char* what;
        std::vector<Action> before;
        Action action;
        int32_t programState;
        int32_t mediaState;
        Events events;
    };
    const Events toPlaying{"media 1003 -> 1 (4096)", "media 1006 -> 1 (4096)",
                           "program 1002 -> 2 (4096)"};
    const Events toPaused{"media 1003 -> 3 (4096)", "media 1006 -> 3 (4096)",
                          "program 1002 -> 3 (4096)"};
    const Events toStopped{"media 1003 -> 0 (4096)", "media 1006 -> 0 (4096)",
                           "program 1002 -> 0 (4096)"};
    const std::vector<Action> playing{Action::Play};
    const std::vector<Action> paused{Action::Play, Action::Pause};
    const Case cases[] = {
        {"play stopped", {}, Action::Play, kProgramPlaying, kMediaPlaying, toPlaying},
        {"pause stopped", {}, Action::Pause, kProgramStopped, kMediaStopped, {}},
        {"stop stopped", {}, Action::Stop, kProgramStopped, kMediaStopped, {}},
        {"play playing", playing, Action::Play, kProgramPlaying, kMediaPlaying, {}},
        {"pause playing", playing, Action::Pause, kProgramPaused, kMediaPaused, toPaused},
        {"stop playing", playing, Action::Stop, kProgramStopped, kMediaStopped, toStopped},
        {"play paused", paused, Action::Play, kProgramPlaying, kMediaPlaying, toPlaying},
        {"pause paused", paused, Action::Pause, kProgramPaused, kMediaPaused, {}},
        {"stop paused", paused, Action::Stop, kProgramStopped, kMediaStopped, toStopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Show per case keeps one case's play state from leaking into the next.
        Show show;
        auto apply = [&](Action action) {
            switch (action) {
                case Action::Play:
                    show.play(show.opening);
                    break;
                case Action::Pause:
                    show.pause(show.opening);
                    break;
                case Action::Stop:
                    show.stop(show.opening);
                    break;
            }
        };
        for (const Action action : c.before) {
            apply(action);
        }
        // Created after the before steps, so only the signals of the action under test are
        // recorded.
        SignalLog signals(show.engine);
        apply(c.action);
        EXPECT_EQ(show.state(show.opening), c.programState);
        EXPECT_EQ(show.mediaState(show.openingFilm), c.mediaState);
        EXPECT_EQ(show.mediaState(show.openingLogo), c.mediaState);
        EXPECT_EQ(signals.take(), c.events);
    }
}

// Keynote is paused when countdown, in the other group, is played. Keynote is stopped first: its
// media, then the program. The stage then moves to countdown before countdown's media starts.
// Opening was already stopped by the second play, so it emits nothing here.
TEST_F(MediaEngineTest, PlayPutsTheProgramOnStageAndStopsEveryOther) {
    _show.play(_show.opening);
    _show.play(_show.keynote);
    _show.pause(_show.keynote);
    SignalLog signals(_show.engine);
    _show.play(_show.countdown);
    EXPECT_EQ(signals.take(),
              (Events{"media 1010 -> 0 (4096)", "program 1009 -> 0 (4096)", "current 1018 (4096)",
                      "media 1019 -> 1 (4096)", "program 1018 -> 2 (4096)"}));
    EXPECT_EQ(_show.state(_show.opening), kProgramStopped);
    EXPECT_EQ(_show.state(_show.keynote), kProgramStopped);
    EXPECT_EQ(_show.state(_show.countdown), kProgramPlaying);
    EXPECT_EQ(dispatch()->currentProgram(kStageMode)->id(), _show.countdown);
    // Playing a program in another group also moves the current group.
    EXPECT_EQ(dispatch()->currentGroupId(), _show.breaks);
}

// Each case starts from a fresh Show with opening playing on stage. A refused request must leave
// that untouched, emit no signal and log exactly one warning.
TEST_F(MediaEngineTest, RequestsForUnknownProgramsOrModesChangeNothingAndWarn) {
    struct Case {
        std::function<void(Show&)> act;
        std::string warning;
    };
    auto request = [](uint64_t programId, int32_t mode) {
        ProgramRequest r;
        r.programId = programId;
        r.editingMode = mode;
        return r;
    };
    const std::vector<Case> cases = {
        {[&](Show& s) { s.dispatch()->play(request(4242, kStageMode)); }, "play: no program 4242"},
        {[&](Show& s) { s.dispatch()->pause(request(4242, kStageMode)); },
         "pause: no program 4242"},
        {[&](Show& s) { s.dispatch()->stop(request(4242, kStageMode)); }, "stop: no program 4242"},
        {[&](Show& s) { s.dispatch()->play(request(s.keynote, 7)); },
         "play: ignored, unknown editing mode 7"},
        {[&](Show& s) { s.dispatch()->stop(request(s.opening, 0)); },
         "stop: ignored, unknown editing mode 0"},
        {[](Show& s) { s.dispatch()->select(s.main, 4242); },
         "select: no program 4242 in group 1001"},
        {[](Show& s) { s.dispatch()->select(s.breaks, s.keynote); },
         "select: no program 1009 in group 1017"},
        {[](Show& s) { s.dispatch()->globalPlay(1, 0); },
         "globalPlay: ignored, unknown editing mode 1"},
        {[](Show& s) { s.dispatch()->globalStop(4098); },
         "globalStop: ignored, unknown editing mode 4098"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        Show show;
        show.play(show.opening);
        SignalLog signals(show.engine);
        TK::testing::LogCapture log;
        c.act(show);
        EXPECT_EQ(signals.take(), Events{});
        EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{c.warning});
        EXPECT_EQ(show.dispatch()->currentProgram(kStageMode)->id(), show.opening);
        EXPECT_EQ(show.state(show.opening), kProgramPlaying);
    }
}

// select moves only the stage. Opening keeps playing although it is no longer current, and keynote
// stays stopped.
TEST_F(MediaEngineTest, SelectChangesTheStageButNoPlayState) {
    _show.play(_show.opening);
    SignalLog signals(_show.engine);
    dispatch()->select(_show.main, _show.keynote);
    // The repeated select leaves the stage where it already is, so it emits no second current
    // event.
    dispatch()->select(_show.main, _show.keynote);
    EXPECT_EQ(signals.take(), Events{"current 1009 (4096)"});
    EXPECT_EQ(dispatch()->currentProgram(kStageMode)->id(), _show.keynote);
    EXPECT_EQ(_show.state(_show.opening), kProgramPlaying);
    EXPECT_EQ(_show.state(_show.keynote), kProgramStopped);
    dispatch()->select(_show.breaks, _show.empty);
    // Selecting in another group also makes that group current.
    EXPECT_EQ(dispatch()->currentGroupId(), _show.breaks);
}

// Neighbours are looked up only inside the given group. The first program has no previous and the
// last has no next. A program outside the group, or an unknown group, yields none.
TEST_F(MediaEngineTest, NeighboursStopAtTheEndsOfTheirGroup) {
    struct Case {
        uint64_t group;
        uint64_t program;
        uint64_t next;
        uint64_t previous;
    };
    const Case cases[] = {
        {_show.main, _show.opening, _show.keynote, 0},
        {_show.main, _show.keynote, _show.finale, _show.opening},
        {_show.main, _show.finale, 0, _show.keynote},
        {_show.breaks, _show.countdown, _show.empty, 0},
        {_show.breaks, _show.empty, 0, _show.countdown},
        {_show.main, _show.countdown, 0, 0},
        {4242, _show.opening, 0, 0},
        {_show.main, 4242, 0, 0},
    };
    auto idOf = [](const std::shared_ptr<IProgram>& program) {
        return program ? program->id() : uint64_t{0};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("group {} program {}", c.group, c.program));
        // Next is asked of the stage copies and previous of the preview copies. Both copies hold
        // their programs in the same order, so one table serves both.
        EXPECT_EQ(idOf(dispatch()->nextProgram(c.group, c.program, kStageMode)), c.next);
        EXPECT_EQ(idOf(dispatch()->previousProgram(c.group, c.program, kPreviewMode)), c.previous);
        EXPECT_EQ(dispatch()->nextProgram(c.group, c.program, 3), nullptr);
    }
}

// Global commands act on whatever is current on stage. Their history is checked in one combined
// event list at the end.
TEST_F(MediaEngineTest, GlobalPlayPauseStopActOnTheStageAndEveryProgram) {
    SignalLog signals(_show.engine);
    dispatch()->globalPlay(kStageMode, 0);
    EXPECT_EQ(_show.state(_show.opening), kProgramPlaying);
    dispatch()->globalPause(kStageMode, 0);
    EXPECT_EQ(_show.state(_show.opening), kProgramPaused);
    // Already paused, so this second pause adds no events.
    dispatch()->globalPause(kStageMode, 0);
    dispatch()->select(_show.main, _show.keynote);
    // Keynote is now current. Playing it stops the paused opening first, giving opening's three
    // stop events before keynote's play events.
    dispatch()->globalPlay(kStageMode, 0);
    EXPECT_EQ(_show.state(_show.opening), kProgramStopped);
    EXPECT_EQ(_show.state(_show.keynote), kProgramPlaying);
    dispatch()->globalStop(kStageMode);
    EXPECT_EQ(_show.state(_show.keynote), kProgramStopped);
    // Nothing is playing any more, so this second stop adds no events.
    dispatch()->globalStop(kStageMode);
    EXPECT_EQ(
        signals.take(),
        (Events{"media 1003 -> 1 (4096)", "media 1006 -> 1 (4096)", "program 1002 -> 2 (4096)",
                "media 1003 -> 3 (4096)", "media 1006 -> 3 (4096)", "program 1002 -> 3 (4096)",
                "current 1009 (4096)", "media 1003 -> 0 (4096)", "media 1006 -> 0 (4096)",
                "program 1002 -> 0 (4096)", "media 1010 -> 1 (4096)", "program 1009 -> 2 (4096)",
                "media 1010 -> 0 (4096)", "program 1009 -> 0 (4096)"}));
}

// In an empty engine only globalPlay complains about having no stage. globalPause and globalStop
// do nothing without a warning.
TEST(MediaEngineEmptyTest, EmptyShowHasNoStageNoLayersAndRefusesGlobalPlay) {
    TK::testing::LogCapture log;
    MediaEngine engine;
    const auto dispatch = engine.programDispatch();
    std::vector<std::shared_ptr<IProgramMedia>> layers;
    dispatch->layers(layers);
    EXPECT_TRUE(layers.empty());
    EXPECT_EQ(dispatch->layerIndexOf(1001), -1);
    EXPECT_EQ(dispatch->programIdAt(1001, 0), 0u);
    dispatch->globalPlay(kStageMode, 0);
    dispatch->globalPause(kStageMode, 0);
    dispatch->globalStop(kStageMode);
    EXPECT_EQ(log.messages(spdlog::level::warn),
              std::vector<std::string>{"globalPlay: no program on stage"});
}

// layers() lists the layers of the stage's current program in patch order. layerIndexOf takes
// layer ids and gives -1 for layers of other programs.
TEST_F(MediaEngineTest, LayersAreTheStageProgramsInPatchOrder) {
    std::vector<std::shared_ptr<IProgramMedia>> layers;
    dispatch()->layers(layers);
    EXPECT_EQ(idsOf(layers), (std::vector<uint64_t>{_show.openingFilm, _show.openingLogo}));
    EXPECT_EQ(dispatch()->layerIndexOf(_show.openingFilm), 0);
    EXPECT_EQ(dispatch()->layerIndexOf(_show.openingLogo), 1);
    EXPECT_EQ(dispatch()->layerIndexOf(_show.keynoteSlides), -1);
    EXPECT_EQ(dispatch()->layerIndexOf(1005), -1);  // a patch id, not a program media id

    // After select, the same calls answer for keynote, and opening's layers drop out.
    dispatch()->select(_show.main, _show.keynote);
    dispatch()->layers(layers);
    EXPECT_EQ(idsOf(layers), std::vector<uint64_t>{_show.keynoteSlides});
    EXPECT_EQ(dispatch()->layerIndexOf(_show.keynoteSlides), 0);
    EXPECT_EQ(dispatch()->layerIndexOf(_show.openingLogo), -1);
}

// Patch levels start at 1 within each program, so keynote's first patch is level 1 again. The film
// patch is ratio-locked, with a ratio of 1280 / 720 from its size. The unlocked logo patch reports
// lockMode -1.
TEST_F(MediaEngineTest, PatchesCarryLayerGeometryAndLevelsCountFromOnePerProgram) {
    const auto layouts = _show.engine.outputLayoutMgr();
    const auto layout = layouts->layout(_show.opening);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->programId(), _show.opening);
    const auto patches = layout->patchManager();
    ASSERT_EQ(patches->patchCount(), 2);
    const auto film = patches->patchAt(0);
    EXPECT_EQ(film->id(), 1005u);
    EXPECT_EQ(film->programMediaId(), _show.openingFilm);
    const auto filmPlace = film->geometry();
    EXPECT_EQ(vireo::host::testing::placeOf(filmPlace), "10 20 1280 720 90");
    EXPECT_EQ(film->level(), 1);
    EXPECT_TRUE(film->isLocked());
    EXPECT_TRUE(filmPlace.ratioLocked);
    EXPECT_EQ(filmPlace.lockMode, 0);
    EXPECT_FLOAT_EQ(filmPlace.ratio, 1280.0f / 720.0f);
    const auto logo = patches->patchAt(1);
    EXPECT_EQ(logo->programMediaId(), _show.openingLogo);
    EXPECT_EQ(logo->level(), 2);
    EXPECT_FALSE(logo->isLocked());
    EXPECT_FALSE(logo->geometry().ratioLocked);
    EXPECT_EQ(logo->geometry().lockMode, -1);
    EXPECT_EQ(patches->patchAt(2), nullptr);
    EXPECT_EQ(patches->patchAt(-1), nullptr);
    // The patch manager's indexOf takes a patch id, here the logo patch 1008. The logo's layer id
    // finds nothing.
    EXPECT_EQ(patches->indexOf(1008), 1);
    EXPECT_EQ(patches->indexOf(_show.openingLogo), -1);
    EXPECT_EQ(layouts->layout(_show.keynote)->patchManager()->patchAt(0)->level(), 1);
    // A program without layers still has a layout, with zero patches. An unknown program has no
    // layout at all.
    EXPECT_EQ(layouts->layout(_show.empty)->patchManager()->patchCount(), 0);
    EXPECT_EQ(layouts->layout(4242), nullptr);
}

// Finale was built with the follow flag set and opening without it. An unknown program reads as
// false.
TEST_F(MediaEngineTest, FollowsCurrentProgramIsTheProgramsFlag) {
    const auto layouts = _show.engine.outputLayoutMgr();
    EXPECT_TRUE(layouts->followsCurrentProgram(_show.finale));
    EXPECT_FALSE(layouts->followsCurrentProgram(_show.opening));
    EXPECT_FALSE(layouts->followsCurrentProgram(4242));
}

// The mode is shared with the dispatch. A switch to the mode already active emits nothing, and the
// unknown mode 5 is ignored, so two signals come out of four calls.
TEST_F(MediaEngineTest, EditingModeSwitchSignalsOnceAndIgnoresUnknownModes) {
    SignalLog signals(_show.engine);
    const auto layouts = _show.engine.outputLayoutMgr();
    EXPECT_EQ(layouts->editingMode(), kStageMode);
    layouts->switchEditingMode(kPreviewMode);
    layouts->switchEditingMode(kPreviewMode);
    EXPECT_EQ(layouts->editingMode(), kPreviewMode);
    EXPECT_EQ(dispatch()->editingMode(), kPreviewMode);
    layouts->switchEditingMode(5);
    EXPECT_EQ(layouts->editingMode(), kPreviewMode);
    layouts->switchEditingMode(kStageMode);
    EXPECT_EQ(dispatch()->editingMode(), kStageMode);
    EXPECT_EQ(signals.take(), (Events{"mode 4097", "mode 4096"}));
}

// Position grows with the clock only while playing. The clip plays from 1000, so at 2500 it reads
// 1500. The pause at 3000 holds 2000 until play resumes at 9000. At 10000 it reads 3000, and at
// 20000 it is capped at the clip's 5000 ms. Stop resets it to 0, and replaying at 30000 gives 250
// at 30250.
TEST_F(MediaEngineTest, MediaPositionFollowsTheClockWhilePlaying) {
    enum class Step { Play, Pause, Stop, Wait };
    struct Case {
        Step step;
        int64_t nowMs;
        int64_t positionMs;
    };
    // Countdown clip: 5000 ms.
    const Case steps[] = {
        {Step::Wait, 700, 0},      {Step::Play, 1000, 0},     {Step::Wait, 2500, 1500},
        {Step::Pause, 3000, 2000}, {Step::Wait, 9000, 2000},  {Step::Play, 9000, 2000},
        {Step::Wait, 10000, 3000}, {Step::Wait, 20000, 5000}, {Step::Stop, 20000, 0},
        {Step::Wait, 25000, 0},    {Step::Play, 30000, 0},    {Step::Wait, 30250, 250},
    };
    const auto clip = _show.engine.mediaOfLayer(_show.countdownClip);
    const auto camera = _show.engine.mediaOfLayer(_show.finaleCamera);
    // Finale is put on stage first, so the clip's play later takes the stage from it. The camera
    // is read afterwards, once finale is playing again.
    _show.play(_show.finale);
    for (const auto& s : steps) {
        _show.nowMs = s.nowMs;
        switch (s.step) {
            case Step::Play:
                _show.play(_show.countdown);
                break;
            case Step::Pause:
                _show.pause(_show.countdown);
                break;
            case Step::Stop:
                _show.stop(_show.countdown);
                break;
            case Step::Wait:
                break;
        }
        EXPECT_EQ(clip->positionMs(), s.positionMs) << "at " << s.nowMs << " ms";
    }
    _show.play(_show.finale);
    _show.nowMs += 60000;
    EXPECT_EQ(camera->playState(), kMediaPlaying);
    // Sixty seconds of clock have passed while playing, yet the position stays 0.
    EXPECT_EQ(camera->positionMs(), 0);  // a live input has no timeline
}

// Volume is clamped to 0..100 and stored on the media, where the layer reads it. Only real changes
// signal. 150 becomes 100 (from 80), the following 100 is no change, -4 becomes 0, and the second
// mute is no change. That leaves three audio events.
TEST_F(MediaEngineTest, VolumeAndMuteLiveOnTheMediaAndSignalOncePerChange) {
    const auto film = _show.engine.mediaOfLayer(_show.openingFilm);
    const auto filmLayer = dispatch()->programMedia(_show.openingFilm, kStageMode);
    EXPECT_EQ(filmLayer->volume(), 80);
    SignalLog signals(_show.engine);
    film->setVolume(150);
    EXPECT_EQ(film->volume(), 100);
    film->setVolume(100);
    film->setVolume(-4);
    EXPECT_EQ(filmLayer->volume(), 0);
    film->setMuted(true);
    film->setMuted(true);
    EXPECT_TRUE(filmLayer->isMuted());
    EXPECT_EQ(signals.take(),
              (Events{"audio 1003 (4096)", "audio 1003 (4096)", "audio 1003 (4096)"}));
}

// Position is extrapolated from the last seek and the clock. After seeking to 3000 at 100 ms, it
// reads 3500 at 600 ms. A seek past the end clamps to the 10000 ms duration. Shrinking the
// duration to 2000 pulls the position down with it. At 1600 ms the position has run on by 1000, to
// 3000. The four property events are the two seeks and the two real duration changes.
TEST_F(MediaEngineTest, SeekAndDurationKeepThePositionInRangeAndSignal) {
    const auto film = _show.engine.mediaOfLayer(_show.openingFilm);
    _show.play(_show.opening);
    SignalLog signals(_show.engine);
    _show.nowMs = 100;
    film->setPositionMs(3000);
    EXPECT_EQ(film->positionMs(), 3000);
    _show.nowMs = 600;
    EXPECT_EQ(film->positionMs(), 3500);
    film->setPositionMs(99999);
    EXPECT_EQ(film->positionMs(), 10000);
    film->setDurationMs(2000);
    // Same duration again, so no property event.
    film->setDurationMs(2000);
    EXPECT_EQ(film->positionMs(), 2000);
    film->setDurationMs(8000);
    EXPECT_EQ(film->positionMs(), 2000);  // no jump when the duration grows
    _show.nowMs = 1600;
    EXPECT_EQ(film->positionMs(), 3000);
    EXPECT_EQ(signals.take(), (Events{"property 1003 (4096)", "property 1003 (4096)",
                                      "property 1003 (4096)", "property 1003 (4096)"}));
}

// Keynote was built locked. Both calls return true for any existing program, even when nothing
// changes, and only real changes signal. Each copy emits changed, then lock, and the lock event
// carries the program and its group.
TEST_F(MediaEngineTest, LockAndRenameSignalOnlyChanges) {
    SignalLog signals(_show.engine);
    EXPECT_TRUE(_show.engine.program(_show.keynote)->isLocked());
    EXPECT_TRUE(_show.engine.setProgramLocked(_show.opening, true));
    EXPECT_TRUE(_show.engine.setProgramLocked(_show.opening, true));
    EXPECT_TRUE(_show.engine.setProgramLocked(_show.keynote, false));
    EXPECT_FALSE(_show.engine.setProgramLocked(4242, true));
    EXPECT_TRUE(_show.engine.renameProgram(_show.finale, "Grand finale"));
    EXPECT_TRUE(_show.engine.renameProgram(_show.finale, "Grand finale"));
    EXPECT_FALSE(_show.engine.renameProgram(4242, "Nothing"));
    EXPECT_TRUE(_show.engine.program(_show.opening)->isLocked());
    EXPECT_FALSE(_show.engine.program(_show.keynote)->isLocked());
    EXPECT_EQ(_show.engine.program(_show.finale)->name(), "Grand finale");
    // Both copies change, each signalling with its own mode.
    EXPECT_TRUE(_show.engine.program(_show.opening, kPreviewMode)->isLocked());
    EXPECT_EQ(_show.engine.program(_show.finale, kPreviewMode)->name(), "Grand finale");
    EXPECT_EQ(signals.take(),
              (Events{"changed 1002 (4096)", "changed 1002 (4097)", "lock 1002 1001 true (4096)",
                      "lock 1002 1001 true (4097)", "changed 1009 (4096)", "changed 1009 (4097)",
                      "lock 1009 1001 false (4096)", "lock 1009 1001 false (4097)",
                      "changed 1013 (4096)", "changed 1013 (4097)"}));
}

// Removing the playing stage program stops it first and announces the removal. The stage then
// moves to the first remaining program of the group. Only the stage copy's current moves, because
// the preview's current was still opening.
TEST_F(MediaEngineTest, RemovingStopsTheProgramAndMovesTheStageToTheFirstProgram) {
    dispatch()->select(_show.main, _show.keynote);
    _show.play(_show.keynote);
    SignalLog signals(_show.engine);
    EXPECT_TRUE(_show.engine.removeProgram(_show.keynote));
    // A second removal of the same id fails.
    EXPECT_FALSE(_show.engine.removeProgram(_show.keynote));
    EXPECT_EQ(signals.take(), (Events{"media 1010 -> 0 (4096)", "program 1009 -> 0 (4096)",
                                      "removed 1009", "current 1002 (4096)"}));
    EXPECT_EQ(dispatch()->programIdAt(_show.main, 1), _show.finale);
    EXPECT_EQ(dispatch()->programMedia(_show.keynoteSlides, kStageMode), nullptr);
    EXPECT_EQ(dispatch()->programMedia(_show.keynoteSlides, kPreviewMode), nullptr);

    // Removing a program that is not on stage leaves the stage alone.
    EXPECT_TRUE(_show.engine.removeProgram(_show.finale));
    EXPECT_EQ(signals.take(), Events{"removed 1013"});
    // With the first group empty nothing is on stage, and the first group is still current.
    EXPECT_TRUE(_show.engine.removeProgram(_show.opening));
    EXPECT_EQ(signals.take(), (Events{"removed 1002", "current 0 (4096)", "current 0 (4097)"}));
    EXPECT_EQ(dispatch()->currentProgram(kStageMode), nullptr);
    EXPECT_EQ(dispatch()->currentProgram(kPreviewMode), nullptr);
    EXPECT_EQ(dispatch()->currentGroupId(), _show.main);
}

// Each carried-out change logs exactly one info line, and an action that changes nothing logs
// none. Playing countdown logs opening's stop before countdown's start. A scale-up of 10 is logged
// as 110%.
TEST_F(MediaEngineTest, EachCarriedOutChangeLogsOneInfoLine) {
    struct Case {
        std::function<void(Show&)> act;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {[](Show& s) { s.play(s.opening); }, {"program 'Opening' (1002) playing"}},
        {[](Show& s) { s.play(s.opening); }, {}},
        {[](Show& s) { s.pause(s.opening); }, {"program 'Opening' (1002) paused"}},
        {[](Show& s) { s.play(s.countdown); },
         {"program 'Opening' (1002) stopped", "program 'Countdown' (1018) playing"}},
        {[](Show& s) { s.stop(s.countdown); }, {"program 'Countdown' (1018) stopped"}},
        {[](Show& s) { s.dispatch()->select(s.main, s.keynote); },
         {"selected program 'Keynote' (1009)"}},
        {[](Show& s) { s.engine.outputLayoutMgr()->switchEditingMode(kPreviewMode); },
         {"editing mode 4097"}},
        {[](Show& s) { s.engine.setProgramLocked(s.opening, true); },
         {"program 'Opening' (1002) locked"}},
        {[](Show& s) { s.engine.removeProgram(s.empty); }, {"program 'Empty' (1022) removed"}},
        {[](Show& s) {
             orla::mediaoutput::GlobalCommonInfo info;
             info.type = orla::mediaoutput::GlobalCommonInfo::StageScaleUp;
             info.amount = 10;
             s.engine.globalCtrl()->generalCommand(info);
         },
         {"stage scale 110%"}},
        {[](Show& s) {
             s.dispatch()->deleteProgramMedia({s.breaks, s.countdown, s.countdownClip, kStageMode},
                                              orla::mediadispatch::kOriginStage);
         },
         {"layer 'Countdown clip' (1020) deleted from program 1018"}},
    };
    // One show for all: the cases run in order, each from where the previous left it.
    Show show;
    for (const auto& c : cases) {
        TK::testing::LogCapture log;
        c.act(show);
        EXPECT_EQ(log.messages(spdlog::level::info), c.lines);
    }
}

// What one copy's audio and play state look like, for comparing the copies.
struct CopyState {
    // Play state of the countdown program in one copy.
    int32_t program = 0;
    int32_t media = 0;
    // Volume and mute of the countdown clip's media in that copy.
    int32_t volume = 0;
    bool muted = false;
    // Id of that copy's current program.
    uint64_t current = 0;

    friend bool operator==(const CopyState& a, const CopyState& b) {
        return a.program == b.program && a.media == b.media && a.volume == b.volume &&
               a.muted == b.muted && a.current == b.current;
    }
    // Lets gtest print a readable CopyState when an equality check fails.
    friend void PrintTo(const CopyState& s, std::ostream* out) {
        *out << "program " << s.program << ", media " << s.media << ", volume " << s.volume
             << (s.muted ? " muted" : "") << ", current " << s.current;
    }
};

// Snapshots the countdown program and its clip as one editing mode sees them, so whole copies can
// be compared in one check.
CopyState countdownCopy(const Show& show, int32_t mode) {
    const auto clip = show.engine.mediaOfLayer(show.countdownClip, mode);
    return {show.state(show.countdown, mode), clip->playState(), clip->volume(), clip->isMuted(),
            show.current(mode)};
}

// Acts on one copy and checks that the other copy keeps its play states, audio and current
// program. Every signal carries the mode of the copy acted on.
TEST(MediaEngineModeTest, ChangingOneCopyLeavesTheOtherAsItWasAndSignalsItsMode) {
    for (const auto& [mode, other] :
         {std::pair{kStageMode, kPreviewMode}, std::pair{kPreviewMode, kStageMode}}) {
        SCOPED_TRACE(fmt::format("acting on {}", mode));
        Show show;
        const CopyState untouched = countdownCopy(show, other);
        SignalLog signals(show.engine);
        show.play(show.countdown, mode);
        const auto clip = show.engine.mediaOfLayer(show.countdownClip, mode);
        clip->setVolume(30);
        clip->setMuted(true);
        EXPECT_EQ(countdownCopy(show, mode),
                  (CopyState{kProgramPlaying, kMediaPlaying, 30, true, show.countdown}));
        EXPECT_EQ(countdownCopy(show, other), untouched);
        EXPECT_EQ(signals.take(), (Events{fmt::format("current 1018 ({})", mode),
                                          fmt::format("media 1019 -> 1 ({})", mode),
                                          fmt::format("program 1018 -> 2 ({})", mode),
                                          fmt::format("audio 1019 ({})", mode),
                                          fmt::format("audio 1019 ({})", mode)}));

        // Each mode's global operations and current program are its own too.
        show.dispatch()->globalPause(other, 0);
        show.dispatch()->globalStop(other);
        show.dispatch()->globalPlay(other, 0);
        EXPECT_EQ(show.state(show.countdown, mode), kProgramPlaying);
        EXPECT_EQ(show.state(show.opening, other), kProgramPlaying);
        EXPECT_EQ(show.state(show.opening, mode), kProgramStopped);
        show.dispatch()->globalStop(mode);
        EXPECT_EQ(show.state(show.countdown, mode), kProgramStopped);
        EXPECT_EQ(show.state(show.opening, other), kProgramPlaying);
    }
}

// Calls that take no mode answer for the current editing mode: current group, program lookups,
// layout, layers, layerIndexOf and select. The caption is added to the preview copy of opening
// only, giving it three patches against the stage's two.
TEST(MediaEngineModeTest, OperationsWithoutAModeFollowTheCurrentEditingMode) {
    Show show;
    const auto dispatch = show.dispatch();
    const auto layouts = show.engine.outputLayoutMgr();
    const uint64_t previewOnly = show.engine.addLayer(
        show.opening, layer("Preview caption", kProgramMediaImage), Copies::Preview);
    // Gives the preview copy Breaks as its current group while the stage stays on Main. Each
    // iteration reads the current group before its select moves it back.
    show.dispatch()->select(show.breaks, show.countdown, kPreviewMode);

    struct Expected {
        int32_t mode;
        uint64_t currentGroup;
        uint64_t firstOfBreaks;
        int32_t openingPatches;
        int32_t captionLayer;
    };
    for (const auto& e : {Expected{kStageMode, show.main, show.countdown, 2, -1},
                          Expected{kPreviewMode, show.breaks, show.countdown, 3, 2}}) {
        SCOPED_TRACE(e.mode);
        layouts->switchEditingMode(e.mode);
        EXPECT_EQ(dispatch->currentGroupId(), e.currentGroup);
        EXPECT_EQ(dispatch->programIdAt(show.breaks, 0), e.firstOfBreaks);
        const auto layout = layouts->layout(show.opening);
        EXPECT_EQ(layout, show.engine.program(show.opening, e.mode)->layout());
        EXPECT_EQ(layout->patchManager()->patchCount(), e.openingPatches);
        std::vector<std::shared_ptr<IProgramMedia>> layers;
        dispatch->layers(layers);
        ASSERT_FALSE(layers.empty());
        EXPECT_EQ(layers.front()->editingMode(), e.mode);
        // The current program's layers: the caption is a layer of opening, current on stage.
        dispatch->select(show.main, show.opening);
        EXPECT_EQ(dispatch->layerIndexOf(previewOnly), e.captionLayer);
        EXPECT_EQ(show.current(e.mode), show.opening);
    }
    // Still in preview: select() without a mode picks the preview's current program only.
    dispatch->select(show.main, show.keynote);
    EXPECT_EQ(show.current(kPreviewMode), show.keynote);
    EXPECT_EQ(show.current(kStageMode), show.opening);
    EXPECT_EQ(dispatch->programMedia(previewOnly, kStageMode), nullptr);
    EXPECT_NE(dispatch->programMedia(previewOnly, kPreviewMode), nullptr);
}

// Each build call limited to one copy must change only that copy and signal only with that copy's
// mode. The loop below runs every case once for stage and once for preview.
TEST(MediaEngineModeTest, BuildingOneCopyLeavesTheOtherAsItWas) {
    struct Case {
        const char* what;
        std::function<void(Show&, Copies)> act;
        // Compares the changed copy with the untouched one.
        std::function<void(Show&, int32_t changed, int32_t untouched)> check;
        // The events, with {0} standing for the changed copy's mode.
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"add a program",
         [](Show& s, Copies copies) {
             EXPECT_EQ(s.engine.addProgram(s.breaks, {"Encore", false, false}, copies), 1023u);
         },
         [](Show& s, int32_t changed, int32_t untouched) {
             EXPECT_EQ(s.engine.program(1023, changed)->editingMode(), changed);
             EXPECT_EQ(s.engine.program(1023, untouched), nullptr);
             // The new program is appended after countdown and empty in Breaks, so its index is 2.
             EXPECT_EQ(s.dispatch()->programGroup(s.breaks)->indexOf(1023, changed), 2);
             EXPECT_EQ(s.engine.programCount(untouched), 5u);
         },
         {"program added 1023 ({0})"}},
        {"add a layer",
         [](Show& s, Copies copies) {
             EXPECT_EQ(s.engine.addLayer(s.empty, layer("Filler", kProgramMediaImage), copies),
                       1024u);
         },
         [](Show& s, int32_t changed, int32_t untouched) {
             EXPECT_EQ(s.engine.program(s.empty, changed)->medias().size(), 1u);
             // The layer's media takes 1023 from the counter and the layer 1024, so the media is
             // numbered first here as in the build.
             EXPECT_EQ(s.engine.mediaOfLayer(1024, changed)->id(), 1023u);
             EXPECT_TRUE(s.engine.program(s.empty, untouched)->medias().empty());
             EXPECT_EQ(s.engine.program(s.empty, untouched)->layout()->patchManager()->patchCount(),
                       0);
         },
         {"layer added 1024 to 1022 of 1017 ({0}) on top from 0", "patches added 1022"}},
        {"lock",
         [](Show& s, Copies copies) {
             EXPECT_TRUE(s.engine.setProgramLocked(s.opening, true, copies));
         },
         [](Show& s, int32_t changed, int32_t untouched) {
             EXPECT_TRUE(s.engine.program(s.opening, changed)->isLocked());
             EXPECT_FALSE(s.engine.program(s.opening, untouched)->isLocked());
         },
         {"changed 1002 ({0})", "lock 1002 1001 true ({0})"}},
        {"rename",
         [](Show& s, Copies copies) {
             EXPECT_TRUE(s.engine.renameProgram(s.opening, "Overture", copies));
         },
         [](Show& s, int32_t changed, int32_t untouched) {
             EXPECT_EQ(s.engine.program(s.opening, changed)->name(), "Overture");
             EXPECT_EQ(s.engine.program(s.opening, untouched)->name(), "Opening");
         },
         {"changed 1002 ({0})"}},
        // The program still exists in the other copy, so it is not reported removed.
        {"remove",
         [](Show& s, Copies copies) { EXPECT_TRUE(s.engine.removeProgram(s.opening, copies)); },
         [](Show& s, int32_t changed, int32_t untouched) {
             EXPECT_EQ(s.engine.program(s.opening, changed), nullptr);
             EXPECT_NE(s.engine.program(s.opening, untouched), nullptr);
             EXPECT_EQ(s.current(changed), s.keynote);
             EXPECT_EQ(s.current(untouched), s.opening);
         },
         {"current 1009 ({0})"}},
    };
    for (const auto& [copies, changed, untouched] :
         {std::tuple{Copies::Stage, kStageMode, kPreviewMode},
          std::tuple{Copies::Preview, kPreviewMode, kStageMode}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(fmt::format("{} in {}", c.what, changed));
            Show show;
            SignalLog signals(show.engine);
            c.act(show, copies);
            c.check(show, changed, untouched);
            Events expected;
            for (const auto& event : c.events) {
                // The expected text is built at run time, so it needs fmt::runtime. {0} becomes
                // the changed copy's mode.
                expected.push_back(fmt::format(fmt::runtime(event), changed));
            }
            EXPECT_EQ(signals.take(), expected);
        }
    }
}

// After countdown is gone from the preview, preview-only calls on it fail and warn. A call naming
// both copies still changes the stage copy that is left. "removed 1018" appears only when the last
// copy goes.
TEST(MediaEngineModeTest, ProgramGoneFromBothCopiesIsReportedRemovedOnceAndBuildsNoMore) {
    TK::testing::LogCapture log;
    Show show;
    SignalLog signals(show.engine);
    EXPECT_TRUE(show.engine.removeProgram(show.countdown, Copies::Preview));
    EXPECT_FALSE(show.engine.removeProgram(show.countdown, Copies::Preview));
    EXPECT_EQ(
        show.engine.addLayer(show.countdown, layer("Late", kProgramMediaImage), Copies::Preview),
        0u);
    // Both copies named: the one left is changed.
    EXPECT_NE(show.engine.addLayer(show.countdown, layer("Late", kProgramMediaImage)), 0u);
    EXPECT_TRUE(show.engine.removeProgram(show.countdown));
    EXPECT_EQ(signals.take(), (Events{"layer added 1024 to 1018 of 1017 (4096) on top from 0",
                                      "patches added 1018", "removed 1018"}));
    EXPECT_EQ(
        log.messages(spdlog::level::warn),
        (std::vector<std::string>{"removeProgram: no program 1018", "addLayer: no program 1018"}));
}

// The dispatch, layout manager and global control stay usable after the engine that handed them
// out is destroyed, including play, mode switching and a default command.
TEST(MediaEngineLifetimeTest, HandedOutObjectsOutliveTheEngine) {
    std::shared_ptr<vireo::host::ProgramDispatch> dispatch;
    std::shared_ptr<vireo::host::OutputLayoutMgr> layouts;
    std::shared_ptr<vireo::host::GlobalCtrl> globalCtrl;
    {
        // The default clock: Show's clock would die with it.
        MediaEngine engine;
        // The counter gives the group 1001, the program 1002 and the layer's media 1003, so the
        // request below can name program 1002.
        engine.addLayer(engine.addProgram(engine.addGroup("G"), {"P", false, false}),
                        layer("L", kProgramMediaVideo, 1000));
        dispatch = engine.programDispatch();
        layouts = engine.outputLayoutMgr();
        globalCtrl = engine.globalCtrl();
    }
    ProgramRequest request;
    request.programId = 1002;
    dispatch->play(request);
    EXPECT_EQ(dispatch->programById(1002, kStageMode)->playState(), kProgramPlaying);
    layouts->switchEditingMode(kPreviewMode);
    EXPECT_EQ(dispatch->editingMode(), kPreviewMode);
    globalCtrl->generalCommand(orla::mediaoutput::GlobalCommonInfo{});
}

}  // namespace
