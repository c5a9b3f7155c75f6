#pragma once

// Layouts of the layer requests and of their answers that no other message shares.

#include <cstdint>
#include <string>
#include <tuple>

#include "orlacentralcontrolwire/layout.h"
#include "orlacentralcontrolwire/records.h"

namespace orla::centralcontrol::wire {

// Move, resize and turn a layer (282); a zero rectangle changes the rotation only.
struct ChangeLayerRequest {
    std::string name;
    uint16_t layer = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t rotation = 0;
};
template <>
struct Layout<ChangeLayerRequest> {
    static constexpr const char* name = "change layer";
    static constexpr auto fields = std::make_tuple(
        text("name", &ChangeLayerRequest::name, kTargetBlockSize),
        number("layer", &ChangeLayerRequest::layer), number("x", &ChangeLayerRequest::x),
        number("y", &ChangeLayerRequest::y), number("width", &ChangeLayerRequest::width),
        number("height", &ChangeLayerRequest::height),
        number("rotation", &ChangeLayerRequest::rotation));
};

// Turn a layer only (315).
struct RotateLayerRequest {
    uint16_t layer = 0;
    uint16_t rotation = 0;
};
template <>
struct Layout<RotateLayerRequest> {
    static constexpr const char* name = "rotate layer";
    static constexpr auto fields = std::make_tuple(
        zeros("target", kTargetBlockSize), number("layer", &RotateLayerRequest::layer),
        number("rotation", &RotateLayerRequest::rotation));
};

// Seek a layer's media (283).
struct SeekLayerRequest {
    uint32_t seconds = 0;
    uint16_t layer = 0;
};
template <>
struct Layout<SeekLayerRequest> {
    static constexpr const char* name = "seek layer";
    static constexpr auto fields = std::make_tuple(
        zeros("name", 32), zeros("reserved", 4), number("seconds", &SeekLayerRequest::seconds),
        zeros("reserved", 4), number("layer", &SeekLayerRequest::layer));
};

// Set a layer's volume (316).
struct LayerVolumeRequest {
    uint16_t layer = 0;
    uint8_t volume = 0;
};
template <>
struct Layout<LayerVolumeRequest> {
    static constexpr const char* name = "layer volume";
    static constexpr auto fields = std::make_tuple(zeros("target", kTargetBlockSize),
                                                   number("layer", &LayerVolumeRequest::layer),
                                                   number("volume", &LayerVolumeRequest::volume));
};

// Replace a layer's media by a resource (284). Controllers may send fewer bytes: what is
// missing of the 97 reads as zero (decodeReplaceMedia).
struct ReplaceMediaRequest {
    uint16_t layer = 0;
    int32_t argA = 0;
    int32_t argB = 0;
    bool newLayer = false;
    std::string resource;  // decimal identifier
};
template <>
struct Layout<ReplaceMediaRequest> {
    static constexpr const char* name = "replace media";
    static constexpr auto fields = std::make_tuple(
        number("layer", &ReplaceMediaRequest::layer), number("argA", &ReplaceMediaRequest::argA),
        number("argB", &ReplaceMediaRequest::argB), zeros("reserved", 48),
        number("newLayer", &ReplaceMediaRequest::newLayer),
        text("resource", &ReplaceMediaRequest::resource, 38));
};

// A replace request of up to 97 bytes, its missing tail read as zeros.
inline std::optional<ReplaceMediaRequest> decodeReplaceMedia(ByteView in) {
    constexpr std::size_t kSize = kSizeOf<ReplaceMediaRequest>;
    if (in.size() > kSize) {
        return std::nullopt;
    }
    std::string padded(in.bytes());
    padded.resize(kSize, '\0');
    return decode<ReplaceMediaRequest>(ByteView(padded));
}

// The result of a replacement (type 46): success, the new-layer flag as the host echoed it,
// the layer index (999 for a new layer, 0xFFFF on failure).
struct ReplaceMediaResult {
    bool success = false;
    bool newLayer = false;
    uint16_t layer = 0;
};
template <>
struct Layout<ReplaceMediaResult> {
    static constexpr const char* name = "replace result";
    static constexpr auto fields =
        std::make_tuple(number("success", &ReplaceMediaResult::success),
                        number("newLayer", &ReplaceMediaResult::newLayer),
                        number("layer", &ReplaceMediaResult::layer));
};

// A layer's mute flag and volume (answer to 322).
struct LayerVolumeAnswer {
    uint8_t flag = 1;
    uint16_t layer = 0;
    bool muted = false;
    uint8_t volume = 0;
};
template <>
struct Layout<LayerVolumeAnswer> {
    static constexpr const char* name = "layer volume and mute";
    static constexpr auto fields = std::make_tuple(
        number("flag", &LayerVolumeAnswer::flag), number("layer", &LayerVolumeAnswer::layer),
        number("muted", &LayerVolumeAnswer::muted), number("volume", &LayerVolumeAnswer::volume));
};

}  // namespace orla::centralcontrol::wire
