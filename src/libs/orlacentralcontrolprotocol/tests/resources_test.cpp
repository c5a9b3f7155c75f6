/*
 * Tests how resources reach controllers: the ResourcesFixture supplies the library, input and
 * output keepers, a runtime whose worker jobs run only when runWorkers() is called, and helpers
 * that read answers and broadcasts. Thumbnail requests are answered from a worker as a JPEG cut
 * into zero-padded 960-byte chunks. Resource lists come in fixed-size batches of a hundred
 * records. Changes to the keepers are broadcast to TCP controllers only while each keeper is set.
 * After a tern switch, the stage's crop is streamed as raw JPEG packets until unInit. Program
 * thumbnails look up the resource shown by a program's top layer.
 */
#include <algorithm>
#include <atomic>
#include <numeric>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>

#include <orlacentralcontrolwire/resources.h>
#include <vireohost/medialibrary.h>

#include "doubles/eventually.h"
#include "doubles/resourcesfixture.h"
#include "resources/jpegencoding.h"
#include "resources/resourcelist.h"

namespace orla::centralcontrol {
namespace {

using testing::field;
using testing::payloadOf;
using testing::u16;
using testing::zeros;
using vireo::host::ResourceEntry;

using testing::Renderer;

class ResourcesTest : public testing::ResourcesFixture {};

TEST(JpegChunks, AJpegIsCutInto960BytePiecesTheLastZeroPadded) {
    const struct {
        std::size_t length;
        std::size_t chunks;
    } cases[] = {{0, 0}, {1, 1}, {960, 1}, {961, 2}, {1920, 2}, {1921, 3}};
    for (const auto& c : cases) {
        std::string jpeg(c.length, '\0');
        std::iota(jpeg.begin(), jpeg.end(), '\x01');
        const auto chunks = chunksOf(jpeg, 960);
        ASSERT_EQ(chunks.size(), c.chunks) << c.length;
        std::string joined;
        for (const auto& chunk : chunks) {
            EXPECT_EQ(chunk.size(), 960u);
            joined += chunk;
        }
        // Joined back together, the chunks start with the input and continue with zero bytes only.
        EXPECT_EQ(joined.substr(0, c.length), jpeg);
        EXPECT_EQ(joined.substr(c.length), std::string(joined.size() - c.length, '\0'));
    }
}

TEST(ResourceKinds, EveryHostKindHasItsCodeAndALostMediaShowsAsAnImage) {
    // Each pair maps a host kind to its wire code. Kinds with no code (0, -1, 5, 14, 31) give 0.
    // The lost flag overrides every kind with code 2, the image code.
    const std::pair<int32_t, uint8_t> cases[] = {
        {1, 1},   {2, 2},   {3, 3},  {4, 2},  {5, 0},   {6, 5},   {7, 6}, {8, 7},  {9, 10}, {10, 8},
        {11, 11}, {12, 11}, {13, 9}, {14, 0}, {17, 12}, {30, 15}, {0, 0}, {-1, 0}, {31, 0},
    };
    for (const auto& [hostKind, code] : cases) {
        EXPECT_EQ(ResourceListing::kindCode(hostKind, false), code) << hostKind;
        EXPECT_EQ(ResourceListing::kindCode(hostKind, true), 2) << hostKind;
    }
}

// The encoding waits for the worker pool; the chunks then carry a JPEG of the resource's
// small thumbnail.
TEST_F(ResourcesTest, AResourceThumbnailIsEncodedOnAWorkerAndSentInChunks) {
    // A 400 by 200 picture comes back at 128 by 64, keeping its 2:1 proportion.
    ASSERT_TRUE(library->add({7001, "Wide", 0, "Stills", picture("wide.png", 400, 200)}));
    request(wire::requests::kGetResourceThumbnail, "7001");
    // Nothing is sent until the queued worker runs.
    EXPECT_TRUE(answers().empty());
    EXPECT_EQ(runtime.queuedWorkers(), 1u);
    runtime.runWorkers();
    const auto frames = answers();
    ASSERT_FALSE(frames.empty());
    const QImage image = imageFromChunks(frames, "7001");
    EXPECT_EQ(image.size(), QSize(128, 64));
}

TEST_F(ResourcesTest, AnUnknownResourceGetsOneZeroChunk) {
    ASSERT_TRUE(library->add({7001, "Wide", 0, {}, picture("wide.png", 40, 20)}));
    ASSERT_TRUE(inputs->add({7002, "Camera", vireo::resource::kResourceLiveInput, {}, {}}));
    // Each id that is not an exact decimal id of a resource gets exactly one frame of type 52 with
    // 1007 zero bytes. The cases are an unknown number, letters, a trailing letter, a minus sign
    // and a leading space.
    for (const std::string id : {"9999", "abc", "7001x", "-7001", " 7001"}) {
        clearChannelLogs();
        request(wire::requests::kGetResourceThumbnail, id);
        runtime.runWorkers();
        ASSERT_EQ(answers().size(), 1u) << id;
        EXPECT_EQ(answers()[0], testing::frameOf(52, zeros(1007))) << id;
    }
    // The id text may be followed by zeros; an input is found too (it has no picture: a
    // warning, nothing sent).
    clearChannelLogs();
    // The id padded with zeros to a 38-byte field still matches.
    request(wire::requests::kGetResourceThumbnail, field("7002", 38));
    runtime.runWorkers();
    EXPECT_TRUE(answers().empty());
    EXPECT_TRUE(logged(spdlog::level::warn, "resource 7002 has no picture to send"));
}

TEST_F(ResourcesTest, AnIdTextOfAWrongLengthIsDropped) {
    // Payload lengths 0 and 39 are refused before any lookup, and the warning carries the length
    // received.
    for (const std::string& payload : {std::string(), std::string(39, '1')}) {
        request(wire::requests::kGetResourceThumbnail, payload);
        runtime.runWorkers();
        EXPECT_TRUE(answers().empty());
        EXPECT_TRUE(logged(spdlog::level::warn, "getResourceThumbNail len error, msgS.len " +
                                                    std::to_string(payload.size())));
    }
}

// A media whose file is lost shows the renderer's placeholder image at 128 by 128, asked of
// the renderer once.
TEST_F(ResourcesTest, ALostMediaShowsThePlaceholderImage) {
    // The placeholder is 300 by 90 but is shown at 128 by 128. Over two rounds the renderer is
    // asked only once, so the second round reuses the first image.
    const auto renderer = std::make_shared<Renderer>(picture("placeholder.png", 300, 90));
    proxy->setRenderFacadeMgr(renderer);
    ASSERT_TRUE(library->add({7003, "Gone", 0, {}, folder.filePath("gone.mp4").toStdString()}));
    for (int round = 0; round < 2; ++round) {
        clearChannelLogs();
        request(wire::requests::kGetResourceThumbnail, "7003");
        runtime.runWorkers();
        EXPECT_EQ(imageFromChunks(answers(), "7003").size(), QSize(128, 128));
    }
    EXPECT_EQ(renderer->asked, 1);
}

// There are 240 library clips, 6 inputs and 4 outputs, 250 records in all, sent as batches of 100,
// 100 and 50. Every frame has type 77 and a 38705-byte payload: a 5-byte head (byte 1, u16 total
// 250, u16 count) followed by 100 record slots of 387 bytes. Slots past the count are zero.
TEST_F(ResourcesTest, TheListComesInBatchesOfAHundredFromEveryKeeper) {
    for (uint64_t i = 0; i < 240; ++i) {
        ASSERT_TRUE(
            library->add({8000 + i, "clip " + std::to_string(i), 1, i % 2 ? "Odd" : "Even", {}}));
    }
    for (uint64_t i = 0; i < 6; ++i) {
        ASSERT_TRUE(inputs->add({9000 + i, "input", vireo::resource::kResourceLiveInput, {}, {}}));
    }
    for (uint64_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(
            outputs->add({9500 + i, "output", vireo::resource::kResourceOutputSource, {}, {}}));
    }
    request(wire::requests::kGetResourceList, "");
    const auto frames = answers();
    ASSERT_EQ(frames.size(), 3u);
    const std::size_t record = wire::kSizeOf<wire::ResourceRecord>;
    const uint16_t counts[] = {100, 100, 50};
    for (std::size_t b = 0; b < 3; ++b) {
        EXPECT_EQ(testing::typeOf(frames[b]), 77);
        const std::string payload = payloadOf(frames[b]);
        ASSERT_EQ(payload.size(), 38705u);
        EXPECT_EQ(payload.substr(0, 5), "\x01" + u16(250) + u16(counts[b]));
        EXPECT_EQ(payload.substr(5 + counts[b] * record), zeros((100 - counts[b]) * record));
    }
    // The second of group "Odd", as a controller reads it.
    const auto second = wire::decode<wire::ResourceRecord>(
        wire::ByteView(payloadOf(frames[0]).substr(5 + 3 * record, record)));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, "clip 3");
    EXPECT_EQ(second->kind, 1);
    EXPECT_EQ(second->id, "8003");
    EXPECT_EQ(second->group, "Odd");
    EXPECT_EQ(second->width, 1920);
    EXPECT_EQ(second->height, 1080);
    EXPECT_EQ(second->position, 1);
    // The inputs and outputs come last, in their own (empty) group.
    const auto last = wire::decode<wire::ResourceRecord>(
        wire::ByteView(payloadOf(frames[2]).substr(5 + 49 * record, record)));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->id, "9503");
    EXPECT_EQ(last->kind, 9);
    EXPECT_EQ(last->position, 9);
}

