/*
 * Turns controller requests aimed at one layer of the program on stage into host work.
 * registerRequests binds each request code to a private handler. Each handler decodes its payload
 * on the receiving thread, then posts the rest to the host thread with POST_TO_HOST, capturing the
 * decoded values and the sender by value. There the layer index is resolved through _layers to a
 * program media and acted on through the program dispatcher or the global control. Where the
 * request gets an answer, it goes to the sender with _context.reply.
 */
#include "layers/layercommands.h"

#include <string_view>

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/layers.h>
#include <orlacentralcontrolwire/records.h>

namespace orla::centralcontrol {

namespace {

using orla::mediadispatch::IProgramDispatch;
using orla::mediadispatch::kOriginStage;
using orla::mediaoutput::GlobalCommonInfo;
namespace requests = wire::requests;

struct MuteCommand {
    uint16_t code;
    std::string_view name;
    bool muted;
};
// The muted flag is captured per entry, so one handler serves both codes: kUnmuteLayer calls
// setLayerMute with false and kMuteLayer with true.
constexpr MuteCommand kMuteCommands[] = {
    {requests::kUnmuteLayer, "openLayerVolume", false},
    {requests::kMuteLayer, "closeLayerVolume", true},
};

struct AloneCommand {
    uint16_t code;
    LayerCommands::AloneAction action;
};
// Each entry carries a member pointer to the dispatcher method to call. Both codes register under
// the same name and share programAloneMediaControl.
constexpr AloneCommand kAloneCommands[] = {
    {requests::kPlayLayerAlone, &IProgramDispatch::playAlone},
    {requests::kStopLayerAlone, &IProgramDispatch::stopAlone},
};

}  // namespace

void LayerCommands::registerRequests(RequestTable& table) {
    for (const auto& command : kMuteCommands) {
        table.add(command.code, command.name,
                  [this, muted = command.muted](const Request& r) { setLayerMute(r, muted); });
    }
    for (const auto& command : kAloneCommands) {
        table.add(command.code, "programAloneMediaControl",
                  [this, action = command.action](const Request& r) {
                      programAloneMediaControl(r, action);
                  });
    }
    table.add(requests::kSeekLayer, "layerProgressControl",
              [this](const Request& r) { layerProgressControl(r); });
    table.add(requests::kSetLayerVolume, "layerVolumeChanged",
              [this](const Request& r) { layerVolumeChanged(r); });
    table.add(requests::kLayerFullScreen, "layerFullScreen",
              [this](const Request& r) { layerFullScreen(r); });
}

void LayerCommands::setLayerMute(const Request& request, bool muted) {
    // A u32 index past the i32 range finds no layer rather than another one.
    const auto layer = static_cast<int32_t>(request.payload.u32(0).value());
    POST_TO_HOST(_context, "setLayerMute", [this, layer, muted, sender = request.sender] {
        // When countsPatches holds for the sender, only the media on stage at that index changes.
        // Otherwise every media the dispatcher reports for the index changes, and an index with
        // none changes nothing.
        if (_layers.countsPatches(sender)) {
            if (const auto media = _layers.stageMediaAt(layer)) {
                media->setMuted(muted);
            }
            return;
        }
        for (const auto& media : _layers.dispatcherLayerMedias(layer)) {
            media->setMuted(muted);
        }
    });
}

void LayerCommands::programAloneMediaControl(const Request& request, AloneAction action) {
    const int32_t layer = request.payload.i32(0).value();
    POST_TO_HOST(_context, request.name(), [this, layer, action] {
        const auto dispatch = _context.programDispatch();
        if (!dispatch) {
            TK_WARN("programDispatch is null");
            return;
        }
        // With no media at the index the request is dropped without an answer, as it is without a
        // dispatcher. Otherwise the chosen playAlone or stopAlone is called through the member
        // pointer with the media's owner key, program, id and the dispatcher's current editing
        // mode.
        const auto media = _layers.stageMediaAt(layer);
        if (!media) {
            return;
        }
        ((*dispatch).*
         action)({media->ownerKey(), media->programId(), media->id(), dispatch->editingMode()});
    });
}

void LayerCommands::layerProgressControl(const Request& request) {
    const auto seek = wire::decode<wire::SeekLayerRequest>(request.payload).value();
    POST_TO_HOST(_context, request.name(), [this, seek, sender = request.sender] {
        const auto dispatch = _context.programDispatch();
        if (!dispatch) {
            TK_WARN("programDispatch is null");
            return;
        }
        const auto media = _layers.stageMediaAt(seek.layer);
        if (!media) {
            return;
        }
        // Wire seconds become milliseconds in 64 bits, so 90 s gives 90000 ms and even the largest
        // 32-bit count cannot overflow.
        constexpr int64_t kMsPerSecond = 1000;
        dispatch->seek({{media->programId(), media->id(), kOriginStage,
                         static_cast<int64_t>(seek.seconds) * kMsPerSecond}});
        // The answer comes only after the seek was handed to the dispatcher. A missing dispatcher
        // or layer leaves the controller without one.
        _context.reply(sender, wire::encode(wire::FlagLayer{1, seek.layer}));
    });
}

void LayerCommands::layerVolumeChanged(const Request& request) {
    const auto volume = wire::decode<wire::LayerVolumeRequest>(request.payload).value();
    // Taken as soon as it is read: the controller does not wait for the host.
    _context.reply(request.sender, wire::kAccepted);
    // The volume is applied later on the host thread. A missing layer or media drops it, though
    // the request was already accepted.
    POST_TO_HOST(_context, "layerVolumeChangedFunc", [this, volume] {
        const auto programMedia = _layers.stageMediaAt(volume.layer);
        if (!programMedia) {
            return;
        }
        const auto media = programMedia->media();
        if (!media) {
            TK_WARN("media is null");
            return;
        }
        media->setVolume(volume.volume);
    });
}

void LayerCommands::layerFullScreen(const Request& request) {
    POST_TO_HOST(_context, request.name(), [this, sender = request.sender] {
        const auto global = _context.globalCtrl();
        if (!global) {
            TK_ERROR("globalCtrlS is null");
            return;
        }
        GlobalCommonInfo command;
        command.type = GlobalCommonInfo::FullScreen;
        global->generalCommand(command);
        // Accepted only once the full-screen command was given; without a global control there is
        // no answer.
        _context.reply(sender, wire::kAccepted);
    });
}

}  // namespace orla::centralcontrol
