/*
 * Checks CollectionMeta against the player library's record counters. SetUp writes a folder
 * holding two PNGs with opposite red and blue halves and snapshots LPGetRecordCounts; moved() then
 * reports how many media pictures and shared thumbnails were taken, released or requested since
 * that snapshot. The tests cover the small thumbnail set from a path and its release when
 * replaced, the use counting of the shared thumbnail, empty and missing paths, destruction, and
 * users on concurrent threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <QDir>
#include <QTemporaryDir>

#include <lumoplayer/lumoplayer.h>
#include <mediafiles.h>
#include <vxcollectionmediaplayercore/collectionmeta.h>

namespace {

namespace media = lumo::testing;
using vx::vxcollectionmediaplayercore::CollectionMeta;

// How the player's records moved since the fixture began.
struct RecordsMoved {
    // unknownReleases is expected to stay at 0 in every test that checks it.
    int64_t mediaTaken, mediaReleased, thumbnailsTaken, thumbnailsReleased, thumbnailRequests,
        unknownReleases;
};

class CollectionMetaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath("collection"));
        ASSERT_TRUE(media::writeImage(folder.filePath("collection/a.png"),
                                      media::twoHalves(Qt::red, Qt::blue), "PNG"));
        ASSERT_TRUE(media::writeImage(folder.filePath("collection/b.png"),
                                      media::twoHalves(Qt::blue, Qt::red), "PNG"));
        // The snapshot is taken after the images are written, so only the meta's own calls move
        // the counts.
        _before = LPGetRecordCounts();
    }
    std::string still() const { return folder.filePath("collection/a.png").toStdString(); }
    std::string collection() const { return folder.filePath("collection").toStdString(); }
    // This file is never created, so nothing() names a missing path.
    std::string nothing() const { return folder.filePath("nothing.mp4").toStdString(); }

    // The library's counters are cumulative for the whole process; the differences keep each test
    // independent of earlier ones.
    RecordsMoved moved() const {
        const LPRecordCounts now = LPGetRecordCounts();
        return {now.mediaDataTaken - _before.mediaDataTaken,
                now.mediaDataReleased - _before.mediaDataReleased,
                now.thumbnailsTaken - _before.thumbnailsTaken,
                now.thumbnailsReleased - _before.thumbnailsReleased,
                now.thumbnailRequests - _before.thumbnailRequests,
                now.unknownReleases - _before.unknownReleases};
    }

    QTemporaryDir folder;

private:
    LPRecordCounts _before{};
};

TEST_F(CollectionMetaTest, ANewMetaSeeksAccuratelyAndHasNoThumbnails) {
    CollectionMeta meta;
    EXPECT_TRUE(meta.isSupportAccuratSeek());
    EXPECT_EQ(meta.thumbFrame(), nullptr);
    EXPECT_FALSE(meta.isOrgThumbnailExists());
    EXPECT_EQ(meta.resolution(), "--");
    // Giving back what was never taken does nothing.
    meta.destroyOrgThumbnail();
    EXPECT_FALSE(meta.isOrgThumbnailExists());
    // An empty path on a fresh meta asks the player nothing and sets nothing.
    meta.setthumbnailPath("", true);
    EXPECT_EQ(meta.thumbFrame(), nullptr);
    // The small thumbnail's size stays {0, 0} when nothing was set.
    EXPECT_EQ(meta.thumbInfo(), (vx::cutils::STSize{0, 0}));
    EXPECT_EQ(moved().mediaTaken, 0);
}

TEST_F(CollectionMetaTest, ThePathSetsTheSmallThumbnailFromThePlayersPicture) {
    CollectionMeta meta;
    meta.setthumbnailPath(collection(), false);
    EXPECT_EQ(meta.thumbnailPath(), collection());
    EXPECT_EQ(meta.resolution(), "--");
    const vx::mediacore::IFrame* frame = meta.thumbFrame();
    ASSERT_NE(frame, nullptr);
    const uint8_t* pixels = frame->data()[0];
    EXPECT_EQ(meta.thumbInfo(), (vx::cutils::STSize{128, 64}));
    EXPECT_EQ(frame->width(), 128);
    EXPECT_EQ(frame->height(), 64);
    EXPECT_EQ(frame->format(), LP_PIXEL_FORMAT_RGBA);
    // A line size of 128 * 4 means RGBA rows with no padding.
    EXPECT_EQ(frame->linesize()[0], 128 * 4);
    // The first file of the collection: red on the left.
    const uint8_t* leftPixel = pixels + 32 * frame->linesize()[0] + 16 * 4;
    EXPECT_GT(leftPixel[0], 200);
    EXPECT_LT(leftPixel[2], 60);

    // An empty path afterwards makes a new small thumbnail from the same picture.
    meta.setthumbnailPath("", false);
    ASSERT_NE(meta.thumbFrame(), nullptr);
    // The same pixel pointer shows the new small thumbnail points into the stored picture;
    // mediaTaken stays at 1, so the player was not asked again.
    EXPECT_EQ(meta.thumbFrame()->data()[0], pixels);
    EXPECT_EQ(meta.thumbInfo(), (vx::cutils::STSize{128, 64}));
    EXPECT_EQ(moved().mediaTaken, 1);
}

// Setting a path again gives the earlier picture back to the player once the small
// thumbnail no longer points into it; a path that fails leaves no small thumbnail.
TEST_F(CollectionMetaTest, EverySmallThumbnailPictureIsGivenBackExactlyOnce) {
    {
        CollectionMeta meta;
        meta.setthumbnailPath(still(), false);
        meta.setthumbnailPath(still(), false);
        // Setting the same path again takes a second picture and releases the first: 2 taken, 1
        // released.
        EXPECT_EQ(moved().mediaTaken, 2);
        EXPECT_EQ(moved().mediaReleased, 1);
        ASSERT_NE(meta.thumbFrame(), nullptr);
        EXPECT_EQ(meta.thumbFrame()->width(), 128);

        // The player gives no picture for a missing file, so the small thumbnail is cleared and
        // the earlier picture released, making 2 releases.
        meta.setthumbnailPath(nothing(), false);
        EXPECT_EQ(meta.thumbFrame(), nullptr);
        EXPECT_EQ(meta.thumbInfo(), (vx::cutils::STSize{0, 0}));
        EXPECT_EQ(moved().mediaReleased, 2);
        // Nothing is left to make a small thumbnail from.
        meta.setthumbnailPath("", false);
        EXPECT_EQ(meta.thumbFrame(), nullptr);

        meta.setthumbnailPath(still(), false);
        EXPECT_NE(meta.thumbFrame(), nullptr);
    }
    const RecordsMoved records = moved();
    // Three pictures were taken (still, still, and still again after the missing file). Two were
    // released while setting paths and the last one by the destructor.
    EXPECT_EQ(records.mediaTaken, 3);
    EXPECT_EQ(records.mediaReleased, 3);
    EXPECT_EQ(records.unknownReleases, 0);
}

TEST_F(CollectionMetaTest, TheSharedThumbnailIsMadeOnceAndFreedByItsLastUser) {
    CollectionMeta meta;
    meta.setthumbnailPath(still(), false);
    // Two uses of one thumbnail cost a single request to the player.
    const auto first = meta.orgthumbnail();
    const auto second = meta.orgthumbnail();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(moved().thumbnailRequests, 1);
    EXPECT_EQ(first->width(), 128);
    EXPECT_EQ(first->height(), 64);
    EXPECT_EQ(first->format(), LP_PIXEL_FORMAT_RGBA);
    EXPECT_NE(first->data()[0], nullptr);

    // Giving back the first use leaves one use, so the thumbnail stays; the second release frees
    // it.
    meta.destroyOrgThumbnail();
    EXPECT_TRUE(meta.isOrgThumbnailExists());
    EXPECT_EQ(moved().thumbnailsReleased, 0);
    meta.destroyOrgThumbnail();
    EXPECT_FALSE(meta.isOrgThumbnailExists());
    EXPECT_EQ(moved().thumbnailsReleased, 1);
    // Once more than was taken: nothing.
    meta.destroyOrgThumbnail();
    EXPECT_EQ(moved().thumbnailsReleased, 1);

    // Asked again, the player is asked again.
    ASSERT_NE(meta.orgthumbnail(), nullptr);
    EXPECT_EQ(moved().thumbnailRequests, 2);
    EXPECT_TRUE(meta.isOrgThumbnailExists());
}

TEST_F(CollectionMetaTest, AThumbnailThePlayerCannotMakeIsAnEmptyPointerAndChangesNothing) {
    // With an empty path or a missing file, orgthumbnail returns empty without counting a use, so
    // the destroy call that follows changes nothing.
    for (const std::string& path : {std::string(), nothing()}) {
        SCOPED_TRACE(path);
        CollectionMeta meta;
        meta.setthumbnailPath(path, false);
        EXPECT_EQ(meta.orgthumbnail(), nullptr);
        EXPECT_FALSE(meta.isOrgThumbnailExists());
        meta.destroyOrgThumbnail();
    }
    EXPECT_EQ(moved().thumbnailsTaken, 0);
    EXPECT_EQ(moved().thumbnailsReleased, 0);
}

// Both uses are never given back, yet the destructor releases the picture and the thumbnail
// exactly once each.
TEST_F(CollectionMetaTest, DestructionGivesBackEveryRecordItHolds) {
    {
        CollectionMeta meta;
        meta.setthumbnailPath(still(), false);
        ASSERT_NE(meta.orgthumbnail(), nullptr);
        ASSERT_NE(meta.orgthumbnail(), nullptr);
    }
    const RecordsMoved records = moved();
    EXPECT_EQ(records.mediaTaken, 1);
    EXPECT_EQ(records.mediaReleased, 1);
    EXPECT_EQ(records.thumbnailsTaken, 1);
    EXPECT_EQ(records.thumbnailsReleased, 1);
    EXPECT_EQ(records.unknownReleases, 0);
}

// Users on several threads take the thumbnail, read its pixels and give it back; the player
// makes and frees it as often as it went from unused to used and back.
TEST_F(CollectionMetaTest, UsersOnManyThreadsShareOneThumbnail) {
    // 6 threads times 40 rounds gives 240 reads, and every one must see red, which shows the
    // pixels stay valid while a use is held.
    constexpr int kThreads = 6;
    constexpr int kRounds = 40;
    auto meta = std::make_shared<CollectionMeta>();
    meta->setthumbnailPath(still(), false);
    std::atomic<int> redPixels{0};
    std::vector<std::thread> users;
    for (int t = 0; t < kThreads; ++t) {
        users.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                const auto frame = meta->orgthumbnail();
                ASSERT_NE(frame, nullptr);
                // Row 10, pixel 10 at 4 bytes per pixel, inside the red left half of a.png.
                const uint8_t* pixel = frame->data()[0] + 10 * frame->linesize()[0] + 10 * 4;
                if (pixel[0] > 200) {
                    ++redPixels;
                }
                meta->isOrgThumbnailExists();
                meta->destroyOrgThumbnail();
            }
        });
    }
    for (std::thread& user : users) {
        user.join();
    }
    EXPECT_EQ(redPixels.load(), kThreads * kRounds);
    EXPECT_FALSE(meta->isOrgThumbnailExists());
    const RecordsMoved records = moved();
    // The thumbnail may be freed and made again many times as the use count drops to zero between
    // rounds. The counts only have to match one another and be at least one, and requests equal to
    // takes means no request failed.
    EXPECT_GE(records.thumbnailsTaken, 1);
    EXPECT_EQ(records.thumbnailsTaken, records.thumbnailsReleased);
    EXPECT_EQ(records.thumbnailRequests, records.thumbnailsTaken);
    EXPECT_EQ(records.unknownReleases, 0);
}

}  // namespace
