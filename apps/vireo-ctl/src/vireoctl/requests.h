#pragma once

// Message type codes the tool sends or decodes, and the payload builders of its requests.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "vireoctl/frame.h"

namespace vireo::ctl {

namespace msg {
// Requests.
constexpr std::uint16_t kIdentify = 128;
constexpr std::uint16_t kProgramList = 129;
constexpr std::uint16_t kSelectProgram = 130;
constexpr std::uint16_t kPlayNumber = 131;
constexpr std::uint16_t kPauseNumber = 133;
constexpr std::uint16_t kStopNumber = 272;
constexpr std::uint16_t kLayerList = 275;
constexpr std::uint16_t kEditingModeStage = 289;
constexpr std::uint16_t kEditingModePreview = 290;
constexpr std::uint16_t kStageProgram = 294;
constexpr std::uint16_t kEditingMode = 307;
constexpr std::uint16_t kTernSwitch = 309;
constexpr std::uint16_t kStageScale = 319;
constexpr std::uint16_t kPauseIndex = 365;
constexpr std::uint16_t kPlayIndex = 366;
constexpr std::uint16_t kStopIndex = 367;
constexpr std::uint16_t kStatusProbe = 370;
constexpr std::uint16_t kGlobalPlayState = 387;
constexpr std::uint16_t kNextProgram = 388;
// Answers and notifications with types of their own.
constexpr std::uint16_t kIdentity = 1;
constexpr std::uint16_t kProgramAdded = 5;
constexpr std::uint16_t kProgramRemoved = 6;
constexpr std::uint16_t kStageProgramAnswer = 29;
constexpr std::uint16_t kPresence = 77;
constexpr std::uint16_t kStatus = 95;
}  // namespace msg

// Index value that stands for the current program.
constexpr std::uint32_t kCurrentProgram = 0xFFFFFFFF;
constexpr std::size_t kIdentifySize = 64;
constexpr std::size_t kTargetBlockSize = 36;
constexpr std::size_t kTernSwitchSize = 68;
constexpr std::size_t kTernTextSize = kTernSwitchSize - kTargetBlockSize;

// A fixed-size text area: the text truncated to size - 1 bytes, then zero bytes.
Bytes textField(std::string_view text, std::size_t size);
Bytes u8Payload(std::uint8_t value);
Bytes u32Payload(std::uint32_t value);
Bytes identifyPayload(std::string_view text);
// A zero target block: the server echoes it and appends the scale percent.
Bytes stageScalePayload();
// A zero target block followed by the text area.
Bytes ternSwitchPayload(std::string_view text);

// Hex digits, two per byte; spaces and colons between bytes are allowed.
std::optional<Bytes> parseHex(std::string_view text);
std::string toHex(const Bytes& bytes);

}  // namespace vireo::ctl
