#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <vireo/resource/iresourcemgr.h>

namespace vireo::host {

// What a resource is when it is added to a keeper.
struct ResourceEntry {
    uint64_t id = 0;
    std::string name;
    // One of vireo::resource::kResource*; for a file left 0, the file tells.
    int32_t kind = vireo::resource::kResourceUnknown;
    // The group it is shown under (for a media folder, its sub-folder); empty for none.
    std::string group;
    // The media file; empty for a resource without one (a live input, a show's resource).
    std::string path;
};

namespace detail {
class Shelf;
}

// The resources of one keeper, in the order they were added. A resource with a file gets its
// facts (kind, picture size) and its small thumbnail from the player library, and is lost
// when the file is not there. Adding and removing report the resource on resourceInfo, in the
// calling thread. Every operation may be called from any thread.
template <typename Keeper>
class ResourceShelf : public Keeper {
public:
    ResourceShelf();
    ~ResourceShelf() override;

    std::shared_ptr<vireo::resource::IResource> resource(uint64_t id) const override;
    void resources(vireo::resource::ResourceList& out) const override;

    // False, with a warning, for id 0 or an id this keeper has.
    bool add(const ResourceEntry& entry);
    // False for an unknown id.
    bool remove(uint64_t id);
    std::size_t size() const;

private:
    std::unique_ptr<detail::Shelf> _shelf;
};

// The media library.
class MediaLibrary : public ResourceShelf<vireo::resource::IResourceMgr> {
public:
    // Adds the file under `id`, named after it, in no group.
    bool importResource(uint64_t id, const std::string& path) override;
};

// The live inputs and the network media made into inputs.
//
// A network media is "fetched" in the background: after the fetch delay it becomes a resource
// of kind network media in the group "Network", with a fresh id, reported on resourceInfo and
// then on resourceExtracted. A local file (a path or a file:// URL) keeps its file, so it gets
// its facts and thumbnail; anything else is a stream without a picture of its own. The timers
// run on the thread that made the keeper, which must run a Qt event loop.
class InputSources final : public ResourceShelf<vireo::resource::IInputSourceMgr> {
public:
    static constexpr std::chrono::milliseconds kFetchDelay{300};
    static constexpr char kNetworkGroup[] = "Network";

    explicit InputSources(std::chrono::milliseconds fetchDelay = kFetchDelay);
    ~InputSources() override;

    // False, with a warning, for a request without a URL or a name.
    bool createNetworkMedia(const vireo::resource::NetworkMediaRequest& request) override;

private:
    struct Fetches;
    std::unique_ptr<Fetches> _fetches;
};
// The output sources.
using OutputSources = ResourceShelf<vireo::resource::IOutputCtrlMgr>;

extern template class ResourceShelf<vireo::resource::IResourceMgr>;
extern template class ResourceShelf<vireo::resource::IInputSourceMgr>;
extern template class ResourceShelf<vireo::resource::IOutputCtrlMgr>;

}  // namespace vireo::host
