// LTC decoding speed as a multiple of real time ("realtime" counter): the reader's read path
// (stream device, format conversion, decoding, publishing) against libltc fed the same audio
// directly, which is the floor.
#include <benchmark/benchmark.h>

#include <memory>

#include <ltc.h>

#include "feeddevice.h"
#include "ltcsignal.h"
#include "timecodereader.h"

namespace {

using namespace vx::ltc;
using namespace vx::ltc::testing;

// One minute of 30 fps LTC: 1800 frames starting at 10:00:00:00.
constexpr int kFps = 30;
constexpr int kSeconds = 60;
// Also the chunk size of the direct libltc path, so both paths see the audio in the same pieces.
constexpr int kPeriodFrames = 4410;  // a 100 ms capture period

// Encoded once on first call, in the setup before a timed loop, and shared by every benchmark.
const std::vector<std::uint8_t>& clip() {
    static const auto samples =
        encodeLtc(consecutiveTimes({10, 0, 0, 0}, kSeconds * kFps, kFps), kFps);
    return samples;
}

// kIsRate divides by the elapsed time, so "realtime" counts seconds of audio decoded per second of
// run; 600, for example, means ten minutes of audio each second. "frames" is the per-iteration
// count of published frames.
void reportRealtime(benchmark::State& state, std::int64_t frames) {
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSeconds, benchmark::Counter::kIsRate);
    state.counters["frames"] = static_cast<double>(frames);
}

void readPath(benchmark::State& state, const QAudioFormat& format) {
    const QByteArray bytes = asDeviceBytes(clip(), format);
    // The chunk size in bytes; for example, 16-bit stereo is 4 bytes per frame, so 4410 frames
    // make 17640 bytes.
    const int period = kPeriodFrames * format.bytesPerFrame();
    TimecodeReader::TimeSignal signal;
    std::int64_t frames = 0;
    signal.connect([&](const SLTCTimeCodeInfo&, int) { ++frames; });
    TimecodeReader reader(signal);
    FeedDevice device;
    // The reader reads whenever the device signals readyRead while chunks are fed.
    QObject::connect(&device, &QIODevice::readyRead, [&] { reader.readAvailable(); });
    reader.attach(&device, format);
    for (auto _ : state) {
        device.feedInChunks(bytes, period);
    }
    reportRealtime(state, frames / static_cast<std::int64_t>(state.iterations()));
}

void BM_ReadPath_U8Mono(benchmark::State& state) {
    readPath(state, pcmFormat(8, QAudioFormat::UnSignedInt, 1));
}
BENCHMARK(BM_ReadPath_U8Mono)->Unit(benchmark::kMillisecond);

void BM_ReadPath_S16Stereo(benchmark::State& state) {
    readPath(state, pcmFormat(16, QAudioFormat::SignedInt, 2));
}
BENCHMARK(BM_ReadPath_S16Stereo)->Unit(benchmark::kMillisecond);

void BM_LibltcDirect_U8Mono(benchmark::State& state) {
    std::vector<std::uint8_t> samples = clip();
    // Built with the reader's own decoder parameters, so the comparison uses the same decoder
    // settings.
    std::unique_ptr<LTCDecoder, decltype(&ltc_decoder_free)> decoder(
        ltc_decoder_create(TimecodeReader::kDecoderAudioFramesPerFrame,
                           TimecodeReader::kDecoderQueueLength),
        &ltc_decoder_free);
    // The position keeps growing across iterations, so the decoder sees the repeated clip as one
    // continuous stream.
    ltc_off_t position = 0;
    std::int64_t frames = 0;
    LTCFrameExt frame{};
    for (auto _ : state) {
        for (std::size_t offset = 0; offset < samples.size(); offset += kPeriodFrames) {
            // The last chunk is whatever remains when the clip does not divide evenly.
            const std::size_t count = std::min<std::size_t>(kPeriodFrames, samples.size() - offset);
            ltc_decoder_write(decoder.get(), samples.data() + offset, count, position);
            position += static_cast<ltc_off_t>(count);
            // Drains every frame queued by this write before the next chunk, counting each one.
            while (ltc_decoder_read(decoder.get(), &frame) != 0) {
                ++frames;
            }
        }
    }
    reportRealtime(state, frames / static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_LibltcDirect_U8Mono)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
