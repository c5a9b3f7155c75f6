/*
 * Drives TimecodeReader through a FeedDevice that emits readyRead for each fed chunk, and records
 * what the reader publishes on its signal. A parameterised suite runs 25 and 30 fps against nine
 * sample formats and three chunk sizes. Each run must publish every frame across midnight in
 * order, each with the reader's published rate, and end with a sample position equal to the number
 * of LTC samples. Further tests cover out-of-range times, a blocked signal, switching to a new
 * device and format, and a format the reader cannot use.
 */
#include "timecodereader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feeddevice.h"
#include "ltcsignal.h"

namespace vx::ltc {
namespace {

using testing::advance;
using testing::asDeviceBytes;
using testing::consecutiveTimes;
using testing::encodeLtc;
using testing::FeedDevice;
using testing::pcmFormat;

// Two seconds before midnight at frame 20, so three seconds of frames run from 23:59:58:20 to
// 00:00:01:20 at either rate.
const SLTCTimeCodeInfo kNearMidnight{23, 59, 58, 20};

// A reader on a stand-in stream device, recording what it publishes.
class ReadPathTest : public ::testing::Test {
protected:
    // Every published time and rate is appended in order, so tests compare whole sequences rather
    // than single values.
    ReadPathTest() {
        _signal.connect([this](const SLTCTimeCodeInfo& time, int rate) {
            _published.push_back(time);
            _rates.push_back(rate);
        });
    }

    // Wires the device the way LTCComm wires a capture stream.
    void attach(const QAudioFormat& format) { attach(_device, format); }
    // The readyRead connection has no context object, so it lasts as long as the device does, even
    // after the reader detaches; each feed() therefore calls readAvailable at once.
    void attach(FeedDevice& device, const QAudioFormat& format) {
        QObject::connect(&device, &QIODevice::readyRead, [this] { _reader.readAvailable(); });
        _reader.attach(&device, format);
    }

    // _signal is declared before _reader, so it is already constructed when the reader is given a
    // reference to it.
    TimecodeReader::TimeSignal _signal;
    TimecodeReader _reader{_signal};
    FeedDevice _device;
    std::vector<SLTCTimeCodeInfo> _published;
    std::vector<int> _rates;
};

struct StreamCase {
    std::string name;
    int fps;
    QAudioFormat format;
    int chunkBytes;  // how much one readyRead delivers

    friend void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }
};

class ReadPathStreamTest : public ReadPathTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(ReadPathStreamTest, PublishesEveryFrameInOrderAcrossMidnight) {
    const StreamCase& c = GetParam();
    const auto expected = consecutiveTimes(kNearMidnight, 3 * c.fps, c.fps);
    const auto samples = encodeLtc(expected, c.fps);
    attach(c.format);

    // The chunk size only decides how many reads the data takes; the expectations are the same for
    // every size.
    _device.feedInChunks(asDeviceBytes(samples, c.format), c.chunkBytes);

