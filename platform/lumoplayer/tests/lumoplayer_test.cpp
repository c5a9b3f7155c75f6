/*
 * Tests the lumoplayer C interface against media generated once into a temporary folder: a PNG,
 * JPEGs carrying each EXIF orientation, H.264 and VP9 clips that are rotated, offset in time or
 * fade in from black, and files that are cut short, oversized, unreadable or empty. Each test
 * fetches records through LPGetMediaData, LPGetThumbnailData and LPGetMediaInfo and judges
 * pictures by sampling where the red and blue halves sit. PlayerTest::SetUp requires the folder to
 * be ready before any test body runs, and small owning wrappers release records so the record
 * counters can show that nothing is left behind.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <lumoplayer/lumoplayer.h>
#include <mediafiles.h>
#include <tkspdlog/testing/logcapture.h>

namespace {

namespace media = lumo::testing;

// Media made once for the whole program: the clips take the ffmpeg tool a moment each.
class MediaFolder {
public:
    // A function-local static is built once on first use, even with several threads, and lives
    // until the program exits, when the temporary folder goes with it.
    static MediaFolder& instance() {
        static MediaFolder folder;
        return folder;
    }
    QString path(const QString& name) const { return _dir.filePath(name); }
    bool ready() const { return _ready; }

private:
    // The && chain stops at the first failed step and leaves _ready false. Order matters:
    // rotated.mp4 and the truncated files are made from files written earlier in the chain, whose
    // sizes are read as the later calls' arguments are built.
    MediaFolder() {
        const QImage halves = media::twoHalves(Qt::red, Qt::blue);
        const QStringList h264{"-c:v", "libx264", "-pix_fmt", "yuv420p"};
        const QStringList vp9{"-c:v", "libvpx-vp9", "-deadline", "realtime"};
        // EXIF orientations 1, 6, 3 and 8 mean upright and turned 90, 180 and 270 degrees
        // clockwise. The late clips start their timestamps 10 s in, the fadein clips play 1 s of
        // black before 1 s of halves, and bomb.png claims 60000 x 60000 = 3.6 billion pixels in a
        // header with no pixel data.
        _ready =
            _dir.isValid() && media::writeImage(path("halves.png"), halves, "PNG") &&
            media::writeJpegWithOrientation(path("upright.jpg"), halves, 1) &&
            media::writeJpegWithOrientation(path("turned90.jpg"), halves, 6) &&
            media::writeJpegWithOrientation(path("turned180.jpg"), halves, 3) &&
            media::writeJpegWithOrientation(path("turned270.jpg"), halves, 8) &&
            media::writeClip(path("h264.mp4"), h264) && media::writeClip(path("vp9.webm"), vp9) &&
            media::runFfmpeg({"-i", path("h264.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90",
                              path("rotated.mp4")}) &&
            media::writeClip(path("late.mp4"), h264 + QStringList{"-output_ts_offset", "10"}) &&
            media::writeClip(path("late.webm"), vp9 + QStringList{"-output_ts_offset", "10"}) &&
            media::writeClip(path("fadein.mp4"), h264, 1.0, 1.0) &&
            media::writeClip(path("latefadein.webm"), vp9 + QStringList{"-output_ts_offset", "5"},
                             1.0, 1.0) &&
            media::runFfmpeg({"-f", "lavfi", "-i", "sine=d=1", path("audio.wav")}) &&
            media::writeTruncated(path("h264.mp4"), path("truncated.mp4"),
                                  QFile(path("h264.mp4")).size() / 2) &&
            media::writeTruncated(path("upright.jpg"), path("truncated.jpg"),
                                  QFile(path("upright.jpg")).size() / 2) &&
            media::writeTruncated(path("halves.png"), path("truncated.png"),
                                  QFile(path("halves.png")).size() / 2) &&
            media::writePngHeaderOnly(path("bomb.png"), 60000, 60000) &&
            writeBytes("noise.mp4", QByteArray(4096, '\x5A')) && writeBytes("empty.mp4", {});
    }
    // Writes into the shared folder; true only when every byte was written, so an empty array
    // gives an empty file.
    bool writeBytes(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // Removes itself and its files when destroyed.
    QTemporaryDir _dir;
    bool _ready = false;
};

// A record that gives itself back.
struct MediaData {
    // The destructor gives the record back even when an ASSERT ends the test early.
    LPMediaData* record = nullptr;
    ~MediaData() { LPReleaseMediaData(&record); }
};
struct Thumbnail {
    LPThumbnailData* record = nullptr;
    ~Thumbnail() { LPReleaseThumbnailData(&record); }
};

enum class Colour { Red, Blue, Other };

template <typename Record>
Colour colourAt(const Record& record, int x, int y) {
    // Reads plane 0 as four bytes per pixel with red first and rows linesize[0] bytes apart.
    const uint8_t* pixel = record.data[0] + y * record.linesize[0] + x * 4;
    // Each channel may be up to 59 off, to absorb compression and scaling. Example: (230, 20, 30)
    // counts as red.
    const auto near = [](int value, int target) { return std::abs(value - target) < 60; };
    if (near(pixel[0], 255) && near(pixel[1], 0) && near(pixel[2], 0)) {
        return Colour::Red;
    }
    if (near(pixel[0], 0) && near(pixel[1], 0) && near(pixel[2], 255)) {
        return Colour::Blue;
    }
    return Colour::Other;
}

// Where red and blue sit in a picture: left/right or top/bottom.
enum class Layout { RedLeft, BlueLeft, RedTop, BlueTop, Unknown };

template <typename Record>
Layout layoutOf(const Record& record) {
    const int w = record.width;
    const int h = record.height;
    // Samples the centre of each half. Example: for 128x64, left (32,32), right (96,32), top
    // (64,16) and bottom (64,48).
    const Colour left = colourAt(record, w / 4, h / 2);
    const Colour right = colourAt(record, 3 * w / 4, h / 2);
    const Colour top = colourAt(record, w / 2, h / 4);
    const Colour bottom = colourAt(record, w / 2, 3 * h / 4);
    // Left and right are tested first, so a side-by-side picture is judged by them even though its
    // top and bottom samples fall on the seam.
    if (left == Colour::Red && right == Colour::Blue)
        return Layout::RedLeft;
    if (left == Colour::Blue && right == Colour::Red)
        return Layout::BlueLeft;
    if (top == Colour::Red && bottom == Colour::Blue)
        return Layout::RedTop;
    if (top == Colour::Blue && bottom == Colour::Red)
        return Layout::BlueTop;
    return Layout::Unknown;
}

class PlayerTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp skips the test body when the media could not be made.
    void SetUp() override { ASSERT_TRUE(MediaFolder::instance().ready()); }
    static std::string path(const char* name) {
        return MediaFolder::instance().path(name).toStdString();
    }
    TK::testing::LogCapture log;
};

struct PictureCase {
    const char* file;
    int width;
    int height;
    Layout layout;
};

// Every picture comes out fitted into 128 by 128 with its orientation applied: the red-left
// picture turned clockwise by 90 degrees has red on top.
const PictureCase kPictureCases[] = {
    {"halves.png", 128, 64, Layout::RedLeft},
    {"upright.jpg", 128, 64, Layout::RedLeft},
    {"turned90.jpg", 64, 128, Layout::RedTop},
    {"turned180.jpg", 128, 64, Layout::BlueLeft},
    {"turned270.jpg", 64, 128, Layout::BlueTop},
    {"h264.mp4", 128, 64, Layout::RedLeft},
    {"vp9.webm", 128, 64, Layout::RedLeft},
    // Stored as turning 90 degrees counter-clockwise for display.
    {"rotated.mp4", 64, 128, Layout::BlueTop},
    {"late.mp4", 128, 64, Layout::RedLeft},
    {"late.webm", 128, 64, Layout::RedLeft},
    {"fadein.mp4", 128, 64, Layout::RedLeft},
    {"latefadein.webm", 128, 64, Layout::RedLeft},
};

// The media record and the thumbnail must agree with each case on size and layout; SCOPED_TRACE
// names the file in any failure.
TEST_F(PlayerTest, EveryMediaGivesItsRealPictureTurnedForDisplay) {
    for (const PictureCase& c : kPictureCases) {
        SCOPED_TRACE(c.file);
        MediaData media;
        // No cancel callback, proportions kept, a 128 by 128 box.
        ASSERT_EQ(LPGetMediaData(&media.record, 0, path(c.file).c_str(), LP_PIXEL_FORMAT_RGBA, 0.0f,
                                 nullptr, nullptr, 0, true, 128, 128),
                  LP_OK);
        ASSERT_NE(media.record, nullptr);
        EXPECT_EQ(media.record->width, c.width);
        EXPECT_EQ(media.record->height, c.height);
        EXPECT_EQ(media.record->format, LP_PIXEL_FORMAT_RGBA);
        // Rows come packed: four bytes per pixel and no padding.
        EXPECT_EQ(media.record->linesize[0], c.width * 4);
        EXPECT_EQ(layoutOf(*media.record), c.layout);

        Thumbnail thumbnail;
        ASSERT_TRUE(LPGetThumbnailData(&thumbnail.record, path(c.file).c_str(), 4, 0, 128, 128));
        EXPECT_EQ(thumbnail.record->width, c.width);
        EXPECT_EQ(thumbnail.record->height, c.height);
        EXPECT_EQ(layoutOf(*thumbnail.record), c.layout);
    }
}

// A media library decodes on several worker threads at once.
TEST_F(PlayerTest, DecodesOnSeveralThreadsAtOnce) {
    // Four workers each run all twelve cases, and every result must be right: 48 in all.
    constexpr int kThreads = 4;
    // Atomic because every worker increments it at once.
    std::atomic<int> right{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        // The workers are joined below before right is read, so the references they capture stay
        // valid.
        workers.emplace_back([&] {
            for (const PictureCase& c : kPictureCases) {
                Thumbnail thumbnail;
                if (LPGetThumbnailData(&thumbnail.record, path(c.file).c_str(), 2, 0, 128, 128) &&
                    layoutOf(*thumbnail.record) == c.layout) {
                    ++right;
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(right.load(), kThreads * static_cast<int>(std::size(kPictureCases)));
}

// With proportions not kept, the 2:1 clip is stretched to exactly 100x30, and the sample points
// still fall inside the right halves.
TEST_F(PlayerTest, TheBoxIsFilledWhenProportionsNeedNotBeKept) {
    MediaData media;
    ASSERT_EQ(LPGetMediaData(&media.record, 0, path("h264.mp4").c_str(), LP_PIXEL_FORMAT_RGBA, 0.0f,
                             nullptr, nullptr, 2, false, 100, 30),
              LP_OK);
    EXPECT_EQ(media.record->width, 100);
    EXPECT_EQ(media.record->height, 30);
    EXPECT_EQ(layoutOf(*media.record), Layout::RedLeft);
    // The thumbnail remembers the size of the picture it was made from.
    Thumbnail thumbnail;
    // The rotated clip shows as 64x128; fitted into 32x32 that is 16x32, while sourceWidth and
    // sourceHeight report the turned size before scaling.
    ASSERT_TRUE(LPGetThumbnailData(&thumbnail.record, path("rotated.mp4").c_str(), 4, 0, 32, 32));
    EXPECT_EQ(thumbnail.record->sourceWidth, 64);
    EXPECT_EQ(thumbnail.record->sourceHeight, 128);
    EXPECT_EQ(thumbnail.record->width, 16);
    EXPECT_EQ(thumbnail.record->height, 32);
}

// a.mp4 is noise, so the first decodable file in name order is B.jpg, shown turned 90 degrees with
// red on top.
TEST_F(PlayerTest, AFolderGivesItsFirstDecodableMediaInNameOrder) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QFile::copy(MediaFolder::instance().path("noise.mp4"), folder.filePath("a.mp4")));
    ASSERT_TRUE(
        QFile::copy(MediaFolder::instance().path("turned90.jpg"), folder.filePath("B.jpg")));
    ASSERT_TRUE(QFile::copy(MediaFolder::instance().path("h264.mp4"), folder.filePath("c.mp4")));
    const std::string collection = folder.path().toStdString();

    MediaData media;
    ASSERT_EQ(LPGetMediaData(&media.record, 0, collection.c_str(), LP_PIXEL_FORMAT_RGBA, 0.0f,
                             nullptr, nullptr, 0, true, 128, 128),
              LP_OK);
    EXPECT_EQ(layoutOf(*media.record), Layout::RedTop);
    EXPECT_STREQ(media.record->info.fileName, "B.jpg");
    // mjpeg is the name FFmpeg's tools give the JPEG codec.
    EXPECT_STREQ(media.record->info.codec, "mjpeg");
    // The index passes over files: from the third on, the clip.
    MediaData third;
    ASSERT_EQ(LPGetMediaData(&third.record, 2, collection.c_str(), LP_PIXEL_FORMAT_RGBA, 0.0f,
                             nullptr, nullptr, 0, true, 128, 128),
              LP_OK);
    EXPECT_STREQ(third.record->info.fileName, "c.mp4");
    EXPECT_EQ(layoutOf(*third.record), Layout::RedLeft);

    // Facts for a folder describe the same first decodable file.
    LPMediaInfo info{};
    ASSERT_TRUE(LPGetMediaInfo(collection.c_str(), &info));
    EXPECT_STREQ(info.fileName, "B.jpg");
}

// Each case must fail the picture calls, and the facts call where the header is unreadable, within
// the time limit and leave no record behind.
TEST_F(PlayerTest, WhatCannotBeDecodedFailsQuicklyAndLeavesNoRecord) {
    QTemporaryDir emptyFolder;
    QTemporaryDir junkFolder;
    ASSERT_TRUE(QFile::copy(MediaFolder::instance().path("noise.mp4"), junkFolder.filePath("x")));
    ASSERT_TRUE(QFile::copy(MediaFolder::instance().path("audio.wav"), junkFolder.filePath("y")));
    struct Case {
        std::string path;
        // A still cut short still has whole headers: its facts can be told, not its picture.
        bool factsReadable;
    };
    const Case cases[] = {
        {path("missing.mp4"), false},
        {path("truncated.mp4"), false},
        {path("truncated.jpg"), true},
        {path("truncated.png"), true},
        {path("bomb.png"), true},
        {path("noise.mp4"), false},
        {path("empty.mp4"), false},
        {path("audio.wav"), false},
        {emptyFolder.path().toStdString(), false},
        {junkFolder.path().toStdString(), false},
    };
    // Counts taken before and after the loop show that failed calls hand out no records.
    const LPRecordCounts before = LPGetRecordCounts();
    for (const Case& c : cases) {
        const std::string& file = c.path;
        SCOPED_TRACE(file);
        QElapsedTimer elapsed;
        elapsed.start();
        // Preset to a non-null value so the test sees the call write null on failure rather than
        // leave the pointer as it was.
        LPMediaData* media = reinterpret_cast<LPMediaData*>(0x1);
        EXPECT_EQ(LPGetMediaData(&media, 0, file.c_str(), LP_PIXEL_FORMAT_RGBA, 0.0f, nullptr,
                                 nullptr, 0, true, 128, 128),
                  LP_ERROR_NOT_DECODABLE);
        EXPECT_EQ(media, nullptr);
        LPThumbnailData* thumbnail = nullptr;
        EXPECT_FALSE(LPGetThumbnailData(&thumbnail, file.c_str(), 4, 0, 128, 128));
        EXPECT_EQ(thumbnail, nullptr);
        LPMediaInfo info{};
        // bomb.png's header still gives its size even though its picture is refused.
        EXPECT_EQ(LPGetMediaInfo(file.c_str(), &info), c.factsReadable);
        // Three calls, each within its two seconds.
        EXPECT_LT(elapsed.elapsed(), 3 * 2000);
    }
    const LPRecordCounts after = LPGetRecordCounts();
    EXPECT_EQ(after.mediaDataTaken, before.mediaDataTaken);
    EXPECT_EQ(after.thumbnailsTaken, before.thumbnailsTaken);
}

// Each call breaks one rule: no output pointer, no path, an empty path, pixel format 99, a zero
// width; then a negative thumbnail height, no thumbnail output and no info output.
TEST_F(PlayerTest, ArgumentsThatCannotWorkAreRefused) {
    const std::string file = path("halves.png");
    LPMediaData* media = nullptr;
    EXPECT_EQ(LPGetMediaData(nullptr, 0, file.c_str(), LP_PIXEL_FORMAT_RGBA, 0, nullptr, nullptr, 0,
                             true, 128, 128),
              LP_ERROR_ARGUMENT);
    EXPECT_EQ(LPGetMediaData(&media, 0, nullptr, LP_PIXEL_FORMAT_RGBA, 0, nullptr, nullptr, 0, true,
                             128, 128),
              LP_ERROR_ARGUMENT);
    EXPECT_EQ(
        LPGetMediaData(&media, 0, "", LP_PIXEL_FORMAT_RGBA, 0, nullptr, nullptr, 0, true, 128, 128),
        LP_ERROR_ARGUMENT);
    EXPECT_EQ(LPGetMediaData(&media, 0, file.c_str(), 99, 0, nullptr, nullptr, 0, true, 128, 128),
              LP_ERROR_ARGUMENT);
    EXPECT_EQ(LPGetMediaData(&media, 0, file.c_str(), LP_PIXEL_FORMAT_RGBA, 0, nullptr, nullptr, 0,
                             true, 0, 128),
              LP_ERROR_ARGUMENT);
    // Stays null through every refused call.
    EXPECT_EQ(media, nullptr);
    LPThumbnailData* thumbnail = nullptr;
    EXPECT_FALSE(LPGetThumbnailData(&thumbnail, file.c_str(), 4, 0, 128, -1));
    EXPECT_FALSE(LPGetThumbnailData(nullptr, file.c_str(), 4, 0, 128, 128));
    EXPECT_FALSE(LPGetMediaInfo(file.c_str(), nullptr));
}

TEST_F(PlayerTest, ACancelledDecodeStopsWithoutARecord) {
    LPMediaData* media = nullptr;
    // A captureless lambda converts to the function pointer type; returning 1 asks to stop at
    // once.
    const LPCancelCallback always = [](void*) { return 1; };
    EXPECT_EQ(LPGetMediaData(&media, 0, path("h264.mp4").c_str(), LP_PIXEL_FORMAT_RGBA, 0, always,
                             nullptr, 0, true, 128, 128),
              LP_ERROR_CANCELLED);
    EXPECT_EQ(media, nullptr);
}

// One thumbnail is taken and released once. Releasing the stale copy counts as unknown without
// touching the released counts, and releasing through a null address is counted nowhere, since
// unknownReleases rises by only one.
TEST_F(PlayerTest, RecordsAreCountedAndAReleaseTwiceIsRefused) {
    const LPRecordCounts before = LPGetRecordCounts();
    LPThumbnailData* thumbnail = nullptr;
    ASSERT_TRUE(LPGetThumbnailData(&thumbnail, path("halves.png").c_str(), 4, 0, 128, 128));
    LPThumbnailData* copy = thumbnail;
    LPReleaseThumbnailData(&thumbnail);
    // A release clears the caller's pointer.
    EXPECT_EQ(thumbnail, nullptr);
    LPReleaseThumbnailData(&copy);  // already given back: ignored, counted
    LPReleaseThumbnailData(nullptr);

    LPMediaData* media = nullptr;
    ASSERT_EQ(LPGetMediaData(&media, 0, path("halves.png").c_str(), LP_PIXEL_FORMAT_RGBA, 0,
                             nullptr, nullptr, 0, true, 128, 128),
              LP_OK);
    LPReleaseMediaData(&media);

    const LPRecordCounts after = LPGetRecordCounts();
    EXPECT_EQ(after.thumbnailRequests - before.thumbnailRequests, 1);
    EXPECT_EQ(after.thumbnailsTaken - before.thumbnailsTaken, 1);
    EXPECT_EQ(after.thumbnailsReleased - before.thumbnailsReleased, 1);
    EXPECT_EQ(after.mediaDataTaken - before.mediaDataTaken, 1);
    EXPECT_EQ(after.mediaDataReleased - before.mediaDataReleased, 1);
    EXPECT_EQ(after.unknownReleases - before.unknownReleases, 1);
}

// The facts the resource list shows agree with ffprobe's.
TEST_F(PlayerTest, FactsAgreeWithFfprobe) {
    const char* files[] = {"halves.png", "upright.jpg",    "turned90.jpg", "h264.mp4",
                           "vp9.webm",   "rotated.mp4",    "late.mp4",     "late.webm",
                           "fadein.mp4", "latefadein.webm"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const auto probed = media::ffprobe(MediaFolder::instance().path(file));
        ASSERT_TRUE(probed.has_value());
        LPMediaInfo info{};
        ASSERT_TRUE(LPGetMediaInfo(path(file).c_str(), &info));
        EXPECT_EQ(info.codec, probed->codec);
        EXPECT_EQ(info.width, probed->width);
        EXPECT_EQ(info.height, probed->height);
        EXPECT_EQ(info.fileSize, QFile(MediaFolder::instance().path(file)).size());
        EXPECT_STREQ(info.fileName, file);
        if (info.kind == LP_MEDIA_KIND_VIDEO) {
            // Turns ffprobe's rotation into clockwise degrees. Example: a probed -90 gives (360 +
            // 90) % 360 = 90; a probed 0 stays 0.
            EXPECT_EQ(info.rotation, (360 - probed->rotation) % 360);
            ASSERT_TRUE(probed->duration.has_value());
            // Duration must match within a millisecond.
            EXPECT_NEAR(info.durationSeconds, *probed->duration, 0.001);
        } else {
            // Anything that is not video must be a still with a duration of exactly zero.
            EXPECT_EQ(info.kind, LP_MEDIA_KIND_IMAGE);
            EXPECT_EQ(info.durationSeconds, 0.0);
        }
    }
    // turned90.jpg carries orientation 6, which reads back as 90 degrees.
    LPMediaInfo turned{};
    ASSERT_TRUE(LPGetMediaInfo(path("turned90.jpg").c_str(), &turned));
    EXPECT_EQ(turned.rotation, 90);
}

}  // namespace
