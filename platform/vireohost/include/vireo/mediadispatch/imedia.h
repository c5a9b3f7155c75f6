#pragma once

#include <cstdint>
#include <memory>

#include <sigslot/signal.hpp>

namespace vireo::mediadispatch {

// Host play-state values of a single media.
enum class MediaPlayState : int32_t { Stopped = 0, Playing = 1, Paused = 3 };

// One media of the engine: a clip, an image, a presentation or a live input.
class IMedia {
public:
    virtual ~IMedia() = default;

    virtual uint64_t id() const = 0;
    virtual int32_t playState() const = 0;

    // (media, new play state, editing mode)
    sigslot::signal<std::shared_ptr<IMedia>, int32_t, int32_t> playStateChanged;
    sigslot::signal<std::weak_ptr<IMedia>> propertyChanged;
    sigslot::signal<std::weak_ptr<IMedia>> audioChanged;
};

}  // namespace vireo::mediadispatch
