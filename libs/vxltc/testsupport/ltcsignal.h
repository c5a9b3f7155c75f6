#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include <QAudioFormat>
#include <QByteArray>

#include "vxltc/ltccomm.h"

// Readable test failures for formats.
inline void PrintTo(const QAudioFormat& f, std::ostream* os) {
    *os << f.sampleRate() << "Hz " << f.sampleSize() << "bit type " << f.sampleType() << ' '
        << f.channelCount() << "ch " << (f.byteOrder() == QAudioFormat::BigEndian ? "be " : "le ")
        << f.codec().toStdString();
}

namespace vx::ltc {

inline bool operator==(const SLTCTimeCodeInfo& a, const SLTCTimeCodeInfo& b) {
    return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds &&
           a.frames == b.frames;
}

inline std::ostream& operator<<(std::ostream& os, const SLTCTimeCodeInfo& t) {
    return os << t.hours << ':' << t.minutes << ':' << t.seconds << ':' << t.frames;
}

namespace testing {

constexpr int kSampleRate = 44100;

// The time `frames` frames after `start` at `fps`, wrapping at midnight.
SLTCTimeCodeInfo advance(SLTCTimeCodeInfo start, int frames, int fps);

// `count` consecutive times from `start`.
std::vector<SLTCTimeCodeInfo> consecutiveTimes(SLTCTimeCodeInfo start, int count, int fps);

// Timecode audio from libltc's encoder: unsigned 8-bit mono at kSampleRate, one LTC frame per
// entry of `times`, in order (entries need not be consecutive or even valid times of day).
std::vector<std::uint8_t> encodeLtc(const std::vector<SLTCTimeCodeInfo>& times, int fps);

// What a device of `format` would capture from the 8-bit mono `samples`: the timecode on the
// first channel, with unrelated bits below the 8 that carry it and noise on the other channels.
QByteArray asDeviceBytes(const std::vector<std::uint8_t>& samples, const QAudioFormat& format);

QAudioFormat pcmFormat(int sampleBits, QAudioFormat::SampleType type, int channels,
                       QAudioFormat::Endian order = QAudioFormat::LittleEndian);

// A RIFF/WAVE file holding `samples` of the little-endian `format` (PCM, or float for 32-bit
// float samples).
QByteArray wavFile(const QByteArray& samples, const QAudioFormat& format);

}  // namespace testing
}  // namespace vx::ltc
