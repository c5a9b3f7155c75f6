#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <optional>

#include <orla/mediadispatch/iprogram.h>
#include <vireo/resource/iresource.h>

namespace vireo::host {

// Milliseconds of a monotonic clock. The engine reads it to know how far playing media have
// advanced; tests pass their own so they can move time by hand.
using EngineClock = std::function<int64_t()>;

// Which copies of a program a building step changes. Every program exists once per editing
// mode (stage and preview) under one id; building changes both copies, and tests name one to
// make the copies differ.
enum class Copies { Both, Stage, Preview };

// What a new program is made of (MediaEngine::addProgram).
struct ProgramSpec {
    std::string name;
    bool locked = false;
    // Its output follows whichever program is on stage.
    bool followsStage = false;
};

// The output's size in pixels: a new layer's patch fills it, and so does a full-screen patch.
inline constexpr float kOutputWidth = 1920.0f;
inline constexpr float kOutputHeight = 1080.0f;

// What a media is: the media of a layer, or a resource of the media library.
struct MediaSpec {
    std::string name;
    // One of orla::mediadispatch::kProgramMedia* (video, image, presentation, live input).
    int32_t kind = orla::mediadispatch::kProgramMediaVideo;
    // 0 for media without a timeline (images, live inputs).
    int64_t durationMs = 0;
    // Presentations only, at least 1: the pages it shows.
    int32_t pageCount = 1;
};

// One layer of a program (MediaEngine::addLayer): a media, the program media placing it in the
// program and the output patch showing it.
struct LayerSpec : MediaSpec {
    // 0..100.
    int32_t volume = 100;
    bool muted = false;
    float x = 0.0f;
    float y = 0.0f;
    float width = kOutputWidth;
    float height = kOutputHeight;
    // Degrees.
    float rotation = 0.0f;
    bool patchLocked = false;
    bool ratioLocked = false;
    // The resource of the media library the layer shows; 0 for none.
    uint64_t resourceId = 0;
};

// A resource of the engine's media library (MediaEngine::addResource): what a layer's media
// can be replaced with. Its id is the library's, not taken from the engine's counter.
struct ResourceSpec : MediaSpec {
    uint64_t id = 0;
};

// Finds the host's resources by id, in whichever of its keepers holds them: the engine itself
// knows only their ids. Null for an unknown id.
using ResourceFinder = std::function<std::shared_ptr<vireo::resource::IResource>(uint64_t)>;

// A resource of one of the host's keepers as the engine's library takes it: its kind made the
// kind of layer that shows it (a live input or network media shows as a live input, audio as a
// clip), its duration from its facts. Nothing for a kind no layer shows.
std::optional<ResourceSpec> engineResourceOf(const vireo::resource::IResource& resource);

namespace detail {
class EngineCore;
}  // namespace detail

}  // namespace vireo::host
