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

// The live inputs, and the network media made into inputs.
class IInputSourceMgr : public IResourceSource {};

// The output sources (what the outputs show, offered as resources).
class IOutputCtrlMgr : public IResourceSource {};

}  // namespace vireo::resource
