#include "timecodereader.h"

#include <algorithm>

#include <QIODevice>

namespace vx::ltc {
namespace {

// The decoder's queue holds kDecoderQueueLength frames and silently overwrites the oldest, so a
// long read (after a stall) is fed in pieces of a few frames and drained after each.
constexpr std::size_t kWriteChunkSamples = 8192;

constexpr int kLastHour = 23;
constexpr int kLastMinute = 59;
constexpr int kLastSecond = 59;
constexpr int kLastFrame = 29;

bool isTimeOfDay(const SLTCTimeCodeInfo& time) {
    return time.hours <= kLastHour && time.minutes <= kLastMinute && time.seconds <= kLastSecond &&
           time.frames <= kLastFrame;
}

}  // namespace

TimecodeReader::TimecodeReader(TimeSignal& signal)
    : _signal(signal),
      _decoder(ltc_decoder_create(kDecoderAudioFramesPerFrame, kDecoderQueueLength),
               &ltc_decoder_free) {}

TimecodeReader::~TimecodeReader() = default;

void TimecodeReader::attach(QIODevice* device, const QAudioFormat& format) {
    _device = device;
    _layout = sampleLayoutOf(format);
    _pending.clear();
}

void TimecodeReader::detach() {
    _device = nullptr;
    _layout.reset();
    _pending.clear();
}

void TimecodeReader::readAvailable() {
    if (!_device) {
        return;
    }
    const QByteArray bytes = _device->readAll();
    // Without a usable layout or decoder the bytes are still read, so the device does not fill up.
    if (bytes.isEmpty() || !_layout || !_decoder) {
        return;
    }
    _pending.append(bytes);
    const std::size_t used =
        toDecoderSamples(*_layout, reinterpret_cast<const std::uint8_t*>(_pending.constData()),
                         static_cast<std::size_t>(_pending.size()), _samples);
    _pending.remove(0, static_cast<int>(used));
    for (std::size_t offset = 0; offset < _samples.size(); offset += kWriteChunkSamples) {
        decode(_samples.data() + offset, std::min(kWriteChunkSamples, _samples.size() - offset));
    }
}

void TimecodeReader::decode(const std::uint8_t* samples, std::size_t count) {
    // libltc only reads the buffer; its signature lacks the const.
    ltc_decoder_write(_decoder.get(), const_cast<ltcsnd_sample_t*>(samples), count,
                      _samplePosition);
    _samplePosition += static_cast<std::int64_t>(count);
    publishQueuedFrames();
}

void TimecodeReader::publishQueuedFrames() {
    LTCFrameExt frame{};
    while (ltc_decoder_read(_decoder.get(), &frame) != 0) {
        SMPTETimecode time{};
        ltc_frame_to_time(&time, &frame.ltc, LTC_USE_DATE);
        _lastTime = SLTCTimeCodeInfo{time.hours, time.mins, time.secs, time.frame};
        if (!isTimeOfDay(_lastTime) || _signal.blocked()) {
            continue;
        }
        _signal(_lastTime, kPublishedFrameRate);
    }
}

}  // namespace vx::ltc
