#pragma once

// Layouts of the output-patch reports and requests: program details, lock and ratio lists,
// the single-layer records.

#include <cstdint>
#include <string>
#include <tuple>

#include "orlacentralcontrolwire/layout.h"
#include "orlacentralcontrolwire/records.h"

namespace orla::centralcontrol::wire {

// The head of the program details (type 50).
struct ProgramDetailsHeader {
    bool found = false;
    uint16_t count = 0;  // records in the type-30 frame that follows
    int32_t program = 0;
    std::string name;
    uint16_t groupPosition = 0;
};
template <>
struct Layout<ProgramDetailsHeader> {
    static constexpr const char* name = "program details";
    static constexpr auto fields =
        std::make_tuple(number("found", &ProgramDetailsHeader::found),
                        number("count", &ProgramDetailsHeader::count),
                        number("program", &ProgramDetailsHeader::program),
                        text("name", &ProgramDetailsHeader::name, 32),
                        number("groupPosition", &ProgramDetailsHeader::groupPosition));
};

// One layer of the program details (the records of type 30, back to back). Its texts fill
// their areas whole when they are as long as them; longer ones are not sent at all.
struct LayerDetail {
    std::string resource;  // decimal identifier; empty when unknown or too long
    std::string name;      // empty when unknown or too long
    uint16_t position = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t rotation = 0;
    uint16_t level = 0;
};
template <>
struct Layout<LayerDetail> {
    static constexpr const char* name = "layer detail";
    static constexpr auto fields = std::make_tuple(
        padded("resource", &LayerDetail::resource, 38), padded("name", &LayerDetail::name, 300),
        number("position", &LayerDetail::position), number("x", &LayerDetail::x),
        number("y", &LayerDetail::y), number("width", &LayerDetail::width),
        number("height", &LayerDetail::height), number("rotation", &LayerDetail::rotation),
        number("level", &LayerDetail::level));
};

// The head of a lock list (type 79) or ratio list (type 75).
struct ListHeader {
    bool found = false;
    uint16_t count = 0;
    int32_t program = 0;
};
template <>
struct Layout<ListHeader> {
    static constexpr const char* name = "list header";
    static constexpr auto fields =
        std::make_tuple(number("found", &ListHeader::found), number("count", &ListHeader::count),
                        number("program", &ListHeader::program));
};

// One entry of a lock list (80), a ratio list (76) or the lock states of all programs (97):
// an index or number, and a flag.
struct IndexFlag {
    int32_t index = 0;
    bool flag = false;
};
template <>
struct Layout<IndexFlag> {
    static constexpr const char* name = "index, flag";
    static constexpr auto fields =
        std::make_tuple(number("index", &IndexFlag::index), number("flag", &IndexFlag::flag));
};

// One layer's geometry (type 13).
struct GeometryRecord {
    std::string name;
    uint16_t index = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t rotation = 0;
    uint16_t level = 0;
    uint8_t selection = 0;  // 255, or the index of the first selected patch
};
template <>
struct Layout<GeometryRecord> {
    static constexpr const char* name = "layer geometry";
    static constexpr auto fields = std::make_tuple(
        text("name", &GeometryRecord::name, kTargetBlockSize),
        number("index", &GeometryRecord::index), number("x", &GeometryRecord::x),
        number("y", &GeometryRecord::y), number("width", &GeometryRecord::width),
        number("height", &GeometryRecord::height), number("rotation", &GeometryRecord::rotation),
        number("level", &GeometryRecord::level), number("selection", &GeometryRecord::selection));
};

// One layer's aspect-ratio lock (type 392).
struct AspectRatioRecord {
    uint8_t flag = 1;
    int32_t program = 0;
    int32_t index = 0;
    bool locked = false;
    float ratio = 0.0f;
};
template <>
struct Layout<AspectRatioRecord> {
    static constexpr const char* name = "aspect ratio";
    static constexpr auto fields = std::make_tuple(
        number("flag", &AspectRatioRecord::flag), number("program", &AspectRatioRecord::program),
        number("index", &AspectRatioRecord::index), number("locked", &AspectRatioRecord::locked),
        number("ratio", &AspectRatioRecord::ratio));
};

// A layer's lock: the requests that set a layer's aspect-ratio lock (324) or lock (331), and
// the lock record the service sends (type 78, action 1).
struct LayerLockRecord {
    int32_t layer = 0;
    int32_t program = 0;
    uint8_t action = 1;  // only 1 (apply) is acted upon
    bool locked = false;
};
template <>
struct Layout<LayerLockRecord> {
    static constexpr const char* name = "layer lock";
    static constexpr auto fields = std::make_tuple(
        zeros("target", kTargetBlockSize), number("layer", &LayerLockRecord::layer),
        number("program", &LayerLockRecord::program), number("action", &LayerLockRecord::action),
        number("locked", &LayerLockRecord::locked), zeros("reserved", 128));
};

// A program number and a layer index (the aspect-ratio query, 392).
struct ProgramLayerRequest {
    int32_t program = 0;
    int32_t layer = 0;
};
template <>
struct Layout<ProgramLayerRequest> {
    static constexpr const char* name = "program, layer";
    static constexpr auto fields = std::make_tuple(number("program", &ProgramLayerRequest::program),
                                                   number("layer", &ProgramLayerRequest::layer));
};

}  // namespace orla::centralcontrol::wire
