// The shared thumbnail of a 4K still and of a 4K H.264 clip, made from scratch each time,
// beside the ffmpegthumbnailer tool making a thumbnail of the same size from the same file
// (its time includes starting the process, as when a media library calls it).

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>

#include <mediafiles.h>
#include <vxcollectionmediaplayercore/collectionmeta.h>

namespace {

namespace media = lumo::testing;

// A lazy singleton: the first call to instance() has ffmpeg make a 4K JPEG and a 0.4 s H.264 clip
// (10 frames at 25 fps) from a test pattern in a temporary folder, which lasts until the program
// exits. If any step fails, ready() stays false and every benchmark skips.
class Media4K {
public:
    static Media4K& instance() {
        static Media4K media;
        return media;
    }
    std::string still() const { return _dir.filePath("still.jpg").toStdString(); }
    std::string clip() const { return _dir.filePath("clip.mp4").toStdString(); }
    bool ready() const { return _ready; }

private:
    Media4K() {
        const QStringList source{"-f", "lavfi", "-i", "testsrc2=s=3840x2160:r=25:d=0.4"};
        // && stops at the first failure, so the clip is not made if the folder or the still fails.
        _ready = _dir.isValid() &&
                 media::runFfmpeg(source + QStringList{"-frames:v", "1", "-q:v", "2",
                                                       _dir.filePath("still.jpg")}) &&
                 media::runFfmpeg(source + QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p",
                                                       _dir.filePath("clip.mp4")});
    }
    QTemporaryDir _dir;
    bool _ready = false;
};

// One meta is used for all rounds; setthumbnailPath also makes the small thumbnail, outside the
// timed loop.
void orgThumbnail(benchmark::State& state, const std::string& path) {
    if (!Media4K::instance().ready()) {
        state.SkipWithError("cannot make the 4K media");
        return;
    }
    vx::vxcollectionmediaplayercore::CollectionMeta meta;
    meta.setthumbnailPath(path, false);
    for (auto _ : state) {
        // The last use given back frees it: every round makes it anew.
        const auto frame = meta.orgthumbnail();
        if (!frame) {
            state.SkipWithError("no thumbnail");
            return;
        }
        // Reading one pixel byte keeps the decode result observable to the compiler.
        benchmark::DoNotOptimize(frame->data()[0]);
        meta.destroyOrgThumbnail();
    }
}

void ffmpegthumbnailer(benchmark::State& state, const std::string& path) {
    if (!Media4K::instance().ready()) {
        state.SkipWithError("cannot make the 4K media");
        return;
    }
    QTemporaryDir out;
    const QString target = out.filePath("thumbnail.png");
    // A new process each round, so process start-up is inside the timed round; -s 128 matches the
    // size of the meta's thumbnail.
    for (auto _ : state) {
        QProcess tool;
        tool.start("ffmpegthumbnailer",
                   {"-i", QString::fromStdString(path), "-o", target, "-s", "128", "-t", "0"});
        // The 30 s wait bounds a tool that hangs; a timeout or a non-zero exit skips the
        // benchmark.
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
            state.SkipWithError("ffmpegthumbnailer failed");
            return;
        }
    }
}

void BM_OrgThumbnail_4KJpeg(benchmark::State& state) {
    orgThumbnail(state, Media4K::instance().still());
}
void BM_Ffmpegthumbnailer_4KJpeg(benchmark::State& state) {
    ffmpegthumbnailer(state, Media4K::instance().still());
}
void BM_OrgThumbnail_4KH264(benchmark::State& state) {
    orgThumbnail(state, Media4K::instance().clip());
}
void BM_Ffmpegthumbnailer_4KH264(benchmark::State& state) {
    ffmpegthumbnailer(state, Media4K::instance().clip());
}

// Wall-clock time, so the time spent in the child process counts and not only this process's CPU
// time.
BENCHMARK(BM_OrgThumbnail_4KJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ffmpegthumbnailer_4KJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OrgThumbnail_4KH264)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ffmpegthumbnailer_4KH264)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
