/*
 * Checks decodeWavRecording against WAV files written into a temporary directory. Three seconds of
 * consecutive LTC frames, stored in four sample formats, must come back unchanged and in order.
 * Malformed or unreadable files must fail with a specific error text. The fixture gives each write
 * a new numbered file, so cases within one test never overwrite each other.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ltcsignal.h"
#include "vxltc/ltcrecording.h"
#include "wavfile.h"

namespace vx::ltc {
namespace {

using testing::consecutiveTimes;
using testing::encodeLtc;
using testing::pcmFormat;
using testing::wavFile;

class LtcRecordingTest : public ::testing::Test {
protected:
    std::string write(const QByteArray& bytes) {
        // The counter is pre-incremented, so names start at recording1.wav and each call gets a
        // fresh path inside the directory the fixture owns.
        const QString path = _dir.filePath(QStringLiteral("recording%1.wav").arg(++_files));
        QFile file(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value; the path is returned even when the open failed.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path.toStdString();
    }

private:
    QTemporaryDir _dir;
    int _files = 0;
};

TEST_F(LtcRecordingTest, DecodesEveryFrameOfEachSampleFormat) {
    // 75 frames at 25 fps from 23:59:58:00 are three seconds, so the sequence crosses midnight and
    // the decoder must accept the wrap to 00:00:00:00.
    const auto times = consecutiveTimes({23, 59, 58, 0}, 75, 25);
    const auto samples = encodeLtc(times, 25);
    const QAudioFormat formats[] = {
        pcmFormat(8, QAudioFormat::UnSignedInt, 1),
        pcmFormat(16, QAudioFormat::SignedInt, 2),
        pcmFormat(24, QAudioFormat::SignedInt, 1),
        pcmFormat(32, QAudioFormat::Float, 2),
    };
    for (const auto& format : formats) {
        SCOPED_TRACE(::testing::PrintToString(format));
        const auto path = write(wavFile(testing::asDeviceBytes(samples, format), format));
        std::vector<SLTCTimeCodeInfo> published;
        std::string error;
        ASSERT_TRUE(decodeWavRecording(
            path, [&](const SLTCTimeCodeInfo& time, int) { published.push_back(time); }, &error))
            << error;
        EXPECT_EQ(published, times);
    }
}

TEST_F(LtcRecordingTest, RefusesWhatIsNotAPcmWave) {
    const QByteArray pcm =
        wavFile(QByteArray(100, '\x80'), pcmFormat(8, QAudioFormat::UnSignedInt, 1));
    // Offset 20 is where wavFile writes the format field: 12 bytes of RIFF header plus the 8-byte
    // fmt chunk header come before it.
    QByteArray adpcm = pcm;
    adpcm[20] = 2;  // format code: ADPCM
    // The first 36 bytes end right after the 16-byte fmt body, so this file stops before any data
    // chunk header.
    QByteArray noData = pcm.left(36);
    // Joining the first 12 bytes with everything from byte 36 on removes the fmt chunk, leaving
    // the data chunk straight after the RIFF header.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"text", "hello, this is no wave", "not a RIFF/WAVE file"},
        {"empty", QByteArray(), "not a RIFF/WAVE file"},
        {"compressed samples", adpcm, "samples are neither integer PCM nor 32-bit float"},
        {"no data chunk", noData, "no sample data"},
        {"data before format", pcm.left(12) + pcm.mid(36), "samples before the format chunk"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(decodeWavRecording(
            write(c.bytes), [](const SLTCTimeCodeInfo&, int) {}, &error))
            << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
    }
    // For a path that cannot be opened only a non-empty message is required, so its wording is
    // left open.
    std::string error;
    EXPECT_FALSE(decodeWavRecording(
        "/nonexistent/recording.wav", [](const SLTCTimeCodeInfo&, int) {}, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vx::ltc
