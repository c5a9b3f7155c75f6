#pragma once

#include <cstdint>
#include <string>

#include <vireo/resource/iresource.h>

namespace vireo::resource {

// The media library: media files the show can use.
class IResourceMgr : public IResourceSource {
public:
    // Adds the file at `path` to the library under `id`. False when it cannot.
    virtual bool importResource(uint64_t id, const std::string& path) = 0;
};

// A media on the network to be made into an input (IInputSourceMgr::createNetworkMedia).
struct NetworkMediaRequest {
    // Where it is, for example "rtsp://camera/stream" or "http://server/clip.mp4".
    std::string url;
    // The name the resource gets once it is extracted.
    std::string name;
    // The canvas it is laid out on, and the size of its picture there.
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
};

// The live inputs, and the network media made into inputs.
class IInputSourceMgr : public IResourceSource {
public:
    // Starts fetching the media; resourceExtracted tells when it can be used. False when the
    // request cannot be started.
    virtual bool createNetworkMedia(const NetworkMediaRequest& request) = 0;

    // (resource id, name) A network media was fetched and is a resource now; emitted after
    // resourceInfo reported it, on whatever thread finished the work.
    sigslot::signal<uint64_t, std::string> resourceExtracted;
};

// The output sources (what the outputs show, offered as resources).
class IOutputCtrlMgr : public IResourceSource {};

}  // namespace vireo::resource
