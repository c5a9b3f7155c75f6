#pragma once

#include <cstdint>

namespace orla::mediadispatch {

// The show's timeline: transport and position. Operations may be called from any thread.
class ITimelineDispatch {
public:
    virtual ~ITimelineDispatch() = default;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Back to the start without stopping.
    virtual void rewind() = 0;
    // Position in milliseconds from the start.
    virtual void setPosition(uint32_t positionMs) = 0;
};

}  // namespace orla::mediadispatch
