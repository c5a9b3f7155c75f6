/*
 * Converts captured PCM in any supported layout into the unsigned 8-bit samples the LTC decoder
 * reads. sampleLayoutOf checks a negotiated QAudioFormat and reduces it to a SampleLayout.
 * toDecoderSamples walks whole frames, keeps only the first channel's sample, and either copies or
 * sign-flips bytes directly when a frame is one byte, or reduces wider integers to their most
 * significant byte and scales floats.
 */
#include "sampleconversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QAudioFormat>

namespace vx::ltc {
namespace {

// Flipping the top bit moves signed bytes to an offset of 128: 0x80 (-128) becomes 0, 0 becomes
// 128, 0x7F (127) becomes 255.
constexpr std::uint8_t kSignFlip = 0x80;
constexpr float kFloatScale = 127.0F;
constexpr float kFloatOffset = 128.0F;

// Keeps only the top byte of the first channel's sample; for 16-bit little-endian signed 0x1234
// (bytes 34 12) the top byte 0x12 becomes 0x92.
std::uint8_t fromInteger(const SampleLayout& layout, const std::uint8_t* sample) {
    const std::uint8_t msb = layout.bigEndian ? sample[0] : sample[layout.bytesPerSample - 1];
    return layout.encoding == SampleEncoding::kSignedInt ? msb ^ kSignFlip : msb;
}

std::uint8_t fromFloat(const SampleLayout& layout, const std::uint8_t* sample) {
    // Assembles the float's bits in the stated byte order; memcpy reinterprets them without
    // aliasing the integer.
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        const int shift = layout.bigEndian ? 8 * (3 - i) : 8 * i;
        bits |= static_cast<std::uint32_t>(sample[i]) << shift;
    }
    float value = 0.0F;
    std::memcpy(&value, &bits, sizeof value);
    // NaN becomes silence; after clamping, 1.0 maps to 255, 0.0 to 128, 0.5 to 191.5 rounded to
    // 192, and -1.0 to 1, so 0 is never produced.
    value = std::isnan(value) ? 0.0F : std::clamp(value, -1.0F, 1.0F);
    return static_cast<std::uint8_t>(std::lround(value * kFloatScale + kFloatOffset));
}

}  // namespace

std::optional<SampleLayout> sampleLayoutOf(const QAudioFormat& format) {
    // Other codecs and a zero channel count give no layout, which leaves the reader discarding
    // what it reads.
    if (format.codec() != QLatin1String("audio/pcm") || format.channelCount() < 1) {
        return std::nullopt;
    }
    SampleLayout layout;
    layout.channelCount = format.channelCount();
    layout.bigEndian = format.byteOrder() == QAudioFormat::BigEndian;
    const int bits = format.sampleSize();
    switch (format.sampleType()) {
        case QAudioFormat::SignedInt:
        case QAudioFormat::UnSignedInt:
            // Any other integer size, such as 12 bits, is refused because the code steps through
            // whole bytes per sample.
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
                return std::nullopt;
            }
            layout.encoding = format.sampleType() == QAudioFormat::SignedInt
                                  ? SampleEncoding::kSignedInt
                                  : SampleEncoding::kUnsignedInt;
            break;
        case QAudioFormat::Float:
            if (bits != 32) {
                return std::nullopt;
            }
            layout.encoding = SampleEncoding::kFloat;
            break;
        case QAudioFormat::Unknown:
            return std::nullopt;
    }
    // Every accepted size is a whole number of bytes, so this division is exact.
    layout.bytesPerSample = bits / 8;
    return layout;
}

std::size_t toDecoderSamples(const SampleLayout& layout, const std::uint8_t* bytes,
                             std::size_t size, std::vector<std::uint8_t>& out) {
    const auto frameBytes = static_cast<std::size_t>(layout.bytesPerFrame());
    // A zero frame size cannot come from sampleLayoutOf; the guard still avoids dividing by zero
    // and yields no samples.
    const std::size_t frames = frameBytes == 0 ? 0 : size / frameBytes;
    out.resize(frames);
    // One byte per frame means 8-bit mono, which needs no stride or byte picking.
    if (frameBytes == 1) {
        // The decoder's own layout (unsigned) or its signed twin: no per-sample work beyond a flip.
        if (layout.encoding == SampleEncoding::kSignedInt) {
            for (std::size_t i = 0; i < frames; ++i) {
                out[i] = bytes[i] ^ kSignFlip;
            }
        } else if (frames > 0) {
            std::memcpy(out.data(), bytes, frames);
        }
        return frames;
    }
    const bool isFloat = layout.encoding == SampleEncoding::kFloat;
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint8_t* sample = bytes + i * frameBytes;
        out[i] = isFloat ? fromFloat(layout, sample) : fromInteger(layout, sample);
    }
    // Example: 16-bit stereo has 4-byte frames; with 10 bytes it converts 2 frames and returns 8,
    // leaving 2 bytes for the caller to keep.
    return frames * frameBytes;
}

}  // namespace vx::ltc
