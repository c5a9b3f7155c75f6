/*
 * Fixtures for the engine tests. It names play states as the integers the signals carry, builds
 * LayerSpec values, and provides Show, which builds a fixed set of groups, programs and layers on
 * a MediaEngine driven by a hand-set clock and wraps the dispatch calls the tests need. SignalLog
 * subscribes to engine signals and turns each one into a line of text, so a test compares take()
 * against an Events list. Because SignalLog reaches only the programs and layers that exist when
 * it is made, it is created after the Show's construction, and anything added later reports only
 * through the dispatch- and layout-level signals.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <orla/mediadispatch/iprogramdispatch.h>
#include <orla/mediaoutput/imediaoutputlayoutmgr.h>
#include <vireohost/mediaengine.h>

namespace vireo::host::testing {

using orla::mediadispatch::kPreviewMode;
using orla::mediadispatch::kStageMode;

// Play states as the signals carry them.
inline constexpr int32_t kProgramPlaying =
    static_cast<int32_t>(orla::mediadispatch::ProgramPlayState::Playing);
inline constexpr int32_t kProgramPaused =
    static_cast<int32_t>(orla::mediadispatch::ProgramPlayState::Paused);
inline constexpr int32_t kProgramStopped =
    static_cast<int32_t>(orla::mediadispatch::ProgramPlayState::Stopped);
// Media states come from vireo::mediadispatch's enum and program states from orla's, so each
// signal's state is compared with its own set.
inline constexpr int32_t kMediaPlaying =
    static_cast<int32_t>(vireo::mediadispatch::MediaPlayState::Playing);
inline constexpr int32_t kMediaPaused =
    static_cast<int32_t>(vireo::mediadispatch::MediaPlayState::Paused);
inline constexpr int32_t kMediaStopped =
    static_cast<int32_t>(vireo::mediadispatch::MediaPlayState::Stopped);
// The output patch of the show's "Logo" layer (see Show).
inline constexpr uint64_t kLogoPatch = 1008;

// A patch's place as text: "x y width height rotation".
inline std::string placeOf(const orla::mediaoutput::PatchGeometry& g) {
    // fmt prints floats in their shortest form, so a width of 1280.0f appears as "1280".
    return fmt::format("{} {} {} {} {}", g.x, g.y, g.width, g.height, g.rotation);
}

// Only name, kind and duration are set; every other LayerSpec field keeps its default, which Show
// overrides for the film.
inline LayerSpec layer(const std::string& name, int32_t kind, int64_t durationMs = 0) {
    LayerSpec details;
    details.name = name;
    details.kind = kind;
    details.durationMs = durationMs;
    return details;
}

// The show every engine test starts from, with a hand-driven clock. Ids (see MediaEngine), the
// same in both copies:
//   1001 group "Main"
//     1002 "Opening":  1003/1004/1005 "Opening film" (video, 10 s), 1006/1007/1008 "Logo" (image)
//     1009 "Keynote" (locked): 1010/1011/1012 "Slides" (presentation)
//     1013 "Finale" (follows stage): 1014/1015/1016 "Camera" (live input)
//   1017 group "Breaks"
//     1018 "Countdown": 1019/1020/1021 "Countdown clip" (video, 5 s)
//     1022 "Empty" (no layers)
// (media / program media / patch for each layer)
struct Show {
    // The engine's clock reads this Show's nowMs, so tests move time by assigning nowMs, and a
    // Show must stay where it was built for the clock to read the right value.
    Show() : engine([this] { return nowMs; }) {
        using namespace orla::mediadispatch;
        // The order of these calls produces the ids in the table above; inserting a call shifts
        // every later id, including kLogoPatch.
        main = engine.addGroup("Main");
        // Going by the table, the second flag marks a program locked (Keynote) and the third makes
        // it follow stage (Finale).
        opening = engine.addProgram(main, {"Opening", false, false});
        // The film alone gets a volume, a non-default geometry and locked patch and ratio, so
        // patch-property tests have distinct values to see.
        LayerSpec film = layer("Opening film", kProgramMediaVideo, 10000);
        film.volume = 80;
        film.x = 10.0f;
        film.y = 20.0f;
        film.width = 1280.0f;
        film.height = 720.0f;
        film.rotation = 90.0f;
        film.patchLocked = true;
        film.ratioLocked = true;
        openingFilm = engine.addLayer(opening, film);
        openingLogo = engine.addLayer(opening, layer("Logo", kProgramMediaImage));
        keynote = engine.addProgram(main, {"Keynote", true, false});
        keynoteSlides = engine.addLayer(keynote, layer("Slides", kProgramMediaPresentation));
        finale = engine.addProgram(main, {"Finale", false, true});
        finaleCamera = engine.addLayer(finale, layer("Camera", kProgramMediaLiveInput));
        breaks = engine.addGroup("Breaks");
        countdown = engine.addProgram(breaks, {"Countdown", false, false});
        countdownClip =
            engine.addLayer(countdown, layer("Countdown clip", kProgramMediaVideo, 5000));
        empty = engine.addProgram(breaks, {"Empty", false, false});
    }

    std::shared_ptr<ProgramDispatch> dispatch() const { return engine.programDispatch(); }
    int32_t state(uint64_t programId, int32_t mode = kStageMode) const {
        // The program must exist in that mode, since the result is dereferenced without a check;
        // mediaState has the same rule for the layer.
        return engine.program(programId, mode)->playState();
    }
    int32_t mediaState(uint64_t programMediaId, int32_t mode = kStageMode) const {
        return engine.mediaOfLayer(programMediaId, mode)->playState();
    }
    // 0 stands for no current program; the Show's ids start at 1001, so it never collides with a
    // real one.
    uint64_t current(int32_t mode) const {
        const auto program = dispatch()->currentProgram(mode);
        return program ? program->id() : 0;
    }
    void play(uint64_t programId, int32_t mode = kStageMode) {
        dispatch()->play(request(programId, mode));
    }
    void pause(uint64_t programId, int32_t mode = kStageMode) {
        dispatch()->pause(request(programId, mode));
    }
    void stop(uint64_t programId, int32_t mode = kStageMode) {
        dispatch()->stop(request(programId, mode));
    }
    // Only the id and editing mode are set; other request fields keep their defaults.
    static orla::mediadispatch::ProgramRequest request(uint64_t programId, int32_t mode) {
        orla::mediadispatch::ProgramRequest r;
        r.programId = programId;
        r.editingMode = mode;
        return r;
    }

    // Declared before engine, so it is initialized before the clock can be read.
    int64_t nowMs = 0;
    MediaEngine engine;
    uint64_t main = 0, opening = 0, openingFilm = 0, openingLogo = 0, keynote = 0,
             keynoteSlides = 0, finale = 0, finaleCamera = 0, breaks = 0, countdown = 0,
             countdownClip = 0, empty = 0;
};

// Records every engine signal as a line of text, in emission order. It connects through the
// host interfaces only, as a client of the engine would, to the programs and medias of both
// copies that exist when it is made.
class SignalLog {
public:
    explicit SignalLog(MediaEngine& engine) {
        using namespace orla::mediadispatch;
        // The deletion handler below keeps a reference to dispatch, so the log must not outlive
        // the object this pointer holds.
        const auto dispatchObject = engine.programDispatch();
        IProgramDispatch& dispatch = *dispatchObject;
        orla::mediaoutput::IMediaOutputLayoutMgr& layouts = *engine.outputLayoutMgr();
        // The added program is locked without a check, so a program already gone by emission time
        // would fail here.
        keep(dispatch.programAdded.connect([this](std::weak_ptr<IProgram> program) {
            const auto added = program.lock();
            add(fmt::format("program added {} ({})", added->id(), added->editingMode()));
        }));
        keep(dispatch.programRemoved.connect(
            [this](uint64_t id) { add(fmt::format("removed {}", id)); }));
        keep(dispatch.programPlayStateChanged.connect(
            [this](std::shared_ptr<IProgram> program, int32_t state, int32_t mode) {
                add(fmt::format("program {} -> {} ({})", program->id(), state, mode));
            }));
        keep(dispatch.programLockChanged.connect(
            [this](uint64_t id, uint64_t group, bool locked, int32_t mode) {
                add(fmt::format("lock {} {} {} ({})", id, group, locked, mode));
            }));
        keep(dispatch.groupAdded.connect([this](std::weak_ptr<IProgramGroup> group) {
            add(fmt::format("group added {}", group.lock()->id()));
        }));
        // currentProgramChanged is reached through the ProgramDispatch object itself rather than
        // through the IProgramDispatch reference.
        keep(dispatchObject->currentProgramChanged.connect(
            [this](uint64_t id, int32_t mode) { add(fmt::format("current {} ({})", id, mode)); }));
        keep(layouts.editingModeChanged.connect(
            [this](int32_t mode) { add(fmt::format("mode {}", mode)); }));
        keep(dispatch.programMediaAdded.connect(
            [this](uint64_t group, uint64_t id, uint64_t program,
                   std::weak_ptr<IProgramMedia> added, bool onTop, bool running,
                   ProgramMediaOrigin origin) {
                // The " on top" and " running" suffixes appear only when those flags are true; the
                // origin prints as its integer value.
                add(fmt::format("layer added {} to {} of {} ({}){}{} from {}", id, program, group,
                                added.lock()->editingMode(), onTop ? " on top" : "",
                                running ? " running" : "", static_cast<int32_t>(origin)));
            }));
        // Emitted before the removal, so the layer can still be looked up; "gone" covers a lookup
        // that finds nothing.
        keep(dispatch.programMediaAboutToBeDeleted.connect(
            [this, &dispatch](const STDeleteProgramMediaInfo& info, ProgramMediaOrigin origin) {
                // Still there to be looked up.
                const auto doomed = dispatch.programMedia(info.programMediaId, info.editingMode);
                // Program ids are joined with commas and no spaces, for example "1002,1009".
                add(fmt::format("deleting {} '{}' of {} ({}) from {}", info.programMediaId,
                                doomed ? doomed->name() : "gone", fmt::join(info.programIds, ","),
                                info.editingMode, static_cast<int32_t>(origin)));
            }));
        keep(layouts.outputPatchsAdded.connect(
            [this](uint64_t program) { add(fmt::format("patches added {}", program)); }));
        keep(layouts.outputPatchDeleted.connect(
            [this](uint64_t program) { add(fmt::format("patch deleted {}", program)); }));
        keep(layouts.outputPatchLevelChanged.connect(
            [this](uint64_t program) { add(fmt::format("levels {}", program)); }));
        keep(layouts.outputPatchSourceChanged.connect(
            [this](uint64_t program) { add(fmt::format("source {}", program)); }));
        keep(layouts.outputPatchLockedChanged.connect(
            [this](uint64_t program, uint64_t patch, bool locked) {
                add(fmt::format("patch lock {} {} {}", program, patch, locked));
            }));
        keep(layouts.patchPropertyChanged.connect(
            [this](const orla::mediaoutput::PatchPropertyInfo& info) {
                const auto& g = info.geometry;
                // The ratio-locked flag prints as true or false.
                add(fmt::format("patch {} of {} kind {}: {} {} {} {} {} ratio {} {} level {}",
                                info.patchId, info.programId, info.kind, g.x, g.y, g.width,
                                g.height, g.rotation, g.ratioLocked, g.ratio, info.level));
            }));
        std::vector<std::weak_ptr<IProgramGroup>> groups;
        dispatch.programGroups(groups);
        // Every program exists once per mode, so each copy is connected, stage first, then
        // preview.
        for (const int32_t mode : {kStageMode, kPreviewMode}) {
            for (const auto& group : groups) {
                std::vector<std::weak_ptr<IProgram>> programs;
                group.lock()->programs(programs, mode);
                for (const auto& weak : programs) {
                    connectProgram(*weak.lock());
                }
            }
        }
    }

    // Returns the events and empties the log, so each check sees only what happened since the
    // previous take.
    std::vector<std::string> take() { return std::exchange(_events, {}); }

private:
    void connectProgram(orla::mediadispatch::IProgram& program) {
        using vireo::mediadispatch::IMedia;
        // Captured so the audio and property lines can name the copy they belong to, since those
        // signals carry no mode.
        const int32_t mode = program.editingMode();
        keep(program.changed.connect(
            [this, id = program.id(), mode] { add(fmt::format("changed {} ({})", id, mode)); }));
        // Only the layers present now are connected; later layers get no slide, replacement or
        // media lines.
        for (const auto& programMedia : program.medias()) {
            keep(programMedia->slideChanged.connect(
                [this](uint64_t id, uint64_t mediaId, int32_t count, int32_t page) {
                    add(fmt::format("slide {} {} page {} of {}", id, mediaId, page, count));
                }));
            keep(programMedia->mediaReplaced.connect(
                [this, mode](std::weak_ptr<orla::mediadispatch::IProgramMedia> replaced) {
                    const auto now = replaced.lock();
                    // Prints the layer's id and the id of the media that now fills it; the new
                    // media is not connected to this log.
                    add(fmt::format("replaced {} by {} ({})", now->id(), now->media()->id(), mode));
                }));
            const auto media = programMedia->media();
            keep(media->playStateChanged.connect(
                [this](std::shared_ptr<IMedia> m, int32_t state, int32_t signalMode) {
                    // The mode printed here comes from the signal itself, unlike the audio and
                    // property lines, which use the captured mode.
                    add(fmt::format("media {} -> {} ({})", m->id(), state, signalMode));
                }));
            keep(media->audioChanged.connect([this, id = media->id(), mode](std::weak_ptr<IMedia>) {
                add(fmt::format("audio {} ({})", id, mode));
            }));
            keep(media->propertyChanged.connect(
                [this, id = media->id(), mode](std::weak_ptr<IMedia>) {
                    add(fmt::format("property {} ({})", id, mode));
                }));
        }
    }
    void add(std::string event) { _events.push_back(std::move(event)); }
    // Each connection becomes a scoped_connection, so all of them disconnect when the log is
    // destroyed.
    void keep(sigslot::connection connection) { _connections.emplace_back(connection); }

    std::vector<std::string> _events;
    // Declared after _events, so the connections are destroyed first and no handler can write into
    // a destroyed vector.
    std::vector<sigslot::scoped_connection> _connections;
};

using Events = std::vector<std::string>;

}  // namespace vireo::host::testing
