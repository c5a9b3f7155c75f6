/*
 * Answers controller questions about one layer of the program on stage. Each handler reads a u16
 * layer index, posts the work to the host thread and looks the layer up through _layers or
 * mediaOnLayer. It then replies to the sender with flag 1, the layer and the numbers asked for.
 * The anonymous helpers turn host milliseconds and play states into what the wire fields expect.
 */
#include "layers/layerqueries.h"

#include <algorithm>
#include <limits>

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/layers.h>
#include <orlacentralcontrolwire/records.h>

namespace orla::centralcontrol {

namespace {

using vireo::mediadispatch::MediaPlayState;
namespace requests = wire::requests;

// Whole seconds of a span of milliseconds, as a u32 field holds them.
uint32_t wholeSeconds(int64_t ms) {
    constexpr int64_t kMsPerSecond = 1000;
    // Negative spans clamp to 0 and huge ones to the u32 maximum: 95500 ms gives 95, and -200 ms
    // gives 0.
    return static_cast<uint32_t>(
        std::clamp<int64_t>(ms / kMsPerSecond, 0, std::numeric_limits<uint32_t>::max()));
}

// Controllers count 0 = playing, 1 = paused, 3 = stopped.
uint32_t controllerLayerState(int32_t hostState) {
    // Any state other than stopped or paused reads as playing, including values outside the enum's
    // named cases.
    switch (static_cast<MediaPlayState>(hostState)) {
        case MediaPlayState::Stopped:
            return 3;
        case MediaPlayState::Paused:
            return 1;
        default:
            return 0;
    }
}

// Presentations and web pages keep playing while the media server is not linked to a show
// controller, whatever state they report.
bool followsStageWhileUnlinked(int32_t mediaKind) {
    return mediaKind == vireo::mediadispatch::kMediaPresentation ||
           mediaKind == vireo::mediadispatch::kMediaWebPage;
}

}  // namespace

void LayerQueries::registerRequests(RequestTable& table) {
    table.add(requests::kQueryLayerProgress, "queryLayerProgressControl",
              [this](const Request& r) { queryLayerProgressControl(r); });
    table.add(requests::kQueryLayerState, "layerStateControl",
              [this](const Request& r) { layerStateControl(r); });
    table.add(requests::kQueryLayerVolume, "responseLayerVolumeAndMute",
              [this](const Request& r) { responseLayerVolumeAndMute(r); });
}

std::optional<std::shared_ptr<vireo::mediadispatch::IMedia>> LayerQueries::mediaOnLayer(
    uint16_t layer) const {
    const auto programMedia = _layers.stageMediaAt(layer);
    if (!programMedia) {
        // An optional holding null, so callers go on and answer with zeros or a stopped state,
        // unlike the empty optional below.
        return nullptr;
    }
    auto media = programMedia->media();
    if (!media) {
        TK_WARN("media is null");
        return std::nullopt;
    }
    return media;
}

void LayerQueries::queryLayerProgressControl(const Request& request) {
    const uint16_t layer = request.payload.u16(0).value();
    POST_TO_HOST(_context, "queryLayerProgressControlFunc", [this, layer, sender = request.sender] {
        const auto media = mediaOnLayer(layer);
        if (!media) {
            return;
        }
        // With no layer both are 0. Otherwise the remaining time is duration minus position: a
        // 125500 ms media at 30000 ms answers 95 and 125.
        const int64_t durationMs = *media ? (*media)->durationMs() : 0;
        const int64_t positionMs = *media ? (*media)->positionMs() : 0;
        const wire::FlagLayerTwoNumbers progress{1, layer, wholeSeconds(durationMs - positionMs),
                                                 wholeSeconds(durationMs)};
        _context.replyAs(wire::answers::kLayerProgress, sender, wire::encode(progress));
    });
}

void LayerQueries::layerStateControl(const Request& request) {
    const uint16_t layer = request.payload.u16(0).value();
    POST_TO_HOST(_context, "layerStateControldFunc", [this, layer, sender = request.sender] {
        const auto media = mediaOnLayer(layer);
        if (!media) {
            return;
        }
        int32_t state =
            *media ? (*media)->playState() : static_cast<int32_t>(MediaPlayState::Stopped);
        const int32_t kind = *media ? (*media)->kind() : 0;
        const auto link = _context.linkMgr();
        // The override needs a link manager that reports no link; without a link manager the
        // reported state stands. A layer with no media has kind 0 and is never overridden.
        if (link && !link->isLinked() && followsStageWhileUnlinked(kind)) {
            state = static_cast<int32_t>(MediaPlayState::Playing);
            TK_INFO("force playState is PlayingState");
        }
        // Stopped sends 3, paused sends 1, and anything else sends 0.
        _context.reply(sender,
                       wire::encode(wire::FlagLayerNumber{1, layer, controllerLayerState(state)}));
    });
}

void LayerQueries::responseLayerVolumeAndMute(const Request& request) {
    const uint16_t layer = request.payload.u16(0).value();
    POST_TO_HOST(_context, "responseLayerVolumeAndMuteFunc",
                 [this, layer, sender = request.sender] {
                     const auto media = _layers.stageMediaAt(layer);
                     if (!media) {
                         return;
                     }
                     // Volume goes out as one byte and mute as its flag. A missing layer gets no
                     // answer here, unlike the other two questions.
                     const wire::LayerVolumeAnswer answer{1, layer, media->isMuted(),
                                                          static_cast<uint8_t>(media->volume())};
                     _context.reply(sender, wire::encode(answer));
                 });
}

}  // namespace orla::centralcontrol
