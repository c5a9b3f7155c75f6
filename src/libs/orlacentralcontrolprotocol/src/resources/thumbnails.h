#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"
#include "resources/jpegencoding.h"
#include "resources/resourcelookup.h"

namespace orla::centralcontrol {

// Thumbnails of resources and programs, as JPEG in chunks of 960 bytes. The pixels are taken
// on the host thread; the encoding runs on the runtime's worker pool.
class Thumbnails {
public:
    Thumbnails(const ServiceContext& context, const ResourceLookup& lookup)
        : _context(context), _lookup(lookup) {}

    void registerRequests(RequestTable& table);

private:
    void getResourceThumbNail(const Request& request);
    void getProgThumbNailCmd(const Request& request);
    // Host thread: sends the resource's thumbnail in frames of `type`, each chunk followed by
    // the `owner` bytes that say whose thumbnail it is; the encoding runs as `name`.
    void sendThumbnail(const char* name, const vireo::resource::IResource& resource, uint16_t type,
                       const RecvMsgStru& to, std::string owner) const;
    // Host thread: the pixels of the resource's small thumbnail; none for a lost media when
    // the renderer has a placeholder to show instead.
    RgbaPixels thumbnailPixels(const vireo::resource::IResource& resource) const;
    // The renderer's placeholder image, asked once and kept.
    std::string placeholderPath() const;

    const ServiceContext& _context;
    const ResourceLookup& _lookup;
    mutable std::mutex _placeholderMutex;
    mutable std::optional<std::string> _placeholderPath;
};

}  // namespace orla::centralcontrol
