// The small thumbnail of a 4K still, in the two steps a controller waits for: the media library
// taking the file (the player's picture of it, 128 pixels wide), then request 305 answered
// with that picture as a JPEG in 960-byte chunks (encoded on a worker).

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <orlacentralcontrolwire/codes.h>
#include <tkspdlog/spdlogapplication.h>
#include <vireohost/medialibrary.h>

#include "startedservice.h"

namespace {

using namespace orla::centralcontrol;

constexpr uint64_t kStillId = 7001;

// A 3840 x 2160 JPEG of a drawn gradient, in a folder of its own.
class Still4K {
public:
    Still4K() {
        QImage image(3840, 2160, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, image.width(), image.height());
        gradient.setColorAt(0.0, Qt::darkBlue);
        gradient.setColorAt(0.5, QColor(230, 120, 40));
        gradient.setColorAt(1.0, Qt::darkGreen);
        painter.fillRect(image.rect(), gradient);
        painter.end();
        _ready = _folder.isValid() && image.save(_folder.filePath("still.jpg"), "JPG");
    }
    bool ready() const { return _ready; }
    vireo::host::ResourceEntry entry() const {
        return {kStillId, "still", 0, "Stills", _folder.filePath("still.jpg").toStdString()};
    }

private:
    QTemporaryDir _folder;
    bool _ready = false;
};

// MediaLibrary::add: the file's facts and its small thumbnail from the player.
void BM_Thumbnail4K_Take(benchmark::State& state) {
    TK::SpdlogApplication::instance().setupLogger("bench", spdlog::level::warn);
    const Still4K still;
    vireo::host::MediaLibrary library;
    if (!still.ready()) {
        state.SkipWithError("cannot write the 4K still");
        return;
    }
    for (auto _ : state) {
        if (!library.add(still.entry())) {
            state.SkipWithError("not added");
            return;
        }
        state.PauseTiming();
        const auto meta = library.resource(kStillId)->meta();
        if (!meta->thumbFrame() || meta->thumbInfo().width != 128) {
            state.SkipWithError("no small thumbnail");
            return;
        }
        library.remove(kStillId);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Thumbnail4K_Take)->Unit(benchmark::kMillisecond)->UseRealTime();

// Request 305 for that resource: its small thumbnail copied out on the host thread, encoded on
// a worker (a thread of the test runtime's own, started for each request) and sent in chunks.
void BM_Thumbnail4K_Answer(benchmark::State& state) {
    TK::SpdlogApplication::instance().setupLogger("bench", spdlog::level::warn);
    const Still4K still;
    const auto library = std::make_shared<vireo::host::MediaLibrary>();
    if (!still.ready() || !library->add(still.entry())) {
        state.SkipWithError("cannot take the 4K still");
        return;
    }
    bench::StartedService service(library);
    const std::string idText = std::to_string(kStillId);
    std::size_t chunks = 0;
    for (auto _ : state) {
        service.request(wire::requests::kGetResourceThumbnail, idText);
        service.runtime.runWorkers();
        state.PauseTiming();
        chunks = service.answerCount();
        if (chunks == 0) {
            state.SkipWithError("no thumbnail sent");
            return;
        }
        service.clearChannelLogs();
        state.ResumeTiming();
    }
    state.counters["chunks"] = static_cast<double>(chunks);
}
BENCHMARK(BM_Thumbnail4K_Answer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
