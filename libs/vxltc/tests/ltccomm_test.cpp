/*
 * Tests LTCComm on the fake audio stack: three devices, two sharing a name, with different
 * accepted formats, and a capture log that records every start and every freed stream device. The
 * fixture collects each published time; play encodes LTC for a run of times and feeds it,
 * converted into the running stream's format, in chunks. The cases cover listing, exact name
 * matching, format negotiation, stopping, freeing each stream device once, decoding across a
 * device change, and the class's meta-object.
 */
#include "vxltc/ltccomm.h"

#include <gtest/gtest.h>

#include <QMetaMethod>

#include "fakecapture.h"
#include "ltcsignal.h"

namespace vx::ltc {
namespace {

using testing::asDeviceBytes;
using testing::CaptureLog;
using testing::consecutiveTimes;
using testing::encodeLtc;
using testing::FakeCaptureBackend;
using testing::pcmFormat;

// The tests compare started formats with this, treating it as the format LTCComm requests.
const QAudioFormat kRequested = pcmFormat(8, QAudioFormat::SignedInt, 1);
const QAudioFormat kStereo16 = pcmFormat(16, QAudioFormat::SignedInt, 2);
const QAudioFormat kMono16 = pcmFormat(16, QAudioFormat::SignedInt, 1);

// LTCComm on the fake audio stack.
class ReaderOnFake : public LTCComm {
public:
    // Exposes the protected constructor that takes a backend.
    explicit ReaderOnFake(std::unique_ptr<CaptureBackend> backend) : LTCComm(std::move(backend)) {}
};

class LTCCommTest : public ::testing::Test {
protected:
    LTCCommTest() {
        auto backend = std::make_unique<FakeCaptureBackend>(_log);
        _backend = backend.get();
        // The first device accepts the request as is; "Line In B" accepts only stereo 16-bit,
        // which becomes the nearest format when it is selected.
        _backend->addDevice("Line In A", {kRequested, kStereo16});
        _backend->addDevice("Line In B", {kStereo16});
        // Never selected: name matching stops at the first "Line In A".
        _backend->addDevice("Line In A", {kMono16});  // a second device with the same name
        _reader = std::make_unique<ReaderOnFake>(std::move(backend));
        _reader->signalTimeCode.connect(
            [this](const SLTCTimeCodeInfo& time, int) { _published.push_back(time); });
    }

    // Feeds LTC for `times` into the running capture, in its format.
    void play(const std::vector<SLTCTimeCodeInfo>& times, int fps = 30) {
        ASSERT_NE(_log->current(), nullptr);
        // Uses the format the stream was started with, so the bytes match what the reader was
        // attached with.
        const QAudioFormat format = _log->startedFormats.back();
        _log->current()->feedInChunks(asDeviceBytes(encodeLtc(times, fps), format), 4410);
    }

