#pragma once

#include <cstdint>
#include <memory>

#include <orla/mediadispatch/itimelinedispatch.h>
#include <vireohost/enginetypes.h>

namespace vireo::host {

// ITimelineDispatch of the in-memory engine: a transport over the show's timeline. Its position
// follows the engine clock while playing, from where it was, clamped to the duration (it stays
// playing at the end, as a media does). Made by MediaEngine. Operations may be called from any
// thread; each change is logged at info, one line.
class Timeline final : public orla::mediadispatch::ITimelineDispatch {
public:
    static constexpr int64_t kDefaultDurationMs = 60 * 60 * 1000;

    // Only the engine has a core to give.
    explicit Timeline(std::shared_ptr<detail::EngineCore> core);
    ~Timeline() override;
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    void play() override;
    // Only a playing timeline pauses.
    void pause() override;
    // Back to 0.
    void stop() override;
    // Back to 0, playing on when it played.
    void rewind() override;
    // Clamped to the duration.
    void setPosition(uint32_t positionMs) override;

    // A vireo::mediadispatch::MediaPlayState value.
    int32_t playState() const;
    int64_t positionMs() const;
    int64_t durationMs() const;
    // The position stays where it is, clamped to the new duration; negative means 0.
    void setDurationMs(int64_t durationMs);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vireo::host
