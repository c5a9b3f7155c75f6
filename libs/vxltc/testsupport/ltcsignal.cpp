/*
 * Builds test audio for the LTC code: timecode arithmetic that wraps at midnight, LTC encoded into
 * unsigned 8-bit samples with libltc, those samples as device bytes in any tested PCM or float
 * layout, and a minimal WAV container. encodeLtc output goes through asDeviceBytes, and the
 * resulting bytes either feed a stream device directly or go into wavFile. pcmFormat always uses
 * kSampleRate, the rate the encoder runs at. Channels other than the first, and the bytes below
 * each integer sample's top byte, carry repeatable noise that readers must ignore.
 */
#include "ltcsignal.h"

#include <cstring>
#include <memory>

#include <ltc.h>
#include <QDataStream>

namespace vx::ltc::testing {
namespace {

constexpr int kSecondsPerMinute = 60;
constexpr int kMinutesPerHour = 60;
constexpr int kHoursPerDay = 24;

// A fixed pseudo-random sequence, so every run sees the same "unrelated" content.
class Noise {
public:
    // A linear congruential step; the low 8 bits of the state are dropped, leaving 24 bits per
    // call.
    std::uint32_t next() {
        _state = _state * 1664525U + 1013904223U;
        return _state >> 8;
    }

private:
    std::uint32_t _state = 12345U;
};

}  // namespace

// Turns the start into frames since midnight, adds the offset and reduces modulo one day before
// splitting back into fields. For example, 23:59:59:29 plus 1 at 30 fps is 2,591,999 + 1 =
// 2,592,000, which is 0 modulo 2,592,000 and gives 00:00:00:00. A negative sum stays negative
// after %, so only forward steps give valid fields.
SLTCTimeCodeInfo advance(SLTCTimeCodeInfo start, int frames, int fps) {
    const std::int64_t framesPerDay =
        static_cast<std::int64_t>(fps) * kSecondsPerMinute * kMinutesPerHour * kHoursPerDay;
    std::int64_t total =
        ((static_cast<std::int64_t>(start.hours) * kMinutesPerHour + start.minutes) *
             kSecondsPerMinute +
         start.seconds) *
            fps +
        start.frames + frames;
    total %= framesPerDay;
    SLTCTimeCodeInfo t;
    t.frames = static_cast<std::int32_t>(total % fps);
    total /= fps;
    t.seconds = static_cast<std::int32_t>(total % kSecondsPerMinute);
    total /= kSecondsPerMinute;
    t.minutes = static_cast<std::int32_t>(total % kMinutesPerHour);
    t.hours = static_cast<std::int32_t>(total / kMinutesPerHour);
    return t;
}

std::vector<SLTCTimeCodeInfo> consecutiveTimes(SLTCTimeCodeInfo start, int count, int fps) {
    std::vector<SLTCTimeCodeInfo> times;
    for (int i = 0; i < count; ++i) {
        times.push_back(advance(start, i, fps));
    }
    return times;
}

std::vector<std::uint8_t> encodeLtc(const std::vector<SLTCTimeCodeInfo>& times, int fps) {
    // 25 fps pairs with the 625-line standard; any other rate gets the 525-line one.
    const LTC_TV_STANDARD standard = fps == 25 ? LTC_TV_625_50 : LTC_TV_525_60;
    std::unique_ptr<LTCEncoder, decltype(&ltc_encoder_free)> encoder(
        ltc_encoder_create(kSampleRate, fps, standard, LTC_USE_DATE), &ltc_encoder_free);
    std::vector<std::uint8_t> samples;
    // If the encoder cannot be created the result is empty, so no frames can be decoded from it.
    if (!encoder) {
        return samples;
    }
    auto drain = [&] {
        ltcsnd_sample_t* buffer = nullptr;
        // The flush argument of 1 resets libltc's buffer after handing it out, so each drain
        // appends only the samples produced since the previous one.
        const int count = ltc_encoder_get_bufferptr(encoder.get(), &buffer, 1);
        samples.insert(samples.end(), buffer, buffer + count);
    };
    for (const SLTCTimeCodeInfo& time : times) {
        SMPTETimecode tc{};
        // The date fields are the same for every frame, so only the time fields differ between
        // frames.
        std::strcpy(tc.timezone, "+0000");
        tc.years = 26;
        tc.months = 1;
        tc.days = 1;
        // Fields are narrowed to unsigned char and not range-checked, so times such as hour 39 or
        // frame 30 are encoded as given.
        tc.hours = static_cast<unsigned char>(time.hours);
        tc.mins = static_cast<unsigned char>(time.minutes);
        tc.secs = static_cast<unsigned char>(time.seconds);
        tc.frame = static_cast<unsigned char>(time.frames);
        ltc_encoder_set_timecode(encoder.get(), &tc);
        ltc_encoder_encode_frame(encoder.get());
        drain();
    }
    // The end of the last frame is only marked by one more transition.
    ltc_encoder_end_encode(encoder.get());
    drain();
    return samples;
}

QByteArray asDeviceBytes(const std::vector<std::uint8_t>& samples, const QAudioFormat& format) {
    // Sample size in whole bytes; the formats built here use 8, 16, 24 or 32 bits.
    const int bytesPerSample = format.sampleSize() / 8;
    const bool bigEndian = format.byteOrder() == QAudioFormat::BigEndian;
    Noise noise;
    QByteArray out;
    out.reserve(static_cast<int>(samples.size()) * bytesPerSample * format.channelCount());
    auto put = [&](std::uint32_t value) {
        for (int i = 0; i < bytesPerSample; ++i) {
            const int shift = bigEndian ? 8 * (bytesPerSample - 1 - i) : 8 * i;
            out.append(static_cast<char>((value >> shift) & 0xFFU));
        }
    };
    for (const std::uint8_t sample : samples) {
        for (int channel = 0; channel < format.channelCount(); ++channel) {
            // Only channel 0 carries the LTC level; every other channel gets one noise byte per
            // sample.
            const std::uint8_t level = channel == 0 ? sample : noise.next() & 0xFFU;
            if (format.sampleType() == QAudioFormat::Float) {
                // Maps level 0..255 onto -1.0..0.9921875, with 128 at 0.0; e.g. 192 gives 0.5.
                const float value = (static_cast<float>(level) - 128.0F) / 128.0F;
                std::uint32_t bits = 0;
                // The float's bit pattern is copied into an integer so that put orders its four
                // bytes like any other value.
                std::memcpy(&bits, &value, sizeof bits);
                put(bits);
                continue;
            }
            // The level sits in the top byte; the bytes below it carry noise.
            const int lowBits = 8 * (bytesPerSample - 1);
            // For signed types the level is moved down by 128, so 200 becomes 72 and 0 becomes
            // 0x80, the most negative byte.
            std::uint32_t top = level;
            if (format.sampleType() == QAudioFormat::SignedInt) {
                top = static_cast<std::uint8_t>(level - 128);  // two's complement of level-128
            }
            // Noise fills exactly the bits below the level byte: 24-bit samples have lowBits 16,
            // so the word is top << 16 with 16 noise bits under it, and 8-bit samples get none.
            const std::uint32_t low =
                lowBits == 0 ? 0 : noise.next() & ((std::uint32_t{1} << lowBits) - 1);
            put((lowBits == 0 ? top : (top << lowBits)) | low);
        }
    }
    return out;
}

QAudioFormat pcmFormat(int sampleBits, QAudioFormat::SampleType type, int channels,
                       QAudioFormat::Endian order) {
    // Only size, type, channels and byte order vary; the rate is always kSampleRate and the codec
    // always audio/pcm.
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(channels);
    format.setSampleSize(sampleBits);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(order);
    format.setSampleType(type);
    return format;
}

QByteArray wavFile(const QByteArray& samples, const QAudioFormat& format) {
    constexpr quint16 kFormatPcm = 1;
    constexpr quint16 kFormatFloat = 3;
    // blockAlign is the bytes per frame, and the byte rate written below is the sample rate times
    // blockAlign.
    const auto blockAlign = static_cast<quint16>(format.bytesPerFrame());
    const auto dataBytes = static_cast<quint32>(samples.size());
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts everything after this field: 4 bytes of WAVE tag, 24 bytes of fmt chunk
    // and 8 bytes of data header make 36, plus the samples.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // Format code 3 marks float samples and 1 integer PCM, both with a 16-byte fmt body, so the
    // header before the samples is always 44 bytes.
    out << quint32(16)
        << quint16(format.sampleType() == QAudioFormat::Float ? kFormatFloat : kFormatPcm)
        << quint16(format.channelCount()) << quint32(format.sampleRate())
        << quint32(format.sampleRate() * blockAlign) << blockAlign << quint16(format.sampleSize());
    out.writeRawData("data", 4);
    out << dataBytes;
    out.writeRawData(samples.constData(), samples.size());
    return file;
}

}  // namespace vx::ltc::testing
