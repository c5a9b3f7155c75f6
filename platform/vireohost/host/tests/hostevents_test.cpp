// The signals a client of the engine follows to tell its own clients what changed: one case per
// operation, with every signal it emits and their arguments, in order.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <vireohost/mediaengine.h>

#include "engineshow.h"

namespace {

using orla::mediadispatch::IProgram;
using orla::mediadispatch::IProgramGroup;
using orla::mediadispatch::IProgramMedia;
using orla::mediadispatch::kPreviewMode;
using orla::mediadispatch::kProgramMediaImage;
using orla::mediadispatch::kProgramMediaVideo;
using orla::mediadispatch::kStageMode;
using orla::mediadispatch::ProgramMediaOrigin;
using orla::mediadispatch::ProgramMediaRequest;
using orla::mediadispatch::STContinuationMediaInfo;
using orla::mediadispatch::STDeleteProgramMediaInfo;
using vireo::host::Copies;
using vireo::host::MediaEngine;
using vireo::host::ResourceSpec;
using vireo::host::testing::Events;
using vireo::host::testing::layer;
using vireo::host::testing::Show;
using vireo::mediadispatch::IMedia;

// Follows the engine as a control service does: the dispatcher, layouts and global control from
// the start; every group, program, program media and media that exists when it is made or is
// reported added later, and a layer's new media once it is reported replaced or reloaded.
class HostEventLog {
public:
    // The dispatcher, layout and global signals are connected first. The walk below then follows
    // every group and both copies of each program that already exist. Objects added later are
    // followed from the slots that report them.
    explicit HostEventLog(MediaEngine& engine) : _dispatch(engine.programDispatch()) {
        auto& dispatch = *_dispatch;
        // The slots lock the weak pointers while the signal is being emitted and read the object's
        // current id, name and mode.
        keep(dispatch.programAdded.connect([this](std::weak_ptr<IProgram> program) {
            const auto added = program.lock();
            add(fmt::format("program added {} '{}' ({})", added->id(), added->name(),
                            added->editingMode()));
        }));
        keep(dispatch.programRemoved.connect(
            [this](uint64_t id) { add(fmt::format("program removed {}", id)); }));
        keep(dispatch.programPlayStateChanged.connect(
            [this](std::shared_ptr<IProgram> program, int32_t state, int32_t mode) {
                add(fmt::format("program {} state {} ({})", program->id(), state, mode));
            }));
        keep(dispatch.programLockChanged.connect(
            [this](uint64_t id, uint64_t group, bool locked, int32_t mode) {
                add(fmt::format("program {} of {} locked {} ({})", id, group, locked, mode));
            }));
        keep(dispatch.groupAdded.connect([this](std::weak_ptr<IProgramGroup> group) {
            const auto added = group.lock();
            add(fmt::format("group added {} '{}'", added->id(), added->name()));
            followGroup(*added);
        }));
        // Counting the group's stage programs while it can still be locked shows that the
        // announcement comes before its programs are removed.
        keep(dispatch.groupAboutToBeDeleted.connect(
            [this](uint64_t id, std::weak_ptr<IProgramGroup> group) {
                const auto doomed = group.lock();
                std::vector<std::weak_ptr<IProgram>> programs;
                doomed->programs(programs, kStageMode);
                add(fmt::format("group deleting {} '{}' with {} programs", id, doomed->name(),
                                programs.size()));
            }));
        keep(dispatch.programMediaAdded.connect(
            [this](uint64_t group, uint64_t id, uint64_t program,
                   std::weak_ptr<IProgramMedia> added, bool onTop, bool running,
                   ProgramMediaOrigin origin) {
                const auto programMedia = added.lock();
                // The origin is printed as its integer value, which is how the expected lines say
                // "from 0", "from 1" or "from 2".
                add(fmt::format("layer added {} to {} of {} ({}) top {} running {} from {}", id,
                                program, group, programMedia->editingMode(), onTop, running,
                                static_cast<int32_t>(origin)));
                followProgramMedia(programMedia);
            }));
        keep(dispatch.programMediaAboutToBeDeleted.connect(
            [this](const STDeleteProgramMediaInfo& info, ProgramMediaOrigin origin) {
                // Announced while it can still be looked up.
                const auto doomed = _dispatch->programMedia(info.programMediaId, info.editingMode);
                add(fmt::format("layer deleting {} '{}' of [{}] ({}) from {}", info.programMediaId,
                                doomed ? doomed->name() : "gone", fmt::join(info.programIds, ","),
                                info.editingMode, static_cast<int32_t>(origin)));
            }));
        keep(dispatch.continuationMediaChanged.connect([this](const STContinuationMediaInfo& info) {
            add(fmt::format("continuation {} {}->{} ({}) {}", info.programMediaId,
                            info.fromProgramId, info.toProgramId, info.editingMode,
                            info.continues));
        }));
        // generalCommand is not followed, so scale commands and answers never appear in this log.
        keep(engine.outputLayoutMgr()->editingModeChanged.connect(
            [this](int32_t mode) { add(fmt::format("editing mode {}", mode)); }));
        const auto global = engine.globalCtrl();
        keep(global->blockScreenChanged.connect(
            [this](bool on, float) { add(fmt::format("block screen {}", on)); }));
        keep(global->volumeChanged.connect([this] { add("volume"); }));

        // Each existing group is followed once, and then the programs of both modes in it.
        // followProgram goes on to their program medias and medias.
        std::vector<std::weak_ptr<IProgramGroup>> groups;
        dispatch.programGroups(groups);
        for (const auto& group : groups) {
            followGroup(*group.lock());
            for (const int32_t mode : {kStageMode, kPreviewMode}) {
                std::vector<std::weak_ptr<IProgram>> programs;
                group.lock()->programs(programs, mode);
                for (const auto& program : programs) {
                    followProgram(*program.lock());
                }
            }
        }
    }