TEST_F(ResourcesTest, AFileTellsItsSizeAndAnEmptyLibraryIsOneZeroRecord) {
    request(wire::requests::kGetResourceList, "");
    ASSERT_EQ(answers().size(), 1u);
    // An empty library still answers with one frame: a lead byte of 0, a total of 1, a count of 1,
    // and 38700 zero bytes, which is 100 empty slots.
    EXPECT_TRUE(payloadOf(answers()[0]) == zeros(1) + u16(1) + u16(1) + zeros(38700));

    // A still picture lists with kind code 2 and its own 400 by 200 size.
    ASSERT_TRUE(library->add({7001, "Wide", 0, "Stills", picture("wide.png", 400, 200)}));
    clearChannelLogs();
    request(wire::requests::kGetResourceList, "");
    ASSERT_EQ(answers().size(), 1u);
    const auto record = wire::decode<wire::ResourceRecord>(
        wire::ByteView(payloadOf(answers()[0]).substr(5, wire::kSizeOf<wire::ResourceRecord>)));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind, 2);
    EXPECT_EQ(record->width, 400);
    EXPECT_EQ(record->height, 200);
}

TEST_F(ResourcesTest, KeepersThatAreNotSetAreLoggedAndPassedOver) {
    ASSERT_TRUE(outputs->add({9500, "output", vireo::resource::kResourceOutputSource, {}, {}}));
    // With the library and input keepers unset, the list holds only the output, giving a total of
    // 1 and a count of 1, and each missing keeper is named in a warning.
    proxy->unsetResourceMgr();
    proxy->unsetInputSourceMgr();
    request(wire::requests::kGetResourceList, "");
    ASSERT_EQ(answers().size(), 1u);
    EXPECT_EQ(payloadOf(answers()[0]).substr(0, 5), "\x01" + u16(1) + u16(1));
    EXPECT_TRUE(logged(spdlog::level::warn, "sharedMgr is null"));
    EXPECT_TRUE(logged(spdlog::level::warn, "inputSourceMgr is null"));
}

