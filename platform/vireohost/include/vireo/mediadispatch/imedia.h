#pragma once

#include <cstdint>
#include <memory>

#include <sigslot/signal.hpp>

namespace vireo::mediadispatch {

// Host play-state values of a single media.
enum class MediaPlayState : int32_t { Stopped = 0, Playing = 1, Paused = 3 };

// One media of the engine: a clip, an image, a presentation or a live input. Each copy of a
// program (one per editing mode) has media objects of its own, so their states may differ.
// Getters may be called from any thread; signals are emitted on the host thread.
class IMedia {
public:
    virtual ~IMedia() = default;

    virtual uint64_t id() const = 0;
    virtual int32_t playState() const = 0;

    // (media, new MediaPlayState value, editing mode of the program copy it belongs to)
    sigslot::signal<std::shared_ptr<IMedia>, int32_t, int32_t> playStateChanged;
    // Its duration or position was changed from outside its normal playing.
    sigslot::signal<std::weak_ptr<IMedia>> propertyChanged;
    // Its volume or mute changed.
    sigslot::signal<std::weak_ptr<IMedia>> audioChanged;
};

}  // namespace vireo::mediadispatch
