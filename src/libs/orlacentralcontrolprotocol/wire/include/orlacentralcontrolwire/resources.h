#pragma once

// Layouts of the media library: the resource list, thumbnails in chunks, the stage picture
// packet and the resource change notices.

#include <cstdint>
#include <string>
#include <tuple>

#include "orlacentralcontrolwire/layout.h"

namespace orla::centralcontrol::wire {

inline constexpr std::size_t kResourceIdSize = 38;
inline constexpr std::size_t kResourceNameSize = 300;
// JPEG bytes a thumbnail chunk carries; the last chunk is zero-padded.
inline constexpr std::size_t kThumbnailChunkData = 960;
// Records one resource-list batch carries; the slots after the last record are zero.
inline constexpr std::size_t kResourcesPerBatch = 100;

// One resource of the media library.
struct ResourceRecord {
    std::string name;
    uint8_t kind = 0;
    std::string id;
    std::string group;
    int32_t width = 0;
    int32_t height = 0;
    // Its position among the resources of its group.
    uint16_t position = 0;
};
template <>
struct Layout<ResourceRecord> {
    static constexpr const char* name = "resource";
    static constexpr auto fields = std::make_tuple(
        text("name", &ResourceRecord::name, kResourceNameSize),
        number("kind", &ResourceRecord::kind), text("id", &ResourceRecord::id, kResourceIdSize),
        text("group", &ResourceRecord::group, kResourceIdSize),
        number("width", &ResourceRecord::width), number("height", &ResourceRecord::height),
        number("position", &ResourceRecord::position));
};

// Head of a resource-list batch (type 77, answer to 330), followed by kResourcesPerBatch
// record slots.
struct ResourceBatchHeader {
    // 1 when the library has at least one resource.
    uint8_t flag = 0;
    uint16_t total = 0;
    uint16_t count = 0;
};
template <>
struct Layout<ResourceBatchHeader> {
    static constexpr const char* name = "resource batch";
    static constexpr auto fields = std::make_tuple(number("flag", &ResourceBatchHeader::flag),
                                                   number("total", &ResourceBatchHeader::total),
                                                   number("count", &ResourceBatchHeader::count));
};
inline constexpr std::size_t kResourceBatchSize =
    kSizeOf<ResourceBatchHeader> + kResourcesPerBatch * kSizeOf<ResourceRecord>;

// Head of a thumbnail chunk: type 52 (resource, answer to 305) and 35 (program, answer to
// 296) share it; kThumbnailChunkData bytes of JPEG follow, then the owner's field.
struct ThumbnailChunkHeader {
    uint8_t flag = 1;
    int32_t count = 0;
    // From 1.
    int32_t number = 0;
};
template <>
struct Layout<ThumbnailChunkHeader> {
    static constexpr const char* name = "thumbnail chunk";
    static constexpr auto fields = std::make_tuple(number("flag", &ThumbnailChunkHeader::flag),
                                                   number("count", &ThumbnailChunkHeader::count),
                                                   number("number", &ThumbnailChunkHeader::number));
};
// Type 52 ends with the resource identifier text, type 35 with the i32 program number.
inline constexpr std::size_t kResourceThumbnailChunkSize =
    kSizeOf<ThumbnailChunkHeader> + kThumbnailChunkData + kResourceIdSize;
inline constexpr std::size_t kProgramThumbnailChunkSize =
    kSizeOf<ThumbnailChunkHeader> + kThumbnailChunkData + 4;

// The program whose thumbnail is asked (296); fewer than four bytes are the low bytes.
inline constexpr std::size_t kProgramThumbnailRequestMax = 4;

// Head of a stage picture, sent to TCP controllers without a frame header; the JPEG follows.
struct StageImageHeader {
    uint32_t magic = 0x66FF66FF;
    uint16_t version = 256;
    std::string format = "jpg";
    int32_t length = 0;
};
template <>
struct Layout<StageImageHeader> {
    static constexpr const char* name = "stage image";
    static constexpr auto fields = std::make_tuple(
        number("magic", &StageImageHeader::magic), number("version", &StageImageHeader::version),
        text("format", &StageImageHeader::format, 16), number("length", &StageImageHeader::length));
};

// A resource that is there (type 11).
struct ResourcePresentNotice {
    std::string id;
    std::string name;
};
template <>
struct Layout<ResourcePresentNotice> {
    static constexpr const char* name = "resource present";
    static constexpr auto fields =
        std::make_tuple(constant("tag", "DIRuzidi"), zeros("reserved", 28),
                        text("id", &ResourcePresentNotice::id, kResourceIdSize),
                        text("name", &ResourcePresentNotice::name, kResourceNameSize));
};

// A resource that is gone: a type-66 frame with this payload...
struct ResourceGoneHead {
    uint16_t value = 1;
};
template <>
struct Layout<ResourceGoneHead> {
    static constexpr const char* name = "resource gone";
    static constexpr auto fields = std::make_tuple(number("value", &ResourceGoneHead::value));
};
// ...followed by a type-8 frame with this one.
struct ResourceGoneId {
    std::string id;
};
template <>
struct Layout<ResourceGoneId> {
    static constexpr const char* name = "resource gone id";
    static constexpr auto fields = std::make_tuple(text("id", &ResourceGoneId::id, 78));
};

// Media on the network for the server to fetch (334): this head, then one NetMediaEntry per
// media, nothing else.
struct NetMediaHeader {
    // Who sends them, for the log.
    std::string sender;
    // Where they come from: an entry's location that is relative is taken from here.
    std::string source;
};
template <>
struct Layout<NetMediaHeader> {
    static constexpr const char* name = "network media head";
    static constexpr auto fields = std::make_tuple(text("sender", &NetMediaHeader::sender, 128),
                                                   text("source", &NetMediaHeader::source, 256));
};

// What the server does with a network media once it is fetched.
enum NetMediaTarget : int32_t {
    // A new layer on top of the program on stage.
    kNetMediaToProgram = 0,
    kNetMediaToTimeline = 1,
};

struct NetMediaEntry {
    std::string location;
    // The resource's name once fetched; the location's file name when empty.
    std::string name;
    // A NetMediaTarget value.
    int32_t target = kNetMediaToProgram;
    // 0 to 100: the new layer's volume.
    int32_t volume = 100;
};
template <>
struct Layout<NetMediaEntry> {
    static constexpr const char* name = "network media";
    static constexpr auto fields = std::make_tuple(
        text("location", &NetMediaEntry::location, 256), text("name", &NetMediaEntry::name, 256),
        number("target", &NetMediaEntry::target), number("volume", &NetMediaEntry::volume),
        zeros("reserved", 16));
};
static_assert(kSizeOf<NetMediaHeader> == 384 && kSizeOf<NetMediaEntry> == 536,
              "controllers written against these sizes send them");

}  // namespace orla::centralcontrol::wire
