#pragma once

#include <memory>
#include <string_view>

#include <vireo/resource/iresourcemgr.h>

#include "core/servicecontext.h"

namespace orla::centralcontrol {

// Finds resources in the host's keepers: the media library, the live inputs and the output
// sources. Any thread.
class ResourceLookup {
public:
    explicit ResourceLookup(const ServiceContext& context) : _context(context) {}

    // The resource whose id is `idText` in decimal (the whole text, nothing else), from the
    // media library or the live inputs; null when there is none.
    std::shared_ptr<vireo::resource::IResource> findResource(std::string_view idText) const;
    // The resource a user names: by its id in decimal, else the first resource of that name
    // among allResources(); null when there is none.
    std::shared_ptr<vireo::resource::IResource> findNamed(std::string_view text) const;
    // Every resource of the media library, the live inputs and the output sources, in that
    // order. A keeper the host has not set is logged and passed over.
    vireo::resource::ResourceList allResources() const;

private:
    const ServiceContext& _context;
};

}  // namespace orla::centralcontrol
