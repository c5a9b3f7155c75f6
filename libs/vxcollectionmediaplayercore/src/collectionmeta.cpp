#include "vxcollectionmediaplayercore/collectionmeta.h"

#include <mutex>
#include <utility>

#include <lumoplayer/lumoplayer.h>
#include <vavcore/frame.h>

namespace vx::vxcollectionmediaplayercore {

namespace {

// The size of both thumbnails the player is asked for.
constexpr int kThumbnailSize = 128;
// Decoder threads for the shared thumbnail; the small one lets the player choose.
constexpr int kThumbnailDecodeThreads = 4;
constexpr int kSmallThumbnailDecodeThreads = 0;

template <typename Record>
void describe(mediacore::IFrame& frame, Record& record) {
    frame.setData(record.data, record.linesize);
    frame.setFormat(record.format);
    frame.setWidth(record.width);
    frame.setHeight(record.height);
}

}  // namespace

struct CollectionMeta::Impl {
    // The player's picture behind the small thumbnail.
    LPMediaData* mediaData = nullptr;
    // Guards the shared thumbnail: the three members below.
    std::mutex mutex;
    LPThumbnailData* thumbnailData = nullptr;
    std::shared_ptr<mediacore::IFrame> orgThumbnail;
    int32_t useCount = 0;
    std::string path;
};

CollectionMeta::CollectionMeta() : _impl(std::make_unique<Impl>()) {
    setIsSupportAccuratSeek(true);
}

CollectionMeta::~CollectionMeta() {
    if (_impl->mediaData) {
        LPReleaseMediaData(&_impl->mediaData);
    }
    if (_impl->thumbnailData) {
        LPReleaseThumbnailData(&_impl->thumbnailData);
    }
}

void CollectionMeta::setthumbnailPath(const std::string& path, bool flag) {
    IMeta::setthumbnailPath(path, flag);
    _impl->path = path;
    // The earlier picture backs the small thumbnail still set: it is given back only once
    // that thumbnail is replaced or cleared, never left behind.
    LPMediaData* earlier = nullptr;
    if (!path.empty()) {
        earlier = std::exchange(_impl->mediaData, nullptr);
        LPGetMediaData(&_impl->mediaData, 0, path.c_str(), LP_PIXEL_FORMAT_RGBA, 0.0f, nullptr,
                       nullptr, kSmallThumbnailDecodeThreads, true, kThumbnailSize, kThumbnailSize);
    }
    if (LPMediaData* media = _impl->mediaData) {
        auto* frame = new avcore::Frame();
        describe(*frame, *media);
        setThumbInfo({media->width, media->height});
        setThumbFrame(frame);
    } else if (earlier) {
        setThumbInfo({});
        setThumbFrame(nullptr);
    }
    if (earlier) {
        LPReleaseMediaData(&earlier);
    }
}

std::shared_ptr<mediacore::IFrame> CollectionMeta::orgthumbnail() {
    const std::lock_guard lock(_impl->mutex);
    if (!_impl->orgThumbnail) {
        if (!LPGetThumbnailData(&_impl->thumbnailData, _impl->path.c_str(), kThumbnailDecodeThreads,
                                0, kThumbnailSize, kThumbnailSize)) {
            return {};
        }
        auto frame = std::make_shared<avcore::Frame>();
        _impl->orgThumbnail = frame;
        describe(*frame, *_impl->thumbnailData);
    }
    ++_impl->useCount;
    return _impl->orgThumbnail;
}

void CollectionMeta::destroyOrgThumbnail() {
    const std::lock_guard lock(_impl->mutex);
    if (!_impl->orgThumbnail || _impl->useCount <= 0) {
        return;
    }
    if (_impl->useCount > 1) {
        --_impl->useCount;
        return;
    }
    _impl->orgThumbnail.reset();
    _impl->useCount = 0;
    if (_impl->thumbnailData) {
        LPReleaseThumbnailData(&_impl->thumbnailData);
    }
}

bool CollectionMeta::isOrgThumbnailExists() {
    const std::lock_guard lock(_impl->mutex);
    return _impl->orgThumbnail != nullptr;
}

std::string CollectionMeta::resolution() const {
    return "--";
}

}  // namespace vx::vxcollectionmediaplayercore
