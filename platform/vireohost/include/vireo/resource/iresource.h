#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vxmediacore/imeta.h>
#include <sigslot/signal.hpp>

namespace vireo::resource {

// Host kind values of a resource (a media file, a live input, an output source, ...).
inline constexpr int32_t kResourceVideo = 1;
inline constexpr int32_t kResourceImage = 2;
inline constexpr int32_t kResourcePresentation = 3;
inline constexpr int32_t kResourceAudio = 4;
inline constexpr int32_t kResourceCollection = 6;
inline constexpr int32_t kResourceLiveInput = 7;
inline constexpr int32_t kResourceNetworkMedia = 9;
inline constexpr int32_t kResourceWebPage = 11;
inline constexpr int32_t kResourceOutputSource = 13;
inline constexpr int32_t kResourceUnknown = 0;

// What a manager reports when a resource of its own comes or goes.
struct ResourceInfoToControlPro {
    // True when the resource is there (added or found again), false when it is gone.
    bool flag = false;
    uint64_t id = 0;
    std::string name;
};

// One item of the media library. Getters may be called from any thread.
class IResource {
public:
    virtual ~IResource() = default;

    virtual uint64_t id() const = 0;
    virtual std::string name() const = 0;
    virtual int32_t kind() const = 0;
    // The group it is shown under; empty for none.
    virtual std::string group() const = 0;
    // Its facts and small thumbnail.
    virtual std::shared_ptr<vx::mediacore::IMeta> meta() const = 0;
};

using ResourceList = std::vector<std::shared_ptr<IResource>>;

// A keeper of resources: the media library, the live inputs or the output sources. Each
// reports its own resources coming and going, on whatever thread noticed it.
class IResourceSource {
public:
    virtual ~IResourceSource() = default;

    // Null when it has no resource of that id.
    virtual std::shared_ptr<IResource> resource(uint64_t id) const = 0;
    // Appends every resource it has, in the order it shows them.
    virtual void resources(ResourceList& out) const = 0;

    sigslot::signal<ResourceInfoToControlPro> resourceInfo;
};

}  // namespace vireo::resource