// Every keeper's reports reach every TCP controller while it is set.
TEST_F(ResourcesTest, ResourcesComingAndGoingAreToldToEveryTcpController) {
    // Removing the absent id 7002 returns false and broadcasts nothing, which the count of four
    // below confirms.
    ASSERT_TRUE(library->add({7001, "Intro", 1, {}, {}}));
    ASSERT_TRUE(inputs->remove(7002) == false);
    ASSERT_TRUE(inputs->add({7002, "Camera", 7, {}, {}}));
    ASSERT_TRUE(outputs->add({7003, "Output", 13, {}, {}}));
    ASSERT_TRUE(library->remove(7001));
    const auto sent = broadcasts();
    ASSERT_EQ(sent.size(), 4u);
    // An addition is a type 11 frame whose payload carries the id in a 38-byte field and the name
    // in a 300-byte field. For the input and the output, the id appears at payload offset 36.
    EXPECT_EQ(sent[0], testing::frameOf(11, std::string("DIRuzidi") + zeros(28) +
                                                field("7001", 38) + field("Intro", 300)));
    EXPECT_EQ(payloadOf(sent[1]).substr(36, 4), "7002");
    EXPECT_EQ(payloadOf(sent[2]).substr(36, 4), "7003");
    // A removal is one broadcast that carries two frames: type 66 with u16 1, then type 8 with the
    // id in a 78-byte field.
    EXPECT_EQ(sent[3], testing::frameOf(66, u16(1)) + testing::frameOf(8, field("7001", 78)));

    // Taken back, a keeper's reports stay with the host.
    proxy->unsetResourceMgr();
    clearChannelLogs();
    ASSERT_TRUE(library->add({7004, "Late", 1, {}, {}}));
    EXPECT_TRUE(broadcasts().empty());
}