    EXPECT_EQ(_published, expected);
    // Every time is published with TimecodeReader::kPublishedFrameRate, whether the source runs at
    // 25 or 30 fps.
    EXPECT_EQ(_rates, std::vector<int>(expected.size(), TimecodeReader::kPublishedFrameRate));
    // The position counts sample frames, one per encoded LTC sample, not device bytes, so the same
    // value is expected for every format.
    EXPECT_EQ(_reader.samplePosition(), static_cast<std::int64_t>(samples.size()));
}

std::vector<StreamCase> streamCases() {
    const struct {
        const char* name;
        QAudioFormat format;
    } formats[] = {
        {"u8_mono", pcmFormat(8, QAudioFormat::UnSignedInt, 1)},
        {"s8_mono", pcmFormat(8, QAudioFormat::SignedInt, 1)},
        {"u8_stereo", pcmFormat(8, QAudioFormat::UnSignedInt, 2)},
        {"s16le_mono", pcmFormat(16, QAudioFormat::SignedInt, 1)},
        {"s16le_stereo", pcmFormat(16, QAudioFormat::SignedInt, 2)},
        {"u16be_stereo", pcmFormat(16, QAudioFormat::UnSignedInt, 2, QAudioFormat::BigEndian)},
        {"s24le_stereo", pcmFormat(24, QAudioFormat::SignedInt, 2)},
        {"s32be_mono", pcmFormat(32, QAudioFormat::SignedInt, 1, QAudioFormat::BigEndian)},
        {"f32le_stereo", pcmFormat(32, QAudioFormat::Float, 2)},
    };
    // 4410 bytes is a typical 100 ms period of 8-bit mono; 1001 splits sample frames; one
    // read of everything overflows the decoder's queue unless the reader feeds it in pieces.
    const int chunks[] = {4410, 1001, 1 << 24};
    std::vector<StreamCase> cases;
    // 2 rates × 9 formats × 3 chunk sizes gives 54 cases, each named after its rate, format and
    // chunk so a failure shows which one.
    for (const int fps : {25, 30}) {
        for (const auto& f : formats) {
            for (const int chunk : chunks) {
                cases.push_back(
                    {std::to_string(fps) + "fps_" + f.name + "_chunk" + std::to_string(chunk), fps,
                     f.format, chunk});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, ReadPathStreamTest, ::testing::ValuesIn(streamCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(ReadPathTest, DropsTimesOutsideTheDayButRemembersThem) {
    struct TimeCase {
        SLTCTimeCodeInfo time;
        bool published;
    };
    // At 30 fps frames run 0 to 29, so 23:59:59:29 is the last time of a day. Hour 24, minute or
    // second 60, and frame 30 or more are out of range and must not be published.
    const TimeCase cases[] = {
        {{23, 59, 59, 28}, true}, {{23, 59, 59, 29}, true},  {{24, 0, 0, 0}, false},
        {{0, 0, 0, 0}, true},     {{0, 0, 0, 30}, false},    {{0, 60, 0, 0}, false},
        {{0, 0, 60, 0}, false},   {{39, 59, 59, 29}, false}, {{12, 34, 56, 7}, true},
        {{0, 0, 0, 39}, false},
    };
    std::vector<SLTCTimeCodeInfo> times;
    std::vector<SLTCTimeCodeInfo> expected;
    for (const TimeCase& c : cases) {
        times.push_back(c.time);
        if (c.published) {
            expected.push_back(c.time);
        }
    }
    const QAudioFormat format = pcmFormat(8, QAudioFormat::UnSignedInt, 1);
    attach(format);

    _device.feedInChunks(asDeviceBytes(encodeLtc(times, 30), format), 4410);

    EXPECT_EQ(_published, expected);
    // lastTime must return the final decoded time even though that time, frame 39, was never
    // published.
    EXPECT_EQ(_reader.lastTime(), times.back());
}

TEST_F(ReadPathTest, BlockedSignalPublishesNothingWhileDecodingGoesOn) {
    const int fps = 25;
    const auto times = consecutiveTimes(kNearMidnight, 3 * fps, fps);
    const QAudioFormat format = pcmFormat(16, QAudioFormat::SignedInt, 2);
    const QByteArray bytes = asDeviceBytes(encodeLtc(times, fps), format);
    // A third of the bytes, rounded down to whole sample frames so no frame is split between
    // phases; e.g. 1000 bytes with 4-byte frames give 332.
    const int third = bytes.size() / 3 / format.bytesPerFrame() * format.bytesPerFrame();
    attach(format);

    _device.feedInChunks(bytes.left(third), 4410);
    const std::size_t beforeBlock = _published.size();
    ASSERT_GT(beforeBlock, 0U);
    const SLTCTimeCodeInfo lastBeforeBlock = _reader.lastTime();

    // While the signal is blocked, decoding must still move lastTime on, but nothing may reach the
    // slot.
    _signal.block();
    _device.feedInChunks(bytes.mid(third, third), 4410);
    EXPECT_EQ(_published.size(), beforeBlock);
    const SLTCTimeCodeInfo lastWhileBlocked = _reader.lastTime();
    EXPECT_FALSE(lastWhileBlocked == lastBeforeBlock);

    _signal.unblock();
    _device.feedInChunks(bytes.mid(2 * third), 4410);
    ASSERT_GT(_published.size(), beforeBlock);
    // The first time published after unblocking must follow directly from the last one decoded
    // while blocked, so the decoder kept its state throughout.
    EXPECT_EQ(_published[beforeBlock], advance(lastWhileBlocked, 1, fps));
    EXPECT_EQ(_published.back(), times.back());
}

TEST_F(ReadPathTest, SamplePositionKeepsGrowingAcrossStreams) {
    const int fps = 30;
    const auto times = consecutiveTimes(kNearMidnight, 2 * fps, fps);
    const auto samples = encodeLtc(times, fps);
    const std::size_t half = samples.size() / 2;
    const std::vector<std::uint8_t> first(samples.begin(), samples.begin() + half);
    const std::vector<std::uint8_t> second(samples.begin() + half, samples.end());
    const QAudioFormat mono8 = pcmFormat(8, QAudioFormat::UnSignedInt, 1);
    const QAudioFormat stereo16 = pcmFormat(16, QAudioFormat::SignedInt, 2);

    attach(mono8);
    _device.feedInChunks(asDeviceBytes(first, mono8), 4410);
    EXPECT_EQ(_reader.samplePosition(), static_cast<std::int64_t>(half));
    // After detach, readyRead from the old device still calls readAvailable, which must not read
    // it.
    _reader.detach();
    _device.feed(asDeviceBytes(second, mono8));  // not attached: must not be read
    EXPECT_EQ(_reader.samplePosition(), static_cast<std::int64_t>(half));

    FeedDevice other;
    // The new device with another format must continue the position from half rather than reset
    // it, and the two halves must decode into one unbroken sequence.
    attach(other, stereo16);
    other.feedInChunks(asDeviceBytes(second, stereo16), 4410);

    EXPECT_EQ(_reader.samplePosition(), static_cast<std::int64_t>(samples.size()));
    EXPECT_EQ(_published, times);
}

TEST_F(ReadPathTest, UnusableFormatDrainsTheDeviceAndDecodesNothing) {
    QAudioFormat format = pcmFormat(16, QAudioFormat::SignedInt, 1);
    // The bytes are made as valid 16-bit PCM and only then is the codec changed, so the codec is
    // the only reason to refuse them.
    const QByteArray bytes = asDeviceBytes(encodeLtc(consecutiveTimes({}, 30, 30), 30), format);
    format.setCodec(QStringLiteral("audio/x-adpcm"));
    attach(format);

    _device.feed(bytes);

    EXPECT_TRUE(_published.empty());
    EXPECT_EQ(_reader.samplePosition(), 0);
    // The reader must still read the device empty while counting no samples.
    EXPECT_EQ(_device.bytesAvailable(), 0);
}

}  // namespace
}  // namespace vx::ltc
