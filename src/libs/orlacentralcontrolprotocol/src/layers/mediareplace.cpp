#include "layers/mediareplace.h"

#include <charconv>
#include <optional>
#include <string>

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>

namespace orla::centralcontrol {

namespace {

using orla::mediaoutput::GlobalCommonInfo;

// Layer indexes of the result: a new layer, and none at all when the replacement failed.
constexpr uint16_t kNewLayer = 999;
constexpr uint16_t kNoLayer = 0xFFFF;
// How long the host gets to settle the layer before the controllers are told.
constexpr int32_t kReplaceSettleDelayMs = 150;

// A resource identifier is a u64 in decimal digits and nothing else.
std::optional<uint64_t> resourceIdOf(const std::string& text) {
    uint64_t id = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, id);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return id;
}

}  // namespace

void MediaReplace::registerRequests(RequestTable& table) {
    table.add(wire::requests::kReplaceLayerMedia, "layerMediaReplace",
              [this](const Request& r) { layerMediaReplace(r); });
}

void MediaReplace::layerMediaReplace(const Request& request) {
    // The table let 1 to 97 bytes through; the missing tail reads as zeros.
    const auto asked = wire::decodeReplaceMedia(request.payload).value();
    POST_TO_HOST(_context, request.name(),
                 [this, asked, sender = request.sender] { replace(asked, sender); });
}

void MediaReplace::replace(const wire::ReplaceMediaRequest& request, const RecvMsgStru& sender) {
    if (request.resource.empty()) {
        return;
    }
    const auto resourceId = resourceIdOf(request.resource);
    if (!resourceId) {
        TK_DEBUG("resource '{}' is not an identifier; nothing replaced", request.resource);
        return;
    }
    GlobalCommonInfo command;
    command.type = GlobalCommonInfo::ReplaceMedia;
    command.newLayer = request.newLayer;
    command.resourceId = *resourceId;
    command.argA = request.argA;
    command.argB = request.argB;
    if (request.newLayer) {
        _replaceLayerIndex = -1;
    } else {
        uint64_t programId = 0;
        const auto patch = _layers.findOutputPatch(-1, programId, request.layer);
        if (!patch) {
            TK_WARN("outputPatch is null");
            return;
        }
        command.patchId = patch->id();
        _replaceLayerIndex = request.layer;
    }
    // Stored first: the host may answer before the command returns.
    _replaceSender = sender;
    const auto global = _context.globalCtrl();
    if (!global) {
        TK_ERROR("globalCtrlS is null");
        return;
    }
    global->generalCommand(command);
}

void MediaReplace::replaced(const GlobalCommonInfo& result) {
    // A result nobody here asked for (the host's own replacement, or a second result) still
    // goes to the last requester, if any; with none the send path names the empty record. The
    // layer is reported all the same, for the host did change it.
    uint16_t layer = kNoLayer;
    if (result.success) {
        layer = _replaceLayerIndex < 0 ? kNewLayer : static_cast<uint16_t>(_replaceLayerIndex);
    }
    const wire::ReplaceMediaResult answer{result.success, result.newLayer, layer};
    _context.replyAs(wire::answers::kMediaReplaced, _replaceSender, wire::encode(answer));
    // After a failure every controller gets the whole program again, to undo what it assumed.
    const int32_t reported = result.success ? _replaceLayerIndex : -1;
    _context.runLater("updateProgDetails", kReplaceSettleDelayMs,
                      [this, reported, failed = !result.success] {
                          _notices.updateProgDetails(reported, failed);
                      });
}

}  // namespace orla::centralcontrol
