// The C interface: records handed out to callers, kept alive here until they are released.

#include "lumoplayer/lumoplayer.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

#include <tkspdlog/tklog.h>

#include "collection.h"
#include "mediainfo.h"

// Pins the byte offsets the public header documents, so a change that moves a field fails the
// build instead of breaking callers relying on those offsets.
static_assert(offsetof(LPMediaData, data) == 128);
static_assert(offsetof(LPMediaData, linesize) == 192);
static_assert(offsetof(LPMediaData, width) == 224);
static_assert(offsetof(LPMediaData, height) == 228);
static_assert(offsetof(LPMediaData, format) == 232);
static_assert(offsetof(LPThumbnailData, data) == 0);
static_assert(offsetof(LPThumbnailData, linesize) == 64);
static_assert(offsetof(LPThumbnailData, format) == 104);
static_assert(offsetof(LPThumbnailData, width) == 108);
static_assert(offsetof(LPThumbnailData, height) == 112);

namespace lumo {
namespace {

// A record with the pixels its plane pointer points into.
template <typename Record>
struct Owned {
    // Zero-initialised, so planes past the first stay null and an LPMediaData's info reads as
    // LP_MEDIA_KIND_NONE until filled.
    Record record{};
    std::vector<uint8_t> pixels;
};

// A record that takes over the picture's pixels.
template <typename Record>
std::unique_ptr<Owned<Record>> ownedRecord(Picture&& picture) {
    auto owned = std::make_unique<Owned<Record>>();
    owned->pixels = std::move(picture.rgba);
    // Taken after the move into pixels, so it points into this object's own buffer; the Owned
    // object stays on the heap and is never moved while kept, so the pointer holds.
    owned->record.data[0] = owned->pixels.data();
    owned->record.linesize[0] = picture.stride();
    owned->record.width = picture.width;
    owned->record.height = picture.height;
    owned->record.format = LP_PIXEL_FORMAT_RGBA;
    return owned;
}

// Every record out with a caller, by its address.
class Registry {
public:
    static Registry& instance() {
        static Registry registry;
        return registry;
    }

    template <typename Record>
    Record* keep(std::unique_ptr<Owned<Record>> owned) {
        // Read before owned is moved into the map, which empties owned; this address is the key
        // the caller later hands back.
        Record* record = &owned->record;
        const std::lock_guard lock(_mutex);
        records<Record>().emplace(record, std::move(owned));
        ++taken<Record>();
        return record;
    }

    template <typename Record>
    void release(Record** record) {
        // A null pointer or null record returns at once and is not counted as an unknown release.
        if (!record || !*record) {
            return;
        }
        std::unique_ptr<Owned<Record>> owned;
        {
            const std::lock_guard lock(_mutex);
            auto& kept = records<Record>();
            const auto it = kept.find(*record);
            if (it == kept.end()) {
                // An address never handed out, or already released through another copy of the
                // pointer, is counted and left as it is in *record.
                ++_counts.unknownReleases;
                TK_WARN("release of a record the player did not hand out ignored");
                return;
            }
            // Moved out under the lock but freed when owned leaves the function, after the lock is
            // released, so freeing the pixels does not hold up other callers.
            owned = std::move(it->second);
            kept.erase(it);
            ++released<Record>();
        }
        *record = nullptr;
    }

    void countThumbnailRequest() {
        const std::lock_guard lock(_mutex);
        ++_counts.thumbnailRequests;
    }

    LPRecordCounts counts() const {
        const std::lock_guard lock(_mutex);
        return _counts;
    }

private:
    template <typename Record>
    std::map<const Record*, std::unique_ptr<Owned<Record>>>& records() {
        // Any record other than LPMediaData maps to the thumbnail map; these two are the only
        // records kept.
        if constexpr (std::is_same_v<Record, LPMediaData>) {
            return _mediaData;
        } else {
            return _thumbnails;
        }
    }
    template <typename Record>
    int64_t& taken() {
        // Both branches are lvalues of one type, so the conditional yields a reference the caller
        // can increment.
        return std::is_same_v<Record, LPMediaData> ? _counts.mediaDataTaken
                                                   : _counts.thumbnailsTaken;
    }
    template <typename Record>
    int64_t& released() {
        return std::is_same_v<Record, LPMediaData> ? _counts.mediaDataReleased
                                                   : _counts.thumbnailsReleased;
    }