    std::shared_ptr<CaptureLog> _log = std::make_shared<CaptureLog>();
    FakeCaptureBackend* _backend = nullptr;
    std::unique_ptr<LTCComm> _reader;
    std::vector<SLTCTimeCodeInfo> _published;
};

TEST_F(LTCCommTest, ListsDeviceNamesInTheStackOrder) {
    // Order and duplicates are kept as the backend lists them.
    EXPECT_EQ(_reader->getDeviceInfo(),
              (std::list<std::string>{"Line In A", "Line In B", "Line In A"}));
    _backend->removeAllDevices();
    EXPECT_TRUE(_reader->getDeviceInfo().empty());
}

TEST_F(LTCCommTest, SelectsTheFirstDeviceWithExactlyTheNameOrKeepsThePrevious) {
    struct Step {
        const char* name;
        const char* startedOn;
    };
    // Each pair is the name asked for and the device then started; case, a trailing space, an
    // empty name and a prefix all fail to match and restart the previous device.
    const Step steps[] = {
        {"Line In B", "Line In B"},  {"Line In A", "Line In A"}, {"line in a", "Line In A"},
        {"Line In B ", "Line In A"}, {"", "Line In A"},          {"Line In B", "Line In B"},
        {"Line", "Line In B"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(_reader->connectDevice(step.name));
        EXPECT_EQ(_log->startedDevices.back(), step.startedOn);
        // Every connect replaces the stream, so exactly one stays live.
        EXPECT_EQ(_log->liveStreams.size(), 1U);
    }
}

TEST_F(LTCCommTest, UnknownNameBeforeAnyMatchCapturesNothing) {
    EXPECT_TRUE(_reader->connectDevice("nobody"));
    // No name has matched, so the null device starts and its stream has no device.
    EXPECT_EQ(_log->startedDevices, std::vector<std::string>{""});
    // The null device's check is skipped, so the request stays untouched for the next device.
    EXPECT_EQ(_log->startedFormats.back(), kRequested);  // the null device spoils no format
    EXPECT_EQ(_log->current(), nullptr);

    EXPECT_TRUE(_reader->connectDevice("Line In A"));
    EXPECT_EQ(_log->startedFormats.back(), kRequested);
}

TEST_F(LTCCommTest, RefusedFormatIsReplacedByTheNearestForGood) {
    _reader->connectDevice("Line In A");
    // The first "Line In A" accepts the request; the second would have changed it.
    EXPECT_EQ(_log->startedFormats.back(), kRequested);
    _reader->connectDevice("Line In B");
    // "Line In B" refuses the request, so its nearest format, stereo 16-bit, replaces it.
    EXPECT_EQ(_log->startedFormats.back(), kStereo16);
    _reader->connectDevice("Line In A");  // supports both; the replacement stays
    // The stored request is now stereo 16-bit, which the first "Line In A" accepts, so no further
    // change happens.
    EXPECT_EQ(_log->startedFormats.back(), kStereo16);
}

TEST_F(LTCCommTest, NoCaptureDeviceAtAll) {
    _reader->connectDevice("Line In A");
    _backend->removeAllDevices();

    // With no devices audioInit returns false before stopping anything.
    EXPECT_FALSE(_reader->audioInit());
    EXPECT_EQ(_log->startedDevices.size(), 1U);
    EXPECT_EQ(_log->liveStreams.size(), 1U);  // audioInit changed nothing

    EXPECT_TRUE(_reader->connectDevice("Line In A"));
    // connectDevice stops capture before audioInit fails, so nothing stays live.
    EXPECT_TRUE(_log->liveStreams.empty());  // but connectDevice dropped the old input
}

TEST_F(LTCCommTest, DisconnectWithAnyNameStopsCapture) {
    for (const char* name : {"Line In A", "nobody", ""}) {
        SCOPED_TRACE(name);
        _reader->connectDevice("Line In A");
        ASSERT_EQ(_log->liveStreams.size(), 1U);
        // The name is ignored, so any string stops the capture.
        EXPECT_TRUE(_reader->disconnectDevice(name));
        EXPECT_TRUE(_log->liveStreams.empty());
    }
    // Stopping with no capture is a no-op that still reports true.
    EXPECT_TRUE(_reader->disconnectDevice("Line In A"));  // nothing to stop is fine too
}

TEST_F(LTCCommTest, EveryStreamDeviceIsFreedExactlyOnce) {
    _reader->connectDevice("Line In A");
    _reader->audioInit();
    _reader->connectDevice("Line In B");
    _reader->disconnectDevice("");
    _reader->connectDevice("Line In A");
    _reader.reset();

    // Four streams: the first connect, audioInit's restart, "Line In B", and the last connect,
    // freed when the reader is destroyed.
    EXPECT_EQ(_log->streamsCreated, 4);
    EXPECT_EQ(_log->freedStreams.size(), 4U);
    for (const int stream : _log->freedStreams) {
        // The serial numbers form a multiset, so a double free would count 2 here.
        EXPECT_EQ(_log->freedStreams.count(stream), 1U);
    }
    EXPECT_TRUE(_log->liveStreams.empty());
}

TEST_F(LTCCommTest, PublishesWhatTheCaptureDeliversAcrossReconnections) {
    const auto times = consecutiveTimes({23, 59, 59, 0}, 90, 30);
    const std::vector<SLTCTimeCodeInfo> first(times.begin(), times.begin() + 45);
    // Two halves of 45 times, played on different devices.
    const std::vector<SLTCTimeCodeInfo> second(times.begin() + 45, times.end());

    _reader->connectDevice("Line In A");
    play(first);
    ASSERT_FALSE(_published.empty());
    // The first device accepts the request, so the very first and last times come through.
    EXPECT_EQ(_published.front(), first.front());
    EXPECT_EQ(_published.back(), first.back());

    // From here the stream delivers stereo 16-bit, exercising the conversion path for wide
    // samples.
    _reader->connectDevice("Line In B");  // 16-bit stereo from here on
    const std::size_t beforeSecond = _published.size();
    play(second);
    ASSERT_GT(_published.size(), beforeSecond);
    EXPECT_EQ(_published.back(), second.back());
    // Consecutive from the first time decoded on the new device.
    for (std::size_t i = beforeSecond + 1; i < _published.size(); ++i) {
        // Starts one past the first new time, because the first time decoded on the new device
        // need not follow the last one of the first device.
        EXPECT_EQ(_published[i], testing::advance(_published[i - 1], 1, 30));
    }
}

TEST(LTCCommMetaObject, HasOnlyThePrivateReadSlot) {
    const QMetaObject& meta = LTCComm::staticMetaObject;
    EXPECT_STREQ(meta.className(), "vx::ltc::LTCComm");
    // signalTimeCode is a sigslot signal, not a Qt one, so the only method beyond QObject's is the
    // read slot.
    ASSERT_EQ(meta.methodCount() - meta.methodOffset(), 1);
    const QMetaMethod slot = meta.method(meta.methodOffset());
    EXPECT_EQ(slot.name(), QByteArray("audioReadyRead"));
    EXPECT_EQ(slot.methodType(), QMetaMethod::Slot);
    EXPECT_EQ(slot.access(), QMetaMethod::Private);
}

}  // namespace
}  // namespace vx::ltc