    Events take() { return std::exchange(_events, {}); }

private:
    void followGroup(IProgramGroup& group) {
        keep(group.programAppended.connect(
            [this](uint64_t group, std::weak_ptr<IProgram> program, bool duplicate) {
                const auto joined = program.lock();
                add(fmt::format("group {} appended {} ({}) duplicate {}", group, joined->id(),
                                joined->editingMode(), duplicate));
                followProgram(*joined);
            }));
        keep(group.programInserted.connect(
            [this](uint64_t group, uint64_t before, std::weak_ptr<IProgram> program) {
                const auto joined = program.lock();
                add(fmt::format("group {} inserted {} ({}) before {}", group, joined->id(),
                                joined->editingMode(), before));
                followProgram(*joined);
            }));
        // The group id is captured because programDeleted carries only the program id. The
        // expected lines show it once per copy.
        keep(group.programDeleted.connect([this, id = group.id()](uint64_t program) {
            add(fmt::format("group {} deleted {}", id, program));
        }));
        keep(group.renamed.connect([this](uint64_t id, std::string name) {
            add(fmt::format("group {} renamed '{}'", id, name));
        }));
        // Logs the stage order as read back from the group when the signal fires, so the line
        // shows the order after the move.
        keep(group.programsReordered.connect([this, &group](uint64_t id) {
            std::vector<std::weak_ptr<IProgram>> programs;
            group.programs(programs, kStageMode);
            std::vector<uint64_t> order;
            for (const auto& program : programs) {
                order.push_back(program.lock()->id());
            }
            add(fmt::format("group {} reordered {}", id, fmt::join(order, ",")));
        }));
    }
    void followProgram(IProgram& program) {
        // The id and mode are captured when connecting, since the changed signal carries no
        // arguments.
        keep(program.changed.connect([this, id = program.id(), mode = program.editingMode()] {
            add(fmt::format("program {} changed ({})", id, mode));
        }));
        for (const auto& programMedia : program.medias()) {
            followProgramMedia(programMedia);
        }
    }
    // A replace or reload swaps in a new media, so the new media is followed from inside the slot.
    // Otherwise its later play state and audio changes would go unlogged.
    void followProgramMedia(const std::shared_ptr<IProgramMedia>& programMedia) {
        keep(programMedia->mediaReplaced.connect([this](std::weak_ptr<IProgramMedia> replaced) {
            const auto now = replaced.lock();
            add(fmt::format("layer {} replaced by media {} ({})", now->id(), now->media()->id(),
                            now->editingMode()));
            followMedia(*now->media());
        }));
        keep(programMedia->resourceReloaded.connect([this](std::weak_ptr<IProgramMedia> reloaded) {
            const auto now = reloaded.lock();
            add(fmt::format("layer {} reloaded as media {} ({})", now->id(), now->media()->id(),
                            now->editingMode()));
            followMedia(*now->media());
        }));
        followMedia(*programMedia->media());
    }
    // The audio line reads the volume at emission time, so it shows the value just set.
    void followMedia(IMedia& media) {
        keep(media.playStateChanged.connect(
            [this](std::shared_ptr<IMedia> m, int32_t state, int32_t mode) {
                add(fmt::format("media {} state {} ({})", m->id(), state, mode));
            }));
        keep(media.propertyChanged.connect([this](std::weak_ptr<IMedia> m) {
            add(fmt::format("media {} property", m.lock()->id()));
        }));
        keep(media.audioChanged.connect([this](std::weak_ptr<IMedia> m) {
            const auto now = m.lock();
            add(fmt::format("media {} audio {}", now->id(), now->volume()));
        }));
    }
    void add(std::string event) { _events.push_back(std::move(event)); }
    // Stored as scoped connections, so everything disconnects with the log. In each test the log
    // is declared after the show and destroyed before it.
    void keep(sigslot::connection connection) { _connections.emplace_back(connection); }