// Once the host confirms a tern switch, every TCP controller gets the stage's crop rectangle as
// a JPEG behind a 26-byte header, without a frame header, about ten times a second.
TEST_F(ResourcesTest, ATernSwitchStreamsTheStagesCropToEveryTcpController) {
    // The stage is 1920 by 1080. Waiting for two packets shows the stream repeats. unInit stops it
    // before the first packet is inspected.
    proxy->setRenderFacadeMgr(std::make_shared<Renderer>(std::string(), 1920, 1080));
    confirmTernSwitch();
    ASSERT_TRUE(
        testing::eventually([&] { return tcp->log.calls("broadcastDirectly").size() >= 2; }));
    proxy->unInit();
    const std::string packet = tcp->log.calls("broadcastDirectly").front().bytes;
    ASSERT_GT(packet.size(), 26u);
    // Each packet is a 26-byte image header whose length field equals the number of JPEG bytes
    // that follow it.
    const auto header = wire::decode<wire::StageImageHeader>(wire::ByteView(packet.substr(0, 26)));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->magic, 0x66FF66FFu);
    EXPECT_EQ(header->version, 256);
    EXPECT_EQ(header->format, "jpg");
    ASSERT_EQ(static_cast<std::size_t>(header->length), packet.size() - 26);
    const QImage picture = QImage::fromData(QByteArray::fromStdString(packet.substr(26)), "JPG");
    // The crop is 800 by 400. Pixels two in from each corner must be strongly red and barely blue.
    ASSERT_EQ(picture.size(), QSize(800, 400));
    // Only the red rectangle: no blue edge of the stage around it.
    for (const QPoint corner : {QPoint(2, 2), QPoint(797, 2), QPoint(2, 397), QPoint(797, 397)}) {
        EXPECT_GT(qRed(picture.pixel(corner)), 200);
        EXPECT_LT(qBlue(picture.pixel(corner)), 60);
    }
}

// A stage smaller than the crop rectangle sends what it has of it.
TEST_F(ResourcesTest, ASmallStageSendsThePartOfTheCropItHas) {
    proxy->setRenderFacadeMgr(std::make_shared<Renderer>(std::string(), 421, 121));
    confirmTernSwitch();
    ASSERT_TRUE(testing::eventually([&] { return !tcp->log.calls("broadcastDirectly").empty(); }));
    proxy->unInit();
    const std::string packet = tcp->log.calls("broadcastDirectly").front().bytes;
    const QImage picture = QImage::fromData(QByteArray::fromStdString(packet.substr(26)), "JPG");
    // The 421 by 121 stage cuts the 800 by 400 crop down to 400 by 100.
    EXPECT_EQ(picture.size(), QSize(400, 100));
}

