/*
 * Exercises the media engine from several threads at once, using the Show fixture from
 * engineshow.h. The first test has a dispatcher slot start a reader thread and wait for it, so an
 * engine that held its lock through an emission would time out. The same slot also removes a
 * program from inside that emission. The second test runs two ShowReader threads, one per editing
 * mode, that walk the show repeatedly and count reads that contradict the engine's rules while the
 * test thread plays, edits and removes programs, layers and patches. The third test has four
 * threads send page, scale and patch-lock commands together and checks that every one took effect.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include <vireo/mediadispatch/ipptmedia.h>
#include <vireohost/mediaengine.h>

#include "engineshow.h"

namespace {

namespace md = orla::mediadispatch;
using md::ProgramPlayState;
using vireo::host::Copies;
using vireo::host::testing::kPreviewMode;
using vireo::host::testing::kStageMode;
using vireo::host::testing::layer;
using vireo::host::testing::Show;

using vireo::host::testing::kProgramStopped;

// Accepts only the three ProgramPlayState values, so ShowReader counts any other state it reads as
// a broken read.
bool isProgramState(int32_t state) {
    for (const auto known :
         {ProgramPlayState::Stopped, ProgramPlayState::Playing, ProgramPlayState::Paused}) {
        if (state == static_cast<int32_t>(known)) {
            return true;
        }
    }
    return false;
}

// Slots may call back into the engine, here and from other threads, while it is still
// working through a change.
TEST(MediaEngineThreadTest, SlotsMayCallBackIntoTheEngineFromAnyThread) {
    Show show;
    const auto dispatch = show.dispatch();
    std::vector<std::string> seen;
    // The connection is declared after show and seen, so it is destroyed first and the slot cannot
    // run against destroyed locals.
    sigslot::scoped_connection connection = dispatch->programPlayStateChanged.connect(
        [&](std::shared_ptr<md::IProgram> program, int32_t state, int32_t mode) {
            // Read on another thread while this one is inside the emission.
            std::promise<std::string> read;
            auto reading = read.get_future();
            // The reader runs while this thread is still inside the emission. If the engine kept
            // its lock across the signal, the reader would block and the bounded wait below would
            // fail instead of hanging the test.
            std::thread reader([&] {
                read.set_value(fmt::format("{} {} {} on stage {}", program->name(),
                                           program->playState(), program->medias().size(),
                                           show.current(mode)));
            });
            const bool done =
                reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
            if (!done) {
                // A reader that may still be blocked cannot be joined, so it is detached and the
                // slot returns without recording anything.
                reader.detach();
                ADD_FAILURE() << "the engine stayed locked during its signal";
                return;
            }
            reader.join();
            seen.push_back(reading.get());
            // Removing the keynote from inside its own stop emission is the re-entrant call under
            // test; program(show.keynote) must be null afterwards.
            if (state == kProgramStopped && program->id() == show.keynote) {
                show.engine.removeProgram(show.keynote);
            }
        });
    show.play(show.keynote);
    show.play(show.opening);
    // Three emissions: the keynote starts, the keynote stops when the opening is played, and the
    // opening starts. While the keynote's stop is emitted, the stage still names the keynote as
    // current. The opening's emission already sees the opening as current, with its two medias.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Keynote 2 1 on stage 1009", "Keynote 0 1 on stage 1009",
                                        "Opening 2 2 on stage 1002"}));
    EXPECT_EQ(show.engine.program(show.keynote), nullptr);
    EXPECT_EQ(show.state(show.opening), static_cast<int32_t>(ProgramPlayState::Playing));
}

// What a stage-picture thread does: walk the show of one mode, again and again.
class ShowReader {
public:
    // The thread is started in the constructor body, after the atomics are initialised. It loops
    // until finish sets _stop. Only a reference to the Show is kept, so the Show must outlive the
    // reader.
    ShowReader(const Show& show, int32_t mode) : _show(show), _mode(mode) {
        _thread = std::thread([this] {
            while (!_stop) {
                readOnce();
                ++_rounds;
            }
        });
    }
    // Stops and joins the thread even when finish was never called, so the thread ends before the
    // Show it reads.
    ~ShowReader() { finish(); }

    // Can be called more than once, because joinable guards the second join. The tests call it
    // before reading the counters, so the counts no longer change while they are checked.
    void finish() {
        _stop = true;
        if (_thread.joinable()) {
            _thread.join();
        }
    }
    int rounds() const { return _rounds; }
    // Reads that contradicted what the engine promises.
    int broken() const { return _broken; }

private:
    // One pass over the show as a stage-picture thread would make it: the programs of this mode in
    // each group, with their medias and patches, the current program's layout, the layer stack,
    // the group id, the timeline position and the global output state. Calls whose results are
    // discarded are there only to take the engine's locks at the same time as the writer.
    void readOnce() {
        const auto dispatch = _show.engine.programDispatch();
        const auto layouts = _show.engine.outputLayoutMgr();
        std::vector<std::weak_ptr<md::IProgramGroup>> groups;
        dispatch->programGroups(groups);
        for (const auto& weakGroup : groups) {
            std::vector<std::weak_ptr<md::IProgram>> programs;
            weakGroup.lock()->programs(programs, _mode);
            for (const auto& weak : programs) {
                // Listed programs may be removed before they are read.
                const auto program = weak.lock();
                if (!program) {
                    continue;
                }
                // Programs listed for a mode must belong to that mode and have a name. Their
                // medias must share the mode, report a non-negative state and a volume within
                // 0..100. Their patches must have a level of at least 1 and a positive size.
                expect(program->editingMode() == _mode && !program->name().empty());
                expect(isProgramState(program->playState()));
                for (const auto& programMedia : program->medias()) {
                    const auto media = programMedia->media();
                    expect(programMedia->editingMode() == _mode && media->playState() >= 0 &&
                           programMedia->volume() >= 0 && programMedia->volume() <= 100);
                }
                // The listed program is cast to the engine's EngineProgram, whose layout's patch
                // manager lists the patches drawn for it.
                const auto patches = std::dynamic_pointer_cast<vireo::host::EngineProgram>(program)
                                         ->layout()
                                         ->patchManager();
                for (const auto& patch : patches->patches()) {
                    const auto place = patch->geometry();
                    expect(patch->level() >= 1 && place.width > 0 && place.height > 0);
                }
                patches->firstSelectedIndex();
            }
        }
        if (const auto current = dispatch->currentProgram(_mode)) {
            expect(current->editingMode() == _mode);
            layouts->layout(current->id());
        }
        std::vector<std::shared_ptr<md::IProgramMedia>> layers;
        dispatch->layers(layers);
        for (const auto& programMedia : layers) {
            dispatch->layerIndexOf(programMedia->id());
        }
        dispatch->currentGroupId();
        expect(_show.engine.timeline()->positionMs() >= 0);
        orla::mediaoutput::GlobalOutputState state;
        _show.engine.globalCtrl()->getGlobalState(state);
    }
    // Counts failed checks in an atomic so each reader thread can tally on its own. The test
    // compares the totals with zero after finish.
    void expect(bool holds) { _broken += holds ? 0 : 1; }

    const Show& _show;
    const int32_t _mode;
    std::atomic<bool> _stop{false};
    std::atomic<int> _rounds{0};
    std::atomic<int> _broken{0};
    std::thread _thread;
};

// Both readers run for the whole edit loop, so every edit below can interleave with reads of
// either mode.
TEST(MediaEngineThreadTest, OtherThreadsReadSafelyWhileTheHostThreadChangesTheShow) {
    Show show;
    ShowReader stage(show, kStageMode);
    ShowReader preview(show, kPreviewMode);
    const auto started = std::chrono::steady_clock::now();
    // Waits up to five seconds for each reader to finish one round, so the edits overlap with
    // reading instead of ending before the threads get going.
    while ((stage.rounds() == 0 || preview.rounds() == 0) &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(5)) {
        std::this_thread::yield();
    }

    const auto layouts = show.engine.outputLayoutMgr();
    const uint64_t programs[] = {show.opening, show.keynote, show.finale, show.countdown};
    // Mode alternates by round and the program cycles through four. Round 0 plays the opening on
    // stage, round 1 the keynote in preview, round 2 the finale on stage and round 3 the countdown
    // in preview. So the opening and the finale are only played on stage, and the keynote and the
    // countdown only in preview.
    for (int round = 0; round < 40; ++round) {
        const int32_t mode = round % 2 == 0 ? kStageMode : kPreviewMode;
        const uint64_t program = programs[round % 4];
        show.play(program, mode);
        show.engine.mediaOfLayer(show.openingFilm, mode)->setVolume(round % 100);
        show.engine.mediaOfLayer(show.countdownClip, mode)->setMuted(round % 3 == 0);
        show.pause(program, mode);
        // Each round adds one layer to "Empty": to both copies when round % 3 == 0, otherwise to
        // the preview copy only. Either way the preview copy gains exactly one layer per round.
        show.engine.addLayer(show.empty,
                             layer(fmt::format("Layer {}", round), md::kProgramMediaImage),
                             round % 3 == 0 ? Copies::Both : Copies::Preview);
        show.engine.renameProgram(show.finale, fmt::format("Finale {}", round));
        show.engine.setProgramLocked(show.keynote, round % 2 == 0);
        // The extra program is added, selected and removed within one round, so readers may list
        // it and then find it gone; the lock in readOnce covers that case.
        const uint64_t extra = show.engine.addProgram(show.breaks, {"Extra", false, false});
        show.dispatch()->select(show.breaks, extra);
        show.engine.removeProgram(extra);
        // A layer comes, moves in the stack and on the output, and goes.
        const uint64_t passing =
            show.engine.addLayer(show.finale, layer("Passing", md::kProgramMediaImage));
        const auto patches = show.engine.program(show.finale, mode)->layout()->patchManager();
        // The last patch by index is the top one. Lowering it to the bottom and widening it to 100
        // + round changes its order and geometry just before its layer is deleted again.
        const auto top = patches->patchAt(patches->patchCount() - 1);
        patches->applyLevel(top->id(), orla::mediaoutput::IOutputPatchManager::LowerToBottom);
        auto place = top->geometry();
        place.width = 100.0f + static_cast<float>(round);
        top->setGeometry(place);
        show.dispatch()->deleteProgramMedia({show.main, show.finale, passing, mode},
                                            md::kOriginStage);
        show.engine.timeline()->play();
        show.engine.timeline()->pause();
        orla::mediaoutput::GlobalOutputState state;
        show.engine.globalCtrl()->getGlobalState(state);
        state.volume = round;
        show.engine.globalCtrl()->setGlobalState(state);
        layouts->switchEditingMode(mode);
        show.dispatch()->globalStop(mode);
    }
    // Both readers are stopped before their counters are read, so the totals are final.
    stage.finish();
    preview.finish();

    EXPECT_GT(stage.rounds(), 0);
    EXPECT_GT(preview.rounds(), 0);
    EXPECT_EQ(stage.broken(), 0);
    EXPECT_EQ(preview.broken(), 0);
    // Starting from no layers, the forty rounds leave exactly 40 layers in the preview copy of
    // "Empty". The stage copy gets only the rounds where round % 3 == 0.
    EXPECT_EQ(show.engine.program(show.empty, kPreviewMode)->medias().size(), 40u);
}

// Commands from several threads at once are each carried out whole: none is lost.
TEST(MediaEngineThreadTest, ConcurrentCommandsAreEachCarriedOutWhole) {
    Show show;
    auto deck = layer("Deck", md::kProgramMediaPresentation);
    // A thousand pages keep the 200 nextPage calls below well clear of the end of the deck.
    deck.pageCount = 1000;
    show.engine.addLayer(show.empty, deck);
    // 1024 is the program media id the new layer receives in this fixture, as the hostevents cases
    // also assume.
    const auto pages =
        std::dynamic_pointer_cast<vireo::mediadispatch::IPPTMedia>(show.engine.mediaOfLayer(1024));
    const auto global = show.engine.globalCtrl();
    // Atomic because slideChanged may be emitted on any of the four threads.
    std::atomic<int> slides{0};
    sigslot::scoped_connection counting =
        show.dispatch()
            ->programMedia(1024, kStageMode)
            ->slideChanged.connect([&](uint64_t, uint64_t, int32_t, int32_t) { ++slides; });
    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            orla::mediaoutput::GlobalCommonInfo step;
            step.amount = 1;
            for (int round = 0; round < kRounds; ++round) {
                pages->nextPage();
                // Each thread alternates up and down by one percent. Over 50 rounds that is 25 of
                // each per thread, so the scale returns to its start only if every step is
                // applied.
                step.type = (round + t) % 2 == 0
                                ? orla::mediaoutput::GlobalCommonInfo::StageScaleUp
                                : orla::mediaoutput::GlobalCommonInfo::StageScaleDown;
                global->generalCommand(step);
                // Toggling the lock of patch 1008 adds contention on the layout manager. Its final
                // state is not checked.
                show.engine.outputLayoutMgr()->setPatchesLocked({1008}, round % 2 == 0);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // The deck starts on page 1 and each of the 4 × 50 nextPage calls advances one page: 1 + 200 =
    // 201. Each call also emits one slideChanged.
    EXPECT_EQ(pages->currentPage(), 1 + kThreads * kRounds);
    EXPECT_EQ(slides.load(), kThreads * kRounds);
    // Steps are percentages of the base scale, not of the current scale, so 100 steps up and 100
    // steps down of 1% cancel exactly to 1.0.
    EXPECT_FLOAT_EQ(global->stageScale(), 1.0f);
}

}  // namespace
