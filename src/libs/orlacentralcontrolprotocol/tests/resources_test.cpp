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
#include "doubles/stagefixture.h"
#include "resources/jpegencoding.h"
#include "resources/resourcelist.h"

namespace orla::centralcontrol {
namespace {

using testing::field;
using testing::StageFixture;
using testing::u16;
using testing::zeros;
using vireo::host::ResourceEntry;

std::string payloadOf(const std::string& frame) {
    return frame.substr(wire::kHeaderSize);
}

// The renderer's side the service uses: a placeholder image file, and a stage of a given
// size whose crop rectangle (x 21, y 21, 800 x 400) is red and the rest blue.
class Renderer final : public vireo::render::IRenderFacade {
public:
    explicit Renderer(std::string placeholder, int32_t stageWidth = 0, int32_t stageHeight = 0)
        : _placeholder(std::move(placeholder)), _width(stageWidth), _height(stageHeight) {}
    std::string placeholderImagePath() const override {
        ++asked;
        return _placeholder;
    }
    bool grabStage(vireo::render::StagePicture& out) const override {
        if (_width == 0) {
            return false;
        }
        out.width = _width;
        out.height = _height;
        out.stride = _width * 4 + 8;
        out.pixels.assign(static_cast<std::size_t>(out.stride) * _height, 0);
        for (int32_t y = 0; y < _height; ++y) {
            for (int32_t x = 0; x < _width; ++x) {
                const bool inCrop = x >= 21 && x < 821 && y >= 21 && y < 421;
                uint8_t* pixel = &out.pixels[static_cast<std::size_t>(y) * out.stride + x * 4];
                pixel[0] = inCrop ? 255 : 0;
                pixel[2] = inCrop ? 0 : 255;
                pixel[3] = 255;
            }
        }
        return true;
    }
    mutable std::atomic<int> asked{0};

private:
    std::string _placeholder;
    int32_t _width;
    int32_t _height;
};

class ResourcesTest : public StageFixture {
protected:
    void SetUp() override {
        // Qt takes the first thread that makes a QObject for its main thread and keeps the
        // data of any other one until that thread ends: the test's thread must come first,
        // not the grab thread (the JPEG encoder's buffer is a QObject).
        const QObject first;
        StageFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        proxy->setResourceMgr(library);
        proxy->setInputSourceMgr(inputs);
        proxy->setOutputCtrlMgr(outputs);
    }
    void TearDown() override {
        proxy->unsetResourceMgr();
        proxy->unsetInputSourceMgr();
        proxy->unsetOutputCtrlMgr();
        proxy->unsetRenderFacadeMgr();
    }

    // A picture file in the test's folder.
    std::string picture(const char* name, int width, int height) const {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path.toStdString();
    }

    // The JPEG the chunks of one answer carry, and checks every chunk's framing on the way.
    QImage imageFromChunks(const std::vector<std::string>& frames, const std::string& idText) {
        std::string jpeg;
        const auto count = static_cast<int32_t>(frames.size());
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(testing::typeOf(frames[i]), wire::answers::kResourceThumbnail);
            const std::string payload = payloadOf(frames[i]);
            EXPECT_EQ(payload.size(), wire::kResourceThumbnailChunkSize);
            EXPECT_EQ(payload.substr(0, 9), "\x01" + testing::i32(count) + testing::i32(i + 1));
            EXPECT_EQ(payload.substr(9 + wire::kThumbnailChunkData), field(idText, 38));
            jpeg += payload.substr(9, wire::kThumbnailChunkData);
        }
        return QImage::fromData(QByteArray::fromStdString(jpeg), "JPG");
    }

    void confirmTernSwitch() {
        proxy->getTernCentralControlSwitched(0);
        runtime.runPending();
    }

    bool logged(spdlog::level::level_enum level, const std::string& line) const {
        const auto lines = log.messages(level);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    QTemporaryDir folder;
    std::shared_ptr<vireo::host::MediaLibrary> library =
        std::make_shared<vireo::host::MediaLibrary>();
    std::shared_ptr<vireo::host::InputSources> inputs =
        std::make_shared<vireo::host::InputSources>();
    std::shared_ptr<vireo::host::OutputSources> outputs =
        std::make_shared<vireo::host::OutputSources>();
};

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
        EXPECT_EQ(joined.substr(0, c.length), jpeg);
        EXPECT_EQ(joined.substr(c.length), std::string(joined.size() - c.length, '\0'));
    }
}

TEST(ResourceKinds, EveryHostKindHasItsCodeAndALostMediaShowsAsAnImage) {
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
    ASSERT_TRUE(library->add({7001, "Wide", 0, "Stills", picture("wide.png", 400, 200)}));
    request(wire::requests::kGetResourceThumbnail, "7001");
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
    request(wire::requests::kGetResourceThumbnail, field("7002", 38));
    runtime.runWorkers();
    EXPECT_TRUE(answers().empty());
    EXPECT_TRUE(logged(spdlog::level::warn, "resource 7002 has no picture to send"));
}

TEST_F(ResourcesTest, AnIdTextOfAWrongLengthIsDropped) {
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
    EXPECT_TRUE(payloadOf(answers()[0]) == zeros(1) + u16(1) + u16(1) + zeros(38700));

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
    ASSERT_TRUE(library->add({7001, "Intro", 1, {}, {}}));
    ASSERT_TRUE(inputs->remove(7002) == false);
    ASSERT_TRUE(inputs->add({7002, "Camera", 7, {}, {}}));
    ASSERT_TRUE(outputs->add({7003, "Output", 13, {}, {}}));
    ASSERT_TRUE(library->remove(7001));
    const auto sent = broadcasts();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], testing::frameOf(11, std::string("DIRuzidi") + zeros(28) +
                                                field("7001", 38) + field("Intro", 300)));
    EXPECT_EQ(payloadOf(sent[1]).substr(36, 4), "7002");
    EXPECT_EQ(payloadOf(sent[2]).substr(36, 4), "7003");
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
    proxy->setRenderFacadeMgr(std::make_shared<Renderer>(std::string(), 1920, 1080));
    confirmTernSwitch();
    ASSERT_TRUE(
        testing::eventually([&] { return tcp->log.calls("broadcastDirectly").size() >= 2; }));
    proxy->unInit();
    const std::string packet = tcp->log.calls("broadcastDirectly").front().bytes;
    ASSERT_GT(packet.size(), 26u);
    const auto header = wire::decode<wire::StageImageHeader>(wire::ByteView(packet.substr(0, 26)));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->magic, 0x66FF66FFu);
    EXPECT_EQ(header->version, 256);
    EXPECT_EQ(header->format, "jpg");
    ASSERT_EQ(static_cast<std::size_t>(header->length), packet.size() - 26);
    const QImage picture = QImage::fromData(QByteArray::fromStdString(packet.substr(26)), "JPG");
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
    EXPECT_EQ(picture.size(), QSize(400, 100));
}

}  // namespace
}  // namespace orla::centralcontrol
