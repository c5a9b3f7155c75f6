#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class QAudioFormat;

namespace vx::ltc {

enum class SampleEncoding : std::uint8_t { kSignedInt, kUnsignedInt, kFloat };

// How a capture device lays out its samples.
struct SampleLayout {
    int bytesPerSample = 1;
    int channelCount = 1;
    SampleEncoding encoding = SampleEncoding::kUnsignedInt;
    bool bigEndian = false;

    int bytesPerFrame() const { return bytesPerSample * channelCount; }
};

// The layout of a negotiated format, or nothing when the decoder cannot be fed from it
// (another codec, an unknown sample type, an odd sample size).
std::optional<SampleLayout> sampleLayoutOf(const QAudioFormat& format);

// Turns captured bytes into the unsigned 8-bit mono samples the LTC decoder reads: one sample
// per complete frame, taken from the first channel, from the most significant byte with the
// sign moved to an offset of 128 (floats are scaled and clamped). Replaces the contents of
// `out` and returns how many bytes it used; an incomplete trailing frame is left unused.
std::size_t toDecoderSamples(const SampleLayout& layout, const std::uint8_t* bytes,
                             std::size_t size, std::vector<std::uint8_t>& out);

}  // namespace vx::ltc
