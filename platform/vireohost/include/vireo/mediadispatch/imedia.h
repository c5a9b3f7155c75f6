#pragma once

#include <cstdint>
#include <memory>

#include <sigslot/signal.hpp>

namespace vireo::mediadispatch {

// Host play-state values of a single media.
enum class MediaPlayState : int32_t { Stopped = 0, Playing = 1, Paused = 3 };

// Host kind values of a media.
inline constexpr int32_t kMediaVideo = 1;
inline constexpr int32_t kMediaImage = 2;
inline constexpr int32_t kMediaPresentation = 3;
inline constexpr int32_t kMediaLiveInput = 4;
inline constexpr int32_t kMediaWebPage = 11;

// One media of the engine: a clip, an image, a presentation or a live input. Each copy of a
// program (one per editing mode) has media objects of its own, so their states may differ.
// Getters may be called from any thread; signals are emitted on the host thread.
class IMedia {
public:
    virtual ~IMedia() = default;

    virtual uint64_t id() const = 0;
    virtual int32_t playState() const = 0;
    virtual int32_t kind() const = 0;
    // 0 for a media without a timeline (images, live inputs).
    virtual int64_t durationMs() const = 0;
    virtual int64_t positionMs() const = 0;
    // 0 to 100.
    virtual int32_t volume() const = 0;
    virtual void setVolume(int32_t volume) = 0;

    // (media, new MediaPlayState value, editing mode of the program copy it belongs to)
    sigslot::signal<std::shared_ptr<IMedia>, int32_t, int32_t> playStateChanged;
    // Its duration or position was changed from outside its normal playing.
    sigslot::signal<std::weak_ptr<IMedia>> propertyChanged;
    // Its volume or mute changed.
    sigslot::signal<std::weak_ptr<IMedia>> audioChanged;
};

}  // namespace vireo::mediadispatch
