#pragma once

// Payloads of the requests the tool sends, built on the shared wire layouts, and the hex
// helpers of the raw command.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <orlacentralcontrolwire/catalogue.h>
#include <orlacentralcontrolwire/records.h>

#include <orlacentralcontrolwire/resources.h>

#include "vireoctl/frame.h"

namespace vireo::ctl {

// Index value that stands for the current program.
constexpr std::uint32_t kCurrentProgram = 0xFFFFFFFF;
// Longest texts that fit their areas with the terminating zero.
constexpr std::size_t kIdentifyTextLimit =
    wire::findCatalogueEntry(wire::requests::kIdentify)->length - 1;
// The switch text is the layout's second field, after the target block.
constexpr std::size_t kTernSwitchTextLimit =
    std::get<1>(wire::Layout<wire::TernSwitchRequest>::fields).size - 1;
// A network media's location, name and source each fill a text area of this size at most.
constexpr std::size_t kNetMediaTextLimit =
    std::get<0>(wire::Layout<wire::NetMediaEntry>::fields).size - 1;

Bytes u8Payload(std::uint8_t value);
Bytes u16Payload(std::uint16_t value);
Bytes u32Payload(std::uint32_t value);
Bytes f32Payload(float value);
// The identify text in its zero-filled area (cut to kIdentifyTextLimit bytes).
Bytes identifyPayload(std::string_view text);
// A zero target block: the server echoes it and appends the scale percent.
Bytes stageScalePayload();
// A zero target block followed by the text area (cut to kTernSwitchTextLimit bytes).
Bytes ternSwitchPayload(std::string_view text);

// Hex digits, two per byte; spaces and colons between bytes are allowed.
std::optional<Bytes> parseHex(std::string_view text);
std::string toHex(const Bytes& bytes);

}  // namespace vireo::ctl
