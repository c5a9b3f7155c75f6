#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <vireo/resource/iresourcemgr.h>
#include <sigslot/signal.hpp>

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"
#include "resources/resourcelookup.h"

namespace orla::centralcontrol {

// Media fetched from the network at a controller's or the assistant's request. Each waits as
// a pending entry until the host reports a resource of its name extracted; then what the entry
// asks for is done with that resource, and the entry is dropped.
class NetworkMedia {
public:
    struct Pending {
        std::string name;
        // A wire::NetMediaTarget value.
        int32_t target = 0;
        int32_t volume = 100;
    };

    NetworkMedia(const ServiceContext& context, const ResourceLookup& lookup)
        : _context(context), _lookup(lookup) {}

    void registerRequests(RequestTable& table);
    // Host thread: follows the input sources' extractions, or stops following them (null).
    void follow(const std::shared_ptr<vireo::resource::IInputSourceMgr>& inputs);

    // Any thread.
    void addPending(Pending pending);
    // Host thread: serves every entry waiting for `name` with the resource, and drops them.
    void resourceExtracted(uint64_t resourceId, const std::string& name);

private:
    void addMediaFromNet(const Request& request);
    void serve(const Pending& entry, uint64_t resourceId) const;
    // Target kNetMediaToProgram: a new layer on top of the current program.
    void addToProgram(const Pending& entry, uint64_t resourceId) const;

    const ServiceContext& _context;
    const ResourceLookup& _lookup;
    std::mutex _mutex;
    std::vector<Pending> _pending;
    sigslot::scoped_connection _extracted;
};

}  // namespace orla::centralcontrol
