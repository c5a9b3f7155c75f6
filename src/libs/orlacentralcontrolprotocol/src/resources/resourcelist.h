#pragma once

#include <string>
#include <vector>

#include <vireo/resource/iresource.h>

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"
#include "resources/resourcelookup.h"

namespace orla::centralcontrol {

// The media library as a controller lists it: every resource as a record, in batches of 100.
class ResourceListing {
public:
    ResourceListing(const ServiceContext& context, const ResourceLookup& lookup)
        : _context(context), _lookup(lookup) {}

    void registerRequests(RequestTable& table);

    // The kind code a controller knows for a host kind; a lost media shows as an image.
    static uint8_t kindCode(int32_t hostKind, bool lost);
    // The payloads of the type-77 batches listing `resources`.
    static std::vector<std::string> batchesOf(const vireo::resource::ResourceList& resources);

private:
    void initMediaLibraryResources(const Request& request);

    const ServiceContext& _context;
    const ResourceLookup& _lookup;
};

}  // namespace orla::centralcontrol
