#pragma once

#include <memory>

#include <vireo/resource/iresource.h>
#include <sigslot/signal.hpp>

#include "ai/aibridge.h"
#include "core/servicecontext.h"

namespace orla::centralcontrol {

// Tells every TCP controller when a resource comes (type 11) or goes (types 66 and 8 in one
// send), as the host's keepers report it, and has the assistant's resource list follow.
class ResourceNotices {
public:
    // Which of the host's keepers a report comes from: each is followed on its own.
    enum class Keeper { MediaLibrary, InputSources, OutputSources, Count };

    ResourceNotices(const ServiceContext& context, AiBridge& ai) : _context(context), _ai(ai) {}

    // Host thread: follows the keeper's reports, or stops following them (null).
    void follow(Keeper keeper, const std::shared_ptr<vireo::resource::IResourceSource>& source);

    // The payload of a type-11 notice and the two frames of a resource that is gone.
    static std::string presentNotice(const vireo::resource::ResourceInfoToControlPro& info);
    static std::string goneFrames(const vireo::resource::ResourceInfoToControlPro& info);

private:
    // In the reporting thread.
    void resourceInfoChanged(const vireo::resource::ResourceInfoToControlPro& info);

    const ServiceContext& _context;
    AiBridge& _ai;
    sigslot::scoped_connection _connections[static_cast<int>(Keeper::Count)];
};

}  // namespace orla::centralcontrol
