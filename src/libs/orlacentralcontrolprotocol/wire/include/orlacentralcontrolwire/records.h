#pragma once

// Layouts shared by many messages, and those of the programs, the handshake and the tern
// switch. Each message's own meaning of a shared layout's fields is told where it is used.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "orlacentralcontrolwire/layout.h"

namespace orla::centralcontrol::wire {

// The leading area of many requests and notifications: zero, or a server-name text.
inline constexpr std::size_t kTargetBlockSize = 36;

// The one-byte answer that says a request was taken.
inline constexpr std::string_view kAccepted{"\x01", 1};

// No payload at all: the block-screen notifications (260, 261).
struct Empty {};
template <>
struct Layout<Empty> {
    static constexpr const char* name = "empty";
    static constexpr auto fields = std::make_tuple();
};

// One flag byte: the answers that only say a request was taken (kAccepted), or whether the
// block screen is on (326).
struct Flag {
    uint8_t flag = 1;
};
template <>
struct Layout<Flag> {
    static constexpr const char* name = "flag";
    static constexpr auto fields = std::make_tuple(number("flag", &Flag::flag));
};

// A flag and a number: the status answer (1, -1); the aspect-ratio and layer-lock answers
// (taken or applied, layer index).
struct FlagNumber {
    uint8_t flag = 1;
    int32_t number = 0;
};
template <>
struct Layout<FlagNumber> {
    static constexpr const char* name = "flag, number";
    static constexpr auto fields =
        std::make_tuple(number("flag", &FlagNumber::flag), number("number", &FlagNumber::number));
};

// A flag and two numbers: the program on stage (controller number, play state as controllers
// count it: 0 playing, 1 paused, 2 stopped); the physical resolution (width, height).
struct FlagTwoNumbers {
    uint8_t flag = 1;
    int32_t first = 0;
    int32_t second = 0;
};
template <>
struct Layout<FlagTwoNumbers> {
    static constexpr const char* name = "flag, two numbers";
    static constexpr auto fields = std::make_tuple(number("flag", &FlagTwoNumbers::flag),
                                                   number("first", &FlagTwoNumbers::first),
                                                   number("second", &FlagTwoNumbers::second));
};

// A flag and a layer index: what the geometry, seek and delete answers carry.
struct FlagLayer {
    uint8_t flag = 1;
    uint16_t layer = 0;
};
template <>
struct Layout<FlagLayer> {
    static constexpr const char* name = "flag, layer";
    static constexpr auto fields =
        std::make_tuple(number("flag", &FlagLayer::flag), number("layer", &FlagLayer::layer));
};

// A flag, a layer index and a number: the layer's play state (0 playing, 1 paused, 3
// stopped).
struct FlagLayerNumber {
    uint8_t flag = 1;
    uint16_t layer = 0;
    uint32_t value = 0;
};
template <>
struct Layout<FlagLayerNumber> {
    static constexpr const char* name = "flag, layer, number";
    static constexpr auto fields = std::make_tuple(number("flag", &FlagLayerNumber::flag),
                                                   number("layer", &FlagLayerNumber::layer),
                                                   number("value", &FlagLayerNumber::value));
};

// A flag, a layer index and two numbers: a layer's progress (remaining and total seconds);
// a presentation's page report (current page, page count).
struct FlagLayerTwoNumbers {
    uint8_t flag = 1;
    uint16_t layer = 0;
    uint32_t first = 0;
    uint32_t second = 0;
};
template <>
struct Layout<FlagLayerTwoNumbers> {
    static constexpr const char* name = "flag, layer, two numbers";
    static constexpr auto fields = std::make_tuple(number("flag", &FlagLayerTwoNumbers::flag),
                                                   number("layer", &FlagLayerTwoNumbers::layer),
                                                   number("first", &FlagLayerTwoNumbers::first),
                                                   number("second", &FlagLayerTwoNumbers::second));
};

// A program as controllers know it (program list answers and program announcements).
struct ProgramRecord {
    int32_t group = 0;     // position of the program's group
    int32_t position = 0;  // position in the group (the number when numbering is compatible)
    int32_t number = 0;    // controller number (the position when numbering is compatible)
    std::string name;
    bool hasMedia = false;
};
template <>
struct Layout<ProgramRecord> {
    static constexpr const char* name = "program";
    static constexpr auto fields = std::make_tuple(
        number("group", &ProgramRecord::group), number("position", &ProgramRecord::position),
        number("number", &ProgramRecord::number), text("name", &ProgramRecord::name, 128),
        number("hasMedia", &ProgramRecord::hasMedia));
};

// Who answers: the handshake's answer.
struct Identity {
    std::string address;
    std::string displayName;
    std::string version;
};
template <>
struct Layout<Identity> {
    static constexpr const char* name = "identity";
    static constexpr auto fields = std::make_tuple(
        zeros("reserved", 64), text("address", &Identity::address, 16),
        text("name", &Identity::displayName, 32), text("version", &Identity::version, 32));
};

// The identity followed by four fixed bytes, broadcast every few seconds.
struct Presence {
    std::string address;
    std::string displayName;
    std::string version;
};
template <>
struct Layout<Presence> {
    static constexpr const char* name = "presence";
    static constexpr auto fields = std::make_tuple(
        zeros("reserved", 64), text("address", &Presence::address, 16),
        text("name", &Presence::displayName, 32), text("version", &Presence::version, 32),
        constant("trailer", std::string_view("\x00\x65\x00\x00", 4)));
};

// One layer of the layer list; the list is these entries back to back.
struct LayerEntry {
    int32_t index = 0;
    std::string name;
};
template <>
struct Layout<LayerEntry> {
    static constexpr const char* name = "layer entry";
    static constexpr auto fields =
        std::make_tuple(number("index", &LayerEntry::index), text("name", &LayerEntry::name, 32));
};

// The answer to the editing-mode query: set when the engine is not in the stage mode.
struct EditingModeAnswer {
    uint8_t flag = 1;
    bool notStage = false;
};
template <>
struct Layout<EditingModeAnswer> {
    static constexpr const char* name = "editing mode";
    static constexpr auto fields = std::make_tuple(
        number("flag", &EditingModeAnswer::flag), number("notStage", &EditingModeAnswer::notStage));
};

// The answer to the stage-scale query: the request's 36 bytes, then the scale in percent.
struct StageScaleAnswer {
    std::string target = std::string(kTargetBlockSize, '\0');
    uint16_t percent = 0;
};
template <>
struct Layout<StageScaleAnswer> {
    static constexpr const char* name = "stage scale";
    static constexpr auto fields =
        std::make_tuple(raw("target", &StageScaleAnswer::target, kTargetBlockSize),
                        number("percent", &StageScaleAnswer::percent));
};

// The tern switch request: a target block and the switch text.
struct TernSwitchRequest {
    std::string text;
};
template <>
struct Layout<TernSwitchRequest> {
    static constexpr const char* name = "tern switch";
    static constexpr auto fields = std::make_tuple(
        zeros("target", kTargetBlockSize), wire::text("text", &TernSwitchRequest::text, 32));
};

// Where controllers reconnect after a restore.
struct SystemRestore {
    std::string address;
    int32_t port = 0;
};
template <>
struct Layout<SystemRestore> {
    static constexpr const char* name = "system restore";
    static constexpr auto fields = std::make_tuple(text("address", &SystemRestore::address, 16),
                                                   number("port", &SystemRestore::port));
};

}  // namespace orla::centralcontrol::wire
