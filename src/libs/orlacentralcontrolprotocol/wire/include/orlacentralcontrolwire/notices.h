#pragma once

// Layouts of the notifications the service pushes. Most start with the 36-byte target block
// (zero, or a server-name text) and carry a small value after it.

#include <cstdint>
#include <string>
#include <tuple>

#include "orlacentralcontrolwire/layout.h"
#include "orlacentralcontrolwire/records.h"

namespace orla::centralcontrol::wire {

// Target text and an i32: program play states (number of the program), editing mode changes
// (-1), changed program medias (server name, number of the program).
struct TargetedNumber {
    std::string target;
    int32_t number = 0;
};
template <>
struct Layout<TargetedNumber> {
    static constexpr const char* name = "target, number";
    static constexpr auto fields =
        std::make_tuple(text("target", &TargetedNumber::target, kTargetBlockSize),
                        wire::number("number", &TargetedNumber::number));
};

// Target text and a u16: a layer's media started or paused (layer index); the stage scale in
// percent ("DIRuzidi"). Also the requests that name a layer (delete, level) or a stage-scale
// step at offset 36.
struct TargetedShort {
    std::string target;
    uint16_t value = 0;
};
template <>
struct Layout<TargetedShort> {
    static constexpr const char* name = "target, u16";
    static constexpr auto fields =
        std::make_tuple(text("target", &TargetedShort::target, kTargetBlockSize),
                        number("value", &TargetedShort::value));
};

// Target text and two i32: the stage resolution at the current scale (width, height).
struct TargetedSize {
    std::string target;
    int32_t width = 0;
    int32_t height = 0;
};
template <>
struct Layout<TargetedSize> {
    static constexpr const char* name = "target, width, height";
    static constexpr auto fields = std::make_tuple(
        text("target", &TargetedSize::target, kTargetBlockSize),
        number("width", &TargetedSize::width), number("height", &TargetedSize::height));
};

// Target block, then the low byte of the master volume and the mute flag.
struct GlobalVolumeNotice {
    uint8_t volume = 0;
    bool muted = false;
};
template <>
struct Layout<GlobalVolumeNotice> {
    static constexpr const char* name = "global volume";
    static constexpr auto fields = std::make_tuple(zeros("target", kTargetBlockSize),
                                                   number("volume", &GlobalVolumeNotice::volume),
                                                   number("muted", &GlobalVolumeNotice::muted));
};

// Target block, then a layer index, its mute flag and whether its volume is above zero.
struct LayerAudioNotice {
    uint16_t layer = 0;
    bool muted = false;
    bool audible = false;
};
template <>
struct Layout<LayerAudioNotice> {
    static constexpr const char* name = "layer audio";
    static constexpr auto fields = std::make_tuple(
        zeros("target", kTargetBlockSize), number("layer", &LayerAudioNotice::layer),
        number("muted", &LayerAudioNotice::muted), number("audible", &LayerAudioNotice::audible));
};

// The server-name text alone: the program list changed.
struct ServerNameNotice {
    std::string server;
};
template <>
struct Layout<ServerNameNotice> {
    static constexpr const char* name = "server name";
    static constexpr auto fields =
        std::make_tuple(text("server", &ServerNameNotice::server, kTargetBlockSize));
};

// A program's lock flag changed.
struct ProgramLockNotice {
    uint8_t flag = 1;
    int32_t number = 0;
    bool locked = false;
};
template <>
struct Layout<ProgramLockNotice> {
    static constexpr const char* name = "program lock";
    static constexpr auto fields = std::make_tuple(number("flag", &ProgramLockNotice::flag),
                                                   number("number", &ProgramLockNotice::number),
                                                   number("locked", &ProgramLockNotice::locked));
};

// A program was removed: its controller number.
struct ProgramRemovedNotice {
    int32_t number = 0;
};
template <>
struct Layout<ProgramRemovedNotice> {
    static constexpr const char* name = "program removed";
    static constexpr auto fields =
        std::make_tuple(wire::number("number", &ProgramRemovedNotice::number));
};

}  // namespace orla::centralcontrol::wire
