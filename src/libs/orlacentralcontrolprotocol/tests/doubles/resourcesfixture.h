#pragma once

// The service with the host's keepers of resources set: a media library, inputs whose network
// fetches the test finishes by hand, and output sources; helpers for picture files and for
// the thumbnail chunks the service sends.

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include <QImage>
#include <QObject>
#include <QTemporaryDir>

#include <orlacentralcontrolwire/resources.h>
#include <vireohost/medialibrary.h>

#include "doubles/stagefixture.h"

namespace orla::centralcontrol::testing {

inline std::string payloadOf(const std::string& frame) {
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
        auto pixels =
            std::make_shared<std::vector<uint8_t>>(static_cast<std::size_t>(out.stride) * _height);
        for (int32_t y = 0; y < _height; ++y) {
            for (int32_t x = 0; x < _width; ++x) {
                const bool inCrop = x >= 21 && x < 821 && y >= 21 && y < 421;
                uint8_t* pixel = &(*pixels)[static_cast<std::size_t>(y) * out.stride + x * 4];
                pixel[0] = inCrop ? 255 : 0;
                pixel[2] = inCrop ? 0 : 255;
                pixel[3] = 255;
            }
        }
        out.pixels = std::move(pixels);
        return true;
    }
    mutable std::atomic<int> asked{0};

private:
    std::string _placeholder;
    int32_t _width;
    int32_t _height;
};

// Live inputs whose network fetches the test finishes by hand (add, then resourceExtracted).
class FetchingInputs final : public vireo::host::ResourceShelf<vireo::resource::IInputSourceMgr> {
public:
    bool createNetworkMedia(const vireo::resource::NetworkMediaRequest& request) override {
        fetches.push_back(request);
        return accepts;
    }
    // A fetch that finished: the resource is there, then reported extracted.
    void finish(uint64_t id, const std::string& name) {
        add({id, name, vireo::resource::kResourceNetworkMedia, "Network", {}});
        resourceExtracted(id, name);
    }

    std::vector<vireo::resource::NetworkMediaRequest> fetches;
    bool accepts = true;
};

class ResourcesFixture : public StageFixture {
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

    // The JPEG the chunks of one answer carry, checking on the way that every chunk is a frame
    // of `type` ending with the `owner` bytes.
    QImage imageFromChunks(const std::vector<std::string>& frames, uint16_t type,
                           const std::string& owner) {
        std::string jpeg;
        const auto count = static_cast<int32_t>(frames.size());
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(typeOf(frames[i]), type);
            const std::string payload = payloadOf(frames[i]);
            EXPECT_EQ(payload.size(), 9 + wire::kThumbnailChunkData + owner.size());
            EXPECT_EQ(payload.substr(0, 9), "\x01" + i32(count) + i32(i + 1));
            EXPECT_EQ(payload.substr(9 + wire::kThumbnailChunkData), owner);
            jpeg += payload.substr(9, wire::kThumbnailChunkData);
        }
        return QImage::fromData(QByteArray::fromStdString(jpeg), "JPG");
    }
    // A resource's thumbnail (type 52, ending with its id text).
    QImage imageFromChunks(const std::vector<std::string>& frames, const std::string& idText) {
        return imageFromChunks(frames, wire::answers::kResourceThumbnail, field(idText, 38));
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
    std::shared_ptr<FetchingInputs> inputs = std::make_shared<FetchingInputs>();
    std::shared_ptr<vireo::host::OutputSources> outputs =
        std::make_shared<vireo::host::OutputSources>();
};

}  // namespace orla::centralcontrol::testing
