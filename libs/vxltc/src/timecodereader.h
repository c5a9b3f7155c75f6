#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <ltc.h>
#include <QAudioFormat>
#include <QByteArray>
#include <QPointer>
#include <sigslot/signal.hpp>

#include "sampleconversion.h"
#include "vxltc/ltccomm.h"

class QIODevice;

namespace vx::ltc {

// The read path: takes what a stream device delivers, converts it for the decoder, decodes it
// and publishes every decoded time of day. The decoder and the sample position live as long as
// the reader, so they carry on across streams.
class TimecodeReader {
public:
    using TimeSignal = sigslot::signal_base<std::mutex, SLTCTimeCodeInfo, int>;

    // The reader always publishes this rate, whatever the timecode's own rate is.
    static constexpr int kPublishedFrameRate = 30;
    // The rate the capture asks for.
    static constexpr int kRequestedSampleRate = 44100;
    // Audio frames per video frame the decoder starts from. It only tunes the first frame after
    // the decoder is created (it tracks the speed afterwards); matching the requested rate at
    // 30 fps lets that first frame through, where 1920 (48 kHz at 25 fps) loses it at 30 fps.
    static constexpr int kDecoderAudioFramesPerFrame = kRequestedSampleRate / kPublishedFrameRate;
    static constexpr int kDecoderQueueLength = 32;

    explicit TimecodeReader(TimeSignal& signal);
    ~TimecodeReader();

    TimecodeReader(const TimecodeReader&) = delete;
    TimecodeReader& operator=(const TimecodeReader&) = delete;

    // Reads from `device` from now on; `format` is what the device delivers.
    void attach(QIODevice* device, const QAudioFormat& format);
    void detach();
    // Reads everything the attached device has and decodes it.
    void readAvailable();

    // Samples handed to the decoder since the reader was created.
    std::int64_t samplePosition() const { return _samplePosition; }
    // The last decoded time, published or not.
    SLTCTimeCodeInfo lastTime() const { return _lastTime; }

private:
    void decode(const std::uint8_t* samples, std::size_t count);
    void publishQueuedFrames();

    TimeSignal& _signal;
    std::unique_ptr<LTCDecoder, decltype(&ltc_decoder_free)> _decoder;
    QPointer<QIODevice> _device;
    std::optional<SampleLayout> _layout;
    QByteArray _pending;  // captured bytes not yet converted: an incomplete frame at most
    std::vector<std::uint8_t> _samples;
    std::int64_t _samplePosition = 0;
    SLTCTimeCodeInfo _lastTime;
};

}  // namespace vx::ltc
