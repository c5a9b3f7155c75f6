// One picture of the stage stream, whole and step by step, beside its floor: the same 800 x 400
// pixels encoded straight through TurboJPEG at the quality Qt's JPEG writer uses by default.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QImage>

#include <tkspdlog/spdlogapplication.h>
#include <vireohost/mediaengine.h>
#include <vireohost/projectloader.h>
#include <vireohost/renderfacade.h>

#include "doubles/corefixture.h"
#include "resources/jpegencoding.h"

namespace {

using namespace orla::centralcontrol;

// Qt's JPEG writer at its default quality, and libjpeg's default subsampling.
constexpr int kQtDefaultQuality = 75;
// The part of the stage the stream sends.
const QRect kStageCrop(21, 21, 800, 400);

// The host's renderer with the demo show's stage drawn once.
struct DrawnStage {
    DrawnStage() {
        TK::SpdlogApplication::instance().setupLogger("bench", spdlog::level::warn);
        vireo::host::loadDemoShow(engine);
        renderer->redraw();
    }

    // The stream's crop rectangle of the drawing, rows packed.
    RgbaPixels crop() const {
        vireo::render::StagePicture picture;
        renderer->grabStage(picture);
        const QImage stage(picture.pixels->data(), picture.width, picture.height, picture.stride,
                           QImage::Format_RGBA8888);
        const QImage part = stage.copy(kStageCrop);
        RgbaPixels pixels{part.width(), part.height(), {}};
        pixels.bytes.assign(part.constBits(), part.constBits() + part.sizeInBytes());
        return pixels;
    }

    vireo::host::MediaEngine engine;
    std::shared_ptr<vireo::host::RenderFacade> renderer =
        std::make_shared<vireo::host::RenderFacade>(engine);
};

// Grab, crop, encode, header and the hand-over to the TCP channel, as the grab thread does.
void BM_StagePicture_Stream(benchmark::State& state) {
    DrawnStage stage;
    orla::centralcontrol::testing::CoreFixture fixture;
    fixture.openNetwork(true, false);
    fixture.impl->renderFacade.set(stage.renderer);
    std::size_t bytes = 0;
    for (auto _ : state) {
        fixture.core.grabStageImage();
        const auto sent = fixture.tcp->log.calls("broadcastDirectly");
        if (sent.size() != 1) {
            state.SkipWithError("no picture sent");
            return;
        }
        bytes = sent.front().bytes.size();
        fixture.tcp->log.clear();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StagePicture_Stream)->Unit(benchmark::kMillisecond)->UseRealTime();

// The renderer's copy of its 1920 x 1080 drawing alone.
void BM_StagePicture_Grab(benchmark::State& state) {
    DrawnStage stage;
    for (auto _ : state) {
        vireo::render::StagePicture picture;
        stage.renderer->grabStage(picture);
        benchmark::DoNotOptimize(picture.pixels->data());
    }
}
BENCHMARK(BM_StagePicture_Grab)->Unit(benchmark::kMillisecond)->UseRealTime();

// The service's encoder (Qt's JPEG writer) on the cropped pixels alone.
void BM_StagePicture_QtJpeg(benchmark::State& state) {
    const RgbaPixels pixels = DrawnStage().crop();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = encodeJpeg(pixels, {}).size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StagePicture_QtJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: TurboJPEG into a buffer of the largest size it can need.
void BM_StagePicture_TurboJpeg(benchmark::State& state) {
    const RgbaPixels pixels = DrawnStage().crop();
    const std::unique_ptr<void, decltype(&tjDestroy)> encoder(tjInitCompress(), &tjDestroy);
    const unsigned long capacity = tjBufSize(pixels.width, pixels.height, TJSAMP_420);
    const std::unique_ptr<unsigned char, decltype(&tjFree)> buffer(tjAlloc(capacity), &tjFree);
    if (!encoder || !buffer) {
        state.SkipWithError("no TurboJPEG encoder");
        return;
    }
    unsigned long size = 0;
    for (auto _ : state) {
        unsigned char* out = buffer.get();
        size = capacity;
        if (tjCompress2(encoder.get(), pixels.bytes.data(), pixels.width, pixels.width * 4,
                        pixels.height, TJPF_RGBA, &out, &size, TJSAMP_420, kQtDefaultQuality,
                        TJFLAG_NOREALLOC) != 0) {
            state.SkipWithError(tjGetErrorStr2(encoder.get()));
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_StagePicture_TurboJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
