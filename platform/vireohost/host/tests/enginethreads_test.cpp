#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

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

constexpr int32_t kStopped = static_cast<int32_t>(ProgramPlayState::Stopped);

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
    sigslot::scoped_connection connection = dispatch->programPlayStateChanged.connect(
        [&](std::shared_ptr<md::IProgram> program, int32_t state, int32_t mode) {
            // Read on another thread while this one is inside the emission.
            std::promise<std::string> read;
            auto reading = read.get_future();
            std::thread reader([&] {
                read.set_value(fmt::format("{} {} {} on stage {}", program->name(),
                                           program->playState(), program->medias().size(),
                                           show.current(mode)));
            });
            const bool done =
                reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
            if (!done) {
                reader.detach();
                ADD_FAILURE() << "the engine stayed locked during its signal";
                return;
            }
            reader.join();
            seen.push_back(reading.get());
            if (state == kStopped && program->id() == show.keynote) {
                show.engine.removeProgram(show.keynote);
            }
        });
    show.play(show.keynote);
    show.play(show.opening);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Keynote 2 1 on stage 1009", "Keynote 0 1 on stage 1009",
                                        "Opening 2 2 on stage 1002"}));
    EXPECT_EQ(show.engine.program(show.keynote), nullptr);
    EXPECT_EQ(show.state(show.opening), static_cast<int32_t>(ProgramPlayState::Playing));
}

// What a stage-picture thread does: walk the show of one mode, again and again.
class ShowReader {
public:
    ShowReader(const Show& show, int32_t mode) : _show(show), _mode(mode) {
        _thread = std::thread([this] {
            while (!_stop) {
                readOnce();
                ++_rounds;
            }
        });
    }
    ~ShowReader() { finish(); }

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
                expect(program->editingMode() == _mode && !program->name().empty());
                expect(isProgramState(program->playState()));
                for (const auto& programMedia : program->medias()) {
                    const auto media = programMedia->media();
                    expect(programMedia->editingMode() == _mode && media->playState() >= 0 &&
                           programMedia->volume() >= 0 && programMedia->volume() <= 100);
                }
                // Patches are only ever added, so every index below a count read is there.
                const auto patches = std::dynamic_pointer_cast<vireo::host::EngineProgram>(program)
                                         ->layout()
                                         ->patchManager();
                const int32_t count = patches->patchCount();
                for (int32_t i = 0; i < count; ++i) {
                    expect(patches->patchAt(i) != nullptr);
                }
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
    }
    void expect(bool holds) { _broken += holds ? 0 : 1; }

    const Show& _show;
    const int32_t _mode;
    std::atomic<bool> _stop{false};
    std::atomic<int> _rounds{0};
    std::atomic<int> _broken{0};
    std::thread _thread;
};

TEST(MediaEngineThreadTest, OtherThreadsReadSafelyWhileTheHostThreadChangesTheShow) {
    Show show;
    ShowReader stage(show, kStageMode);
    ShowReader preview(show, kPreviewMode);
    const auto started = std::chrono::steady_clock::now();
    while ((stage.rounds() == 0 || preview.rounds() == 0) &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(5)) {
        std::this_thread::yield();
    }

    const auto layouts = show.engine.outputLayoutMgr();
    const uint64_t programs[] = {show.opening, show.keynote, show.finale, show.countdown};
    for (int round = 0; round < 40; ++round) {
        const int32_t mode = round % 2 == 0 ? kStageMode : kPreviewMode;
        const uint64_t program = programs[round % 4];
        show.play(program, mode);
        show.engine.mediaOfLayer(show.openingFilm, mode)->setVolume(round % 100);
        show.engine.mediaOfLayer(show.countdownClip, mode)->setMuted(round % 3 == 0);
        show.pause(program, mode);
        show.engine.addLayer(show.empty,
                             layer(fmt::format("Layer {}", round), md::kProgramMediaImage),
                             round % 3 == 0 ? Copies::Both : Copies::Preview);
        show.engine.renameProgram(show.finale, fmt::format("Finale {}", round));
        show.engine.setProgramLocked(show.keynote, round % 2 == 0);
        const uint64_t extra = show.engine.addProgram(show.breaks, {"Extra", false, false});
        show.dispatch()->select(show.breaks, extra);
        show.engine.removeProgram(extra);
        layouts->switchEditingMode(mode);
        show.dispatch()->globalStop(mode);
    }
    stage.finish();
    preview.finish();

    EXPECT_GT(stage.rounds(), 0);
    EXPECT_GT(preview.rounds(), 0);
    EXPECT_EQ(stage.broken(), 0);
    EXPECT_EQ(preview.broken(), 0);
    EXPECT_EQ(show.engine.program(show.empty, kPreviewMode)->medias().size(), 40u);
}

}  // namespace