    // Guards both maps and _counts; mutable so the const counts() can lock it.
    mutable std::mutex _mutex;
    std::map<const LPMediaData*, std::unique_ptr<Owned<LPMediaData>>> _mediaData;
    std::map<const LPThumbnailData*, std::unique_ptr<Owned<LPThumbnailData>>> _thumbnails;
    LPRecordCounts _counts{};
};

bool usableBox(int width, int height) {
    return width > 0 && height > 0;
}

}  // namespace
}  // namespace lumo

using lumo::Registry;

int LPGetMediaData(LPMediaData** data, int mediaIndex, const char* path, int pixelFormat,
                   float positionSeconds, LPCancelCallback cancel, void* context, int decodeThreads,
                   bool keepAspectRatio, int width, int height) {
    // Argument errors return before *data is touched; past this check *data is cleared, so every
    // later failure leaves null.
    if (!data || !path || !*path || pixelFormat != LP_PIXEL_FORMAT_RGBA ||
        !lumo::usableBox(width, height)) {
        return LP_ERROR_ARGUMENT;
    }
    *data = nullptr;
    // The caller's cancel callback feeds the budget that the decode and the probe below both
    // consult.
    const lumo::Budget budget(cancel, context);
    lumo::PictureRequest request;
    request.box = QSize(width, height);
    request.keepAspectRatio = keepAspectRatio;
    // Zero, negative and NaN positions all become 0, since NaN fails the > 0 test.
    request.positionSeconds = positionSeconds > 0 ? positionSeconds : 0.0;
    request.decodeThreads = decodeThreads;
    QString chosen;
    std::optional<lumo::Picture> picture =
        lumo::decodeFirstPicture(QString::fromUtf8(path), mediaIndex, request, budget, &chosen);
    if (!picture) {
        // The callback is asked once more to tell a cancelled decode from a file that did not
        // decode; without a callback the result is always not decodable.
        return cancel && cancel(context) ? LP_ERROR_CANCELLED : LP_ERROR_NOT_DECODABLE;
    }
    auto owned = lumo::ownedRecord<LPMediaData>(std::move(*picture));
    // Facts come from the file actually chosen in a folder; if probing fails the picture is still
    // returned with info left zero.
    if (const auto info = lumo::probeMedia(chosen, budget)) {
        owned->record.info = *info;
    }
    *data = Registry::instance().keep(std::move(owned));
    return LP_OK;
}

void LPReleaseMediaData(LPMediaData** data) {
    Registry::instance().release(data);
}

bool LPGetThumbnailData(LPThumbnailData** data, const char* path, int decodeThreads, int positionMs,
                        int width, int height) {
    // Counted before the argument check, so rejected calls count too.
    Registry::instance().countThumbnailRequest();
    if (!data || !path || !*path || !lumo::usableBox(width, height)) {
        return false;
    }
    const lumo::Budget budget;
    lumo::PictureRequest request;
    request.box = QSize(width, height);
    // Milliseconds become seconds: 1500 gives 1.5, and zero or negative gives 0.
    request.positionSeconds = positionMs > 0 ? positionMs / 1000.0 : 0.0;
    request.decodeThreads = decodeThreads;
    std::optional<lumo::Picture> picture =
        lumo::decodeFirstPicture(QString::fromUtf8(path), 0, request, budget);
    if (!picture) {
        return false;
    }
    // Read before the picture is moved into the record.
    const QSize source = picture->source;
    auto owned = lumo::ownedRecord<LPThumbnailData>(std::move(*picture));
    owned->record.sourceWidth = source.width();
    owned->record.sourceHeight = source.height();
    *data = Registry::instance().keep(std::move(owned));
    return true;
}

void LPReleaseThumbnailData(LPThumbnailData** data) {
    Registry::instance().release(data);
}

bool LPGetMediaInfo(const char* path, LPMediaInfo* info) {
    if (!path || !*path || !info) {
        return false;
    }
    const lumo::Budget budget;
    // No skip here, so a folder reports its first file whose facts can be read; *info is written
    // only on success.
    for (const QString& file : lumo::mediaFilesOf(QString::fromUtf8(path))) {
        if (budget.exhausted()) {
            break;
        }
        if (const auto facts = lumo::probeMedia(file, budget)) {
            *info = *facts;
            return true;
        }
    }
    return false;
}

LPRecordCounts LPGetRecordCounts(void) {
    return Registry::instance().counts();
}
