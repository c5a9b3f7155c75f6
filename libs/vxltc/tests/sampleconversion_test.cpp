/*
 * Tests how audio formats map to a SampleLayout and how toDecoderSamples turns interleaved device
 * bytes into one unsigned byte per sample frame. sampleLayoutOf must accept the listed 8, 16, 24
 * and 32-bit integer and 32-bit float layouts. It must refuse 64-bit float, 12-bit samples, an
 * unknown type, zero channels, another codec and a default format. Conversion keeps only the most
 * significant byte of the first channel, turns signed and float values into unsigned levels, and
 * consumes only whole frames.
 */
#include "sampleconversion.h"

#include <gtest/gtest.h>

#include <QAudioFormat>

#include "ltcsignal.h"

namespace vx::ltc {
namespace {

using testing::pcmFormat;

// The output starts with two stale bytes, so a conversion that appended instead of replacing would
// fail every case; the count of input bytes consumed goes to `used` when a pointer is given.
std::vector<std::uint8_t> convert(const SampleLayout& layout, const std::vector<std::uint8_t>& in,
                                  std::size_t* used = nullptr) {
    std::vector<std::uint8_t> out{0xEE, 0xEE};  // stale contents must be replaced
    const std::size_t n = toDecoderSamples(layout, in.data(), in.size(), out);
    if (used != nullptr) {
        *used = n;
    }
    return out;
}

struct LayoutCase {
    const char* name;
    QAudioFormat format;
    bool usable;
    SampleLayout layout;
};

TEST(SampleLayoutOf, DescribesUsableFormatsAndRefusesOthers) {
    // Size, type and channels of this format are all usable, so only the codec check can refuse
    // it.
    QAudioFormat otherCodec = pcmFormat(16, QAudioFormat::SignedInt, 1);
    otherCodec.setCodec(QStringLiteral("audio/x-adpcm"));
    const LayoutCase cases[] = {
        {"u8 mono",
         pcmFormat(8, QAudioFormat::UnSignedInt, 1),
         true,
         {1, 1, SampleEncoding::kUnsignedInt, false}},
        {"s16 be stereo",
         pcmFormat(16, QAudioFormat::SignedInt, 2, QAudioFormat::BigEndian),
         true,
         {2, 2, SampleEncoding::kSignedInt, true}},
        {"s24 mono",
         pcmFormat(24, QAudioFormat::SignedInt, 1),
         true,
         {3, 1, SampleEncoding::kSignedInt, false}},
        {"f32 6ch",
         pcmFormat(32, QAudioFormat::Float, 6),
         true,
         {4, 6, SampleEncoding::kFloat, false}},
        {"f64", pcmFormat(64, QAudioFormat::Float, 1), false, {}},
        {"s12", pcmFormat(12, QAudioFormat::SignedInt, 1), false, {}},
        {"unknown type", pcmFormat(16, QAudioFormat::Unknown, 1), false, {}},
        {"no channels", pcmFormat(16, QAudioFormat::SignedInt, 0), false, {}},
        {"other codec", otherCodec, false, {}},
        {"null format", QAudioFormat(), false, {}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = sampleLayoutOf(c.format);
        // ASSERT, so a refused layout is never dereferenced by the field checks below.
        ASSERT_EQ(layout.has_value(), c.usable);
        if (c.usable) {
            EXPECT_EQ(layout->bytesPerSample, c.layout.bytesPerSample);
            EXPECT_EQ(layout->channelCount, c.layout.channelCount);
            EXPECT_EQ(layout->encoding, c.layout.encoding);
            EXPECT_EQ(layout->bigEndian, c.layout.bigEndian);
        }
    }
}

struct ConversionCase {
    const char* name;
    SampleLayout layout;
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
};

TEST(ToDecoderSamples, TakesTheTopByteOfTheFirstChannelAsUnsigned) {
    using E = SampleEncoding;
    // Integer cases take the top byte and flip its sign bit for signed input: in s16 le the bytes
    // 0x34 0x12 hold 0x1234, whose top byte 0x12 becomes 0x92. Multichannel cases read only the
    // first sample of each frame, so u8 3ch yields bytes 0 and 3. Float cases require 1.0 to give
    // 255 and -1.0 to give 1, clamping beyond full scale and a NaN to give 128.
    const ConversionCase cases[] = {
        {"u8 mono passes through",
         {1, 1, E::kUnsignedInt, false},
         {0, 38, 128, 218, 255},
         {0, 38, 128, 218, 255}},
        {"s8 mono moves the sign",
         {1, 1, E::kSignedInt, false},
         {0x80, 0xFF, 0x00, 0x7F},
         {0, 127, 128, 255}},
        {"s16 le",
         {2, 1, E::kSignedInt, false},
         {0x00, 0x80, 0xFF, 0xFF, 0x34, 0x12, 0xFF, 0x7F},
         {0, 127, 0x92, 255}},
        {"s16 be", {2, 1, E::kSignedInt, true}, {0x80, 0x00, 0x12, 0x34}, {0, 0x92}},
        {"u16 le", {2, 1, E::kUnsignedInt, false}, {0xFF, 0x00, 0x00, 0xC0}, {0x00, 0xC0}},
        {"s16 le stereo uses the left channel",
         {2, 2, E::kSignedInt, false},
         {0x00, 0x40, 0x00, 0x80, 0x00, 0xC0, 0xFF, 0x7F},
         {0xC0, 0x40}},
        {"s24 le", {3, 1, E::kSignedInt, false}, {0x11, 0x22, 0x90}, {0x10}},
        {"s32 be", {4, 1, E::kSignedInt, true}, {0x10, 0x22, 0x33, 0x44}, {0x90}},
        {"u8 3ch", {1, 3, E::kUnsignedInt, false}, {1, 2, 3, 4, 5, 6}, {1, 4}},
        // 1.0 and -1.0 little-endian, then a value beyond full scale and a NaN.
        {"f32 le",
         {4, 1, E::kFloat, false},
         {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0xC0,
          0x7F},
         {255, 1, 255, 128}},
        {"f32 be half", {4, 1, E::kFloat, true}, {0x3F, 0x00, 0x00, 0x00}, {192}},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t used = 0;
        EXPECT_EQ(convert(c.layout, c.in, &used), c.out);
        // Every input here is a whole number of frames, so all of it must be reported as used.
        EXPECT_EQ(used, c.in.size());
    }
}

TEST(ToDecoderSamples, LeavesAnIncompleteFrameUnused) {
    const SampleLayout stereo16{2, 2, SampleEncoding::kSignedInt, false};
    std::size_t used = 0;
    // Seven bytes hold one full 4-byte stereo frame and three bytes of the next. Only the first
    // frame is converted (its top byte 0x10 becomes 0x90), and only 4 bytes are reported used,
    // leaving the partial frame for the caller to keep.
    EXPECT_EQ(convert(stereo16, {0x00, 0x10, 0x00, 0x00, 0x00, 0x20, 0x00}, &used),
              std::vector<std::uint8_t>{0x90});
    EXPECT_EQ(used, 4U);

    // Less than one frame, and no input at all, must both give an empty output and zero used, even
    // though the output began with stale bytes.
    EXPECT_TRUE(convert(stereo16, {0x00, 0x10, 0x00}, &used).empty());
    EXPECT_EQ(used, 0U);
    EXPECT_TRUE(convert(stereo16, {}, &used).empty());
    EXPECT_EQ(used, 0U);
}

}  // namespace
}  // namespace vx::ltc