    // Kept for the lookup in the deletion slot, which runs after the constructor has returned.
    const std::shared_ptr<vireo::host::ProgramDispatch> _dispatch;
    Events _events;
    std::vector<sigslot::scoped_connection> _connections;
};

// The show of engineshow.h, plus resource 5001 on a layer of "Empty" (media 1023, program
// media 1024, patch 1025), which the cases below take as given.
struct EventCase {
    // Becomes the test name suffix, so it must be a valid test name.
    std::string name;
    // Runs before the log exists, so its signals are not recorded.
    std::function<void(Show&)> prepare;
    // Runs with the log attached; expected lists every event it causes, in order.
    std::function<void(Show&)> act;
    Events expected;
};

void noPreparation(Show&) {}

// A 3000 ms video with id 5001. The test body adds it to the library and puts a layer using it on
// "Empty".
ResourceSpec clipResource() {
    ResourceSpec resource;
    resource.id = 5001;
    resource.name = "Clip";
    resource.kind = kProgramMediaVideo;
    resource.durationMs = 3000;
    return resource;
}

// Reads the state first and changes one field, so every other field keeps its current value and
// only the volume changes.
void setVolume(Show& show, int32_t volume) {
    orla::mediaoutput::GlobalOutputState state;
    show.engine.globalCtrl()->getGlobalState(state);
    state.volume = volume;
    show.engine.globalCtrl()->setGlobalState(state);
}

// Same read-modify-write as setVolume, for the block screen only.
void setBlockScreen(Show& show, bool on) {
    orla::mediaoutput::GlobalOutputState state;
    show.engine.globalCtrl()->getGlobalState(state);
    state.ftb = on;
    show.engine.globalCtrl()->setGlobalState(state);
}

// Built once and kept static, since ValuesIn and the name generator both read the list.
const std::vector<EventCase>& eventCases() {
    static const std::vector<EventCase> cases{
        {"AddProgramJoinsTheGroupAtItsEndInBothCopies",
         noPreparation,
         [](Show& s) {
             // The new program gets one programAdded, for its stage copy, then one appended event
             // per copy.
             s.engine.addProgram(s.breaks, {"Late", false, false});
         },
         {"program added 1026 'Late' (4096)", "group 1017 appended 1026 (4096) duplicate false",
          "group 1017 appended 1026 (4097) duplicate false"}},
        {"InsertProgramJoinsBeforeAnother",
         noPreparation,
         [](Show& s) {
             // The same pattern as adding, with inserted events that name the keynote as the next
             // program.
             s.engine.insertProgram(s.main, s.keynote, {"Intro", false, false});
         },
         {"program added 1026 'Intro' (4096)", "group 1001 inserted 1026 (4096) before 1009",
          "group 1001 inserted 1026 (4097) before 1009"}},
        {"InsertBeforeAProgramOfAnotherGroupChangesNothing",
         noPreparation,
         [](Show& s) {
             // The keynote belongs to main, not to breaks, so the insert is refused without a
             // signal.
             s.engine.insertProgram(s.breaks, s.keynote, {"Lost", false, false});
         },
         {}},
        {"RemovingAPlayingProgramStopsItThenTakesItOutOfItsGroup",
         [](Show& s) { s.play(s.finale); },
         [](Show& s) { s.engine.removeProgram(s.finale); },
         {"media 1014 state 0 (4096)", "program 1013 state 0 (4096)", "group 1001 deleted 1013",
          "group 1001 deleted 1013", "program removed 1013"}},
        {"RemovingAGroupAnnouncesItThenRemovesItsPrograms",
         noPreparation,
         [](Show& s) { s.engine.removeGroup(s.breaks); },
         {"group deleting 1017 'Breaks' with 2 programs", "group 1017 deleted 1018",
          "group 1017 deleted 1018", "program removed 1018", "group 1017 deleted 1022",
          "group 1017 deleted 1022", "program removed 1022"}},
        {"RemovingAnUnknownGroupChangesNothing",
         noPreparation,
         [](Show& s) { s.engine.removeGroup(s.opening); },
         {}},
        {"RenamingAGroupOnlyWhenTheNameChanges",
         noPreparation,
         [](Show& s) {
             // Renaming to the same name again still returns true but emits nothing. An unknown
             // group returns false.
             EXPECT_TRUE(s.engine.renameGroup(s.breaks, "Intervals"));
             EXPECT_TRUE(s.engine.renameGroup(s.breaks, "Intervals"));
             EXPECT_FALSE(s.engine.renameGroup(4242, "Nowhere"));
         },
         {"group 1017 renamed 'Intervals'"}},
        {"MovingAProgramReordersItsGroupOnce",
         noPreparation,
         [](Show& s) {
             // Traced: the finale moves from index 2 to 0, giving 1013,1002,1009. Moving it to
             // where it already is returns true without a second reorder. Index 3 is past the end
             // of three programs, and -1, or an unknown program, is refused.
             EXPECT_TRUE(s.engine.moveProgram(s.finale, 0));
             EXPECT_TRUE(s.engine.moveProgram(s.finale, 0));
             EXPECT_FALSE(s.engine.moveProgram(s.finale, 3));
             EXPECT_FALSE(s.engine.moveProgram(s.finale, -1));
             EXPECT_FALSE(s.engine.moveProgram(4242, 0));
         },
         {"group 1001 reordered 1013,1002,1009"}},
        {"AddingAGroup",
         noPreparation,
         [](Show& s) { s.engine.addGroup("Encore"); },
         {"group added 1026 'Encore'"}},
        {"PlayAndPauseReportTheProgramAndItsMediasWithTheMode",
         noPreparation,
         [](Show& s) {
             // Play reports each media's state and then the program's; pause does the same, all in
             // the stage mode.
             s.play(s.opening);
             s.pause(s.opening);
         },
         {"media 1003 state 1 (4096)", "media 1006 state 1 (4096)", "program 1002 state 2 (4096)",
          "media 1003 state 3 (4096)", "media 1006 state 3 (4096)", "program 1002 state 3 (4096)"}},
        {"PlayingInPreviewReportsThePreviewCopy",
         noPreparation,
         [](Show& s) { s.play(s.countdown, kPreviewMode); },
         {"media 1019 state 1 (4097)", "program 1018 state 2 (4097)"}},
        {"LockingOneCopy",
         noPreparation,
         [](Show& s) { s.engine.setProgramLocked(s.opening, true, Copies::Stage); },
         {"program 1002 changed (4096)", "program 1002 of 1001 locked true (4096)"}},
        {"LockingALockedProgramAgainIsSilent",
         noPreparation,
         [](Show& s) { s.engine.setProgramLocked(s.keynote, true); },
         {}},
        {"AnOperatorsNewLayerComesFromAnEdit",
         noPreparation,
         [](Show& s) {
             // The Edit origin prints as "from 1", where the default origin gives "from 0". The
             // layer is added to both copies, with one event each.
             s.engine.addLayer(s.opening, layer("Ticker", kProgramMediaImage), Copies::Both,
                               ProgramMediaOrigin::Edit);
         },
         {"layer added 1027 to 1002 of 1001 (4096) top true running false from 1",
          "layer added 1027 to 1002 of 1001 (4097) top true running false from 1"}},
        {"ALayerAddedToARunningProgramSaysSo",
         [](Show& s) { s.play(s.opening); },
         [](Show& s) { s.engine.addLayer(s.opening, layer("Ticker", kProgramMediaImage)); },
         {"layer added 1027 to 1002 of 1001 (4096) top true running true from 0",
          "layer added 1027 to 1002 of 1001 (4097) top true running false from 0"}},
        {"RemovingALayerNamesItsProgram",
         noPreparation,
         [](Show& s) { s.engine.removeLayer(s.openingLogo); },
         {"layer deleting 1007 'Logo' of [1002] (4096) from 1",
          "layer deleting 1007 'Logo' of [1002] (4097) from 1"}},
        {"ALockedProgramKeepsItsLayer",
         noPreparation,
         [](Show& s) { s.engine.removeLayer(s.keynoteSlides); },
         {}},
        {"ClearingAProgramIsABatch",
         noPreparation,
         [](Show& s) { s.dispatch()->removeAllMedias(s.opening, kStageMode, 0); },
         {"layer deleting 1004 'Opening film' of [1002] (4096) from 2",
          "layer deleting 1007 'Logo' of [1002] (4096) from 2"}},
        {"ReloadingAResourceGivesEachLayerANewMediaSharedByItsCopies",
         noPreparation,
         [](Show& s) { EXPECT_EQ(s.engine.reloadResource(5001), 2); },
         {"layer 1024 reloaded as media 1026 (4096)", "layer 1024 reloaded as media 1026 (4097)"}},
        {"ReloadingAnUnknownResourceChangesNothing",
         noPreparation,
         [](Show& s) { EXPECT_EQ(s.engine.reloadResource(5999), 0); },
         {}},
        {"AReloadedMediaIsFollowedAgain",
         [](Show& s) { s.engine.reloadResource(5001); },
         [](Show& s) { s.play(s.empty); },
         {"media 1026 state 1 (4096)", "program 1022 state 2 (4096)"}},
        {"ContinuationOnAgainAndOff",
         noPreparation,
         [](Show& s) {
             // Repeating a setting returns true but is signalled once. Turning it off with target
             // 0 still reports the previous target 1018.
             EXPECT_TRUE(s.engine.setContinuation(s.openingFilm, s.countdown, true));
             EXPECT_TRUE(s.engine.setContinuation(s.openingFilm, s.countdown, true));
             EXPECT_TRUE(s.engine.setContinuation(s.openingFilm, 0, false));
             EXPECT_TRUE(s.engine.setContinuation(s.openingFilm, 0, false));
         },
         {"continuation 1004 1002->1018 (4096) true", "continuation 1004 1002->1018 (4096) false"}},
        {"ContinuationIntoItsOwnOrAnUnknownProgramIsRefused",
         noPreparation,
         [](Show& s) {
             // Continuing into the layer's own program, into an unknown program, or from an
             // unknown layer is refused, returns false and emits nothing.
             EXPECT_FALSE(s.engine.setContinuation(s.openingFilm, s.opening, true));
             EXPECT_FALSE(s.engine.setContinuation(s.openingFilm, 4242, true));
             EXPECT_FALSE(s.engine.setContinuation(4242, s.countdown, true));
         },
         {}},
        {"MediaAudioAndPropertyChanges",
         noPreparation,
         [](Show& s) {
             // Setting the same volume twice still emits audio each time. These four calls give
             // three events.
             const auto film = s.engine.mediaOfLayer(s.openingFilm);
             film->setVolume(50);
             film->setVolume(50);
             film->setMuted(true);
             film->setPositionMs(2000);
         },
         {"media 1003 audio 50", "media 1003 audio 50", "media 1003 property"}},
        {"EditingModeSwitch",
         noPreparation,
         [](Show& s) { s.engine.outputLayoutMgr()->switchEditingMode(kPreviewMode); },
         {"editing mode 4097"}},
        {"BlockScreenOnAndOff",
         noPreparation,
         [](Show& s) {
             // The second identical setting is silent; only the changes are signalled.
             setBlockScreen(s, true);
             setBlockScreen(s, true);
             setBlockScreen(s, false);
         },
         {"block screen true", "block screen false"}},
        {"MasterVolumeOnlyWhenItChanges",
         noPreparation,
         [](Show& s) {
             // The second identical volume emits nothing.
             setVolume(s, 40);
             setVolume(s, 40);
         },
         {"volume"}},
    };
    return cases;
}

class HostEventTest : public ::testing::TestWithParam<EventCase> {};

// Each case gets a fresh show with the Clip resource and its layer added, then runs prepare. The
// log is built after that, so only the signals of act are compared, in order.
TEST_P(HostEventTest, EmitsExactlyTheSignalsOfTheChange) {
    const EventCase& c = GetParam();
    Show show;
    ASSERT_TRUE(show.engine.addResource(clipResource()));
    auto withResource = layer("Clip", kProgramMediaVideo, 3000);
    withResource.resourceId = 5001;
    // 1024 is the program media id that the case list assumes for this layer.
    ASSERT_EQ(show.engine.addLayer(show.empty, withResource), 1024u);
    c.prepare(show);
    HostEventLog log(show.engine);
    c.act(show);
    EXPECT_EQ(log.take(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Operations, HostEventTest, ::testing::ValuesIn(eventCases()),
                         [](const auto& info) { return info.param.name; });

// Removing the group that holds the playing opening leaves only breaks. Its first program, the
// countdown, becomes current in both modes. A second removal of the same group returns false.
TEST(HostEventEdits, RemovedGroupLeavesTheStageToTheNextGroup) {
    Show show;
    show.play(show.opening);
    EXPECT_TRUE(show.engine.removeGroup(show.main));
    EXPECT_FALSE(show.engine.removeGroup(show.main));
    EXPECT_EQ(show.engine.groupCount(), 1u);
    EXPECT_EQ(show.current(kStageMode), show.countdown);
    EXPECT_EQ(show.current(kPreviewMode), show.countdown);
    EXPECT_EQ(show.engine.program(show.opening), nullptr);
    EXPECT_EQ(show.dispatch()->currentGroupId(), show.breaks);
}

TEST(HostEventEdits, InsertedProgramStandsBeforeItsNeighbourInBothCopies) {
    Show show;
    // The keynote was at index 1, so the intro takes index 1 and pushes the keynote to 2 in both
    // copies. Inserting before id 0 fails and returns 0.
    const uint64_t intro =
        show.engine.insertProgram(show.main, show.keynote, {"Intro", false, false});
    ASSERT_NE(intro, 0u);
    for (const int32_t mode : {kStageMode, kPreviewMode}) {
        const auto group = show.dispatch()->programGroup(show.main);
        EXPECT_EQ(group->indexOf(intro, mode), 1);
        EXPECT_EQ(group->indexOf(show.keynote, mode), 2);
    }
    EXPECT_EQ(show.engine.insertProgram(show.main, 0, {"Nowhere", false, false}), 0u);
}

TEST(HostEventEdits, ReloadedLayerKeepsItsAudioAndPlayState) {
    Show show;
    ASSERT_TRUE(show.engine.addResource(clipResource()));
    auto withResource = layer("Clip", kProgramMediaVideo, 3000);
    withResource.resourceId = 5001;
    withResource.volume = 30;
    const uint64_t clip = show.engine.addLayer(show.empty, withResource);
    show.play(show.empty);
    const auto before = show.engine.mediaOfLayer(clip);
    // The return value 2 matches the two copies of the one layer using the resource, as the event
    // case also shows.
    ASSERT_EQ(show.engine.reloadResource(5001), 2);
    const auto after = show.engine.mediaOfLayer(clip);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->volume(), 30);
    EXPECT_EQ(after->playState(), before->playState());
    EXPECT_EQ(show.engine.mediaOfLayer(clip, kPreviewMode)->id(), after->id());
    // The preview copy shares the new media's id but keeps its own play state, 0, since it was
    // never played in preview.
    EXPECT_EQ(show.engine.mediaOfLayer(clip, kPreviewMode)->playState(), 0);
}

TEST(HostEventEdits, MovedProgramKeepsItsPlaceInBothCopiesAndItsGroupItsNewName) {
    Show show;
    // Moving the opening from index 0 to 2 brings the keynote to index 0, in both copies.
    ASSERT_TRUE(show.engine.moveProgram(show.opening, 2));
    for (const int32_t mode : {kStageMode, kPreviewMode}) {
        EXPECT_EQ(show.dispatch()->programGroup(show.main)->indexOf(show.opening, mode), 2);
        EXPECT_EQ(show.dispatch()->programGroup(show.main)->indexOf(show.keynote, mode), 0);
    }
    ASSERT_TRUE(show.engine.renameGroup(show.main, "Gala"));
    EXPECT_EQ(show.dispatch()->programGroup(show.main)->name(), "Gala");
}

TEST(HostEventEdits, RemovedLayerIsGoneFromTheNamedCopiesOnly) {
    Show show;
    // Only the preview copy is removed. Removing it again, or removing an unknown layer, returns
    // false.
    EXPECT_TRUE(show.engine.removeLayer(show.openingLogo, Copies::Preview));
    EXPECT_NE(show.dispatch()->programMedia(show.openingLogo, kStageMode), nullptr);
    EXPECT_EQ(show.dispatch()->programMedia(show.openingLogo, kPreviewMode), nullptr);
    EXPECT_FALSE(show.engine.removeLayer(show.openingLogo, Copies::Preview));
    EXPECT_FALSE(show.engine.removeLayer(4242));
}

}  // namespace
