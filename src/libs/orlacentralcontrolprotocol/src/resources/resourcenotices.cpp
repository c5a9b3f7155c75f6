/*
 * Follows each keeper's resourceInfo signal through its own scoped connection, one slot per
 * Keeper. On every report, in the reporting thread, the assistant bridge is told the resources
 * changed, and then every TCP controller gets the news. A set flag sends a present notice with the
 * id in decimal and the name. A clear flag sends the gone head and gone id frames concatenated, in
 * one send.
 */
#include "resources/resourcenotices.h"

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/frame.h>
#include <orlacentralcontrolwire/resources.h>

namespace orla::centralcontrol {

void ResourceNotices::follow(Keeper keeper,
                             const std::shared_ptr<vireo::resource::IResourceSource>& source) {
    // The keeper's value indexes its own slot, so following it again replaces only that keeper's
    // connection.
    auto& connection = _connections[static_cast<int>(keeper)];
    connection.disconnect();
    if (source) {
        connection = source->resourceInfo.connect(
            [this](const vireo::resource::ResourceInfoToControlPro& info) {
                resourceInfoChanged(info);
            });
    }
}

std::string ResourceNotices::presentNotice(const vireo::resource::ResourceInfoToControlPro& info) {
    return wire::encode(wire::ResourcePresentNotice{std::to_string(info.id), info.name});
}

std::string ResourceNotices::goneFrames(const vireo::resource::ResourceInfoToControlPro& info) {
    // The head frame comes before the id frame; both value() calls take the encoded frames as
    // built.
    return wire::encodeFrame(wire::answers::kResourceGoneHead,
                             wire::encode(wire::ResourceGoneHead{}))
               .value() +
           wire::encodeFrame(wire::answers::kResourceGoneId,
                             wire::encode(wire::ResourceGoneId{std::to_string(info.id)}))
               .value();
}

void ResourceNotices::resourceInfoChanged(const vireo::resource::ResourceInfoToControlPro& info) {
    // The assistant is told first, for a resource that comes and for one that goes alike.
    _ai.resourcesChanged();
    if (info.flag) {
        _context.broadcastOnTcp(wire::answers::kResourcePresent, presentNotice(info));
    } else {
        _context.broadcastFramesOnTcp(goneFrames(info));
    }
}

}  // namespace orla::centralcontrol