class ProgramThumbnailsTest : public testing::ResourcesFixture {
protected:
    // The program dispatcher finds resources through the fixture's library, and the programs are
    // numbered before each test, because thumbnails are asked for by number.
    void SetUp() override {
        ResourcesFixture::SetUp();
        show.engine.programDispatch()->setResourceFinder(
            [this](uint64_t id) { return library->resource(id); });
        numberPrograms();
    }
    // The thumbnail frame of a program without a picture.
    static std::string noPicture(int32_t number) {
        // A frame with no picture has a lead byte of 1, two zero i32 values, one 960-byte chunk of
        // zeros, and the program number last.
        return testing::frameOf(
            wire::answers::kProgramThumbnail,
            "\x01" + testing::i32(0) + testing::i32(0) + zeros(960) + testing::i32(number));
    }
};

// A program's thumbnail is the picture of the resource its top layer shows, in chunks that
// carry the program's number.
TEST_F(ProgramThumbnailsTest, AProgramShowsItsTopLayersResource) {
    // The resource is registered both in the library, for its picture, and in the engine, so p2's
    // top layer can refer to it.
    ASSERT_TRUE(library->add({7001, "Wide", 0, {}, picture("wide.png", 400, 200)}));
    vireo::host::ResourceSpec resource;
    resource.id = 7001;
    resource.name = "Wide";
    resource.kind = orla::mediadispatch::kProgramMediaImage;
    ASSERT_TRUE(show.engine.addResource(resource));
    auto layer = testing::SmallShow::layer("p2 picture", orla::mediadispatch::kProgramMediaImage);
    layer.resourceId = 7001;
    ASSERT_NE(show.engine.addLayer(show.p2, layer), 0u);

    // Number 1 is p2. The answer waits for the worker, and the 400 by 200 picture arrives at 128
    // by 64.
    request(wire::requests::kGetProgramThumbnail, testing::i32(1));
    EXPECT_TRUE(answers().empty());
    runtime.runWorkers();
    const QImage image =
        imageFromChunks(answers(), wire::answers::kProgramThumbnail, testing::i32(1));
    EXPECT_EQ(image.size(), QSize(128, 64));
}

// The number is read from as many bytes as came, low byte first; more than four bytes read as
// program 0. A program without a picture gets one empty chunk.
TEST_F(ProgramThumbnailsTest, TheNumberIsReadFromTheBytesThatCame) {
    // Programs 2 (p3) and 0 (p1) have no picture, so each case expects one empty-chunk frame. A
    // 1-, 2- or 4-byte payload reads as 2, while an empty or 5-byte payload reads as 0.
    const std::pair<std::string, int32_t> cases[] = {
        {testing::i32(2), 2},
        {"\x02", 2},
        {std::string("\x02\x00", 2), 2},
        {"", 0},
        {testing::i32(2) + zeros(1), 0},
    };
    for (const auto& [payload, number] : cases) {
        clearChannelLogs();
        request(wire::requests::kGetProgramThumbnail, payload);
        runtime.runWorkers();
        ASSERT_EQ(answers().size(), 1u) << payload.size();
        EXPECT_EQ(answers()[0], noPicture(number)) << payload.size();
    }
}

TEST_F(ProgramThumbnailsTest, AnUnknownNumberOrNoDispatcherSendsNothing) {
    // Number 9 names no program, so nothing is sent. Without a dispatcher, nothing is sent and a
    // warning names it.
    request(wire::requests::kGetProgramThumbnail, testing::i32(9));
    runtime.runWorkers();
    EXPECT_TRUE(answers().empty());
    proxy->unsetProgramDispatch();
    request(wire::requests::kGetProgramThumbnail, testing::i32(1));
    runtime.runWorkers();
    EXPECT_TRUE(answers().empty());
    EXPECT_TRUE(logged(spdlog::level::warn, "programDispatch is null"));
}

}  // namespace
}  // namespace orla::centralcontrol
