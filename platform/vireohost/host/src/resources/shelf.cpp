/*
 * Holds resources in a mutex-guarded vector of shared pointers and finds them by scanning for
 * their id. makeResource turns an entry into an immutable resource, reading size, thumbnail path
 * and kind from the entry's file when one exists. Shelf::add checks the id, builds the resource
 * without the lock, then checks again under the lock before appending. That way, two concurrent
 * adds of one id leave exactly one.
 */
#include "resources/shelf.h"

#include <algorithm>

#include <QFileInfo>

#include <lumoplayer/lumoplayer.h>
#include <tkspdlog/tklog.h>
#include <vxcollectionmediaplayercore/collectionmeta.h>

namespace vireo::host::detail {

namespace {

// An immutable snapshot of the entry and its meta; the getters return copies of the entry's
// fields.
class Resource final : public vireo::resource::IResource {
public:
    Resource(const ResourceEntry& entry, std::shared_ptr<vx::mediacore::IMeta> meta)
        : _entry(entry), _meta(std::move(meta)) {}

    uint64_t id() const override { return _entry.id; }
    std::string name() const override { return _entry.name; }
    int32_t kind() const override { return _entry.kind; }
    std::string group() const override { return _entry.group; }
    std::shared_ptr<vx::mediacore::IMeta> meta() const override { return _meta; }

private:
    const ResourceEntry _entry;
    const std::shared_ptr<vx::mediacore::IMeta> _meta;
};

// Only video and image map to known kinds; every other media kind becomes kResourceUnknown.
int32_t kindOf(const LPMediaInfo& info) {
    switch (info.kind) {
        case LP_MEDIA_KIND_VIDEO:
            return vireo::resource::kResourceVideo;
        case LP_MEDIA_KIND_IMAGE:
            return vireo::resource::kResourceImage;
        default:
            return vireo::resource::kResourceUnknown;
    }
}

}  // namespace

std::shared_ptr<vireo::resource::IResource> makeResource(const ResourceEntry& entry) {
    // With no path there is no file to read: the resource gets a bare IMeta and keeps the kind it
    // was given.
    if (entry.path.empty()) {
        return std::make_shared<Resource>(entry, std::make_shared<vx::mediacore::IMeta>());
    }
    ResourceEntry kept = entry;
    auto meta = std::make_shared<vx::vxcollectionmediaplayercore::CollectionMeta>();
    // A path whose file is absent gives a meta marked lost, with no thumbnail or size and the
    // given kind.
    if (!QFileInfo::exists(QString::fromStdString(entry.path))) {
        meta->setLost(true);
        return std::make_shared<Resource>(kept, std::move(meta));
    }
    meta->setthumbnailPath(entry.path, false);
    LPMediaInfo info{};
    if (LPGetMediaInfo(entry.path.c_str(), &info)) {
        // Rotation of 90 or 270 swaps the dimensions: a 1920x1080 video rotated by 90 gets a media
        // size of 1080x1920.
        const bool sideways = info.rotation == 90 || info.rotation == 270;
        meta->setMediaSize(sideways ? vx::cutils::STSize{info.height, info.width}
                                    : vx::cutils::STSize{info.width, info.height});
        // A kind set by the caller wins; only an unknown kind is taken from the file. If
        // LPGetMediaInfo fails, the resource has a thumbnail path but no size.
        if (kept.kind == vireo::resource::kResourceUnknown) {
            kept.kind = kindOf(info);
        }
    }
    return std::make_shared<Resource>(kept, std::move(meta));
}

std::shared_ptr<vireo::resource::IResource> Shelf::find(uint64_t id) const {
    const std::lock_guard lock(_mutex);
    const auto it = std::find_if(_resources.begin(), _resources.end(),
                                 [id](const auto& resource) { return resource->id() == id; });
    // Ids are unique because add refuses duplicates, so the first match is the only one.
    return it == _resources.end() ? nullptr : *it;
}

void Shelf::appendTo(vireo::resource::ResourceList& out) const {
    const std::lock_guard lock(_mutex);
    out.insert(out.end(), _resources.begin(), _resources.end());
}

std::shared_ptr<vireo::resource::IResource> Shelf::add(const ResourceEntry& entry) {
    // An early refusal before the file is read. find takes the lock itself, so the lock is not
    // held here.
    if (entry.id == 0 || find(entry.id)) {
        TK_WARN("resource '{}' has id {}, which is 0 or taken", entry.name, entry.id);
        return nullptr;
    }
    // Read outside the lock: the file's thumbnail takes a moment.
    auto resource = makeResource(entry);
    const std::lock_guard lock(_mutex);
    // Checked again because another add of the same id may have finished while makeResource ran.
    // The resource built here is then discarded.
    const bool taken = std::any_of(_resources.begin(), _resources.end(),
                                   [&](const auto& other) { return other->id() == entry.id; });
    if (taken) {
        TK_WARN("resource '{}' has id {}, which is taken", entry.name, entry.id);
        return nullptr;
    }
    _resources.push_back(resource);
    return resource;
}

std::shared_ptr<vireo::resource::IResource> Shelf::remove(uint64_t id) {
    const std::lock_guard lock(_mutex);
    const auto it = std::find_if(_resources.begin(), _resources.end(),
                                 [id](const auto& resource) { return resource->id() == id; });
    if (it == _resources.end()) {
        return nullptr;
    }
    auto removed = *it;
    // Erasing keeps the remaining resources in their insertion order, which appendTo reproduces.
    _resources.erase(it);
    return removed;
}

std::size_t Shelf::size() const {
    const std::lock_guard lock(_mutex);
    return _resources.size();
}

}  // namespace vireo::host::detail
