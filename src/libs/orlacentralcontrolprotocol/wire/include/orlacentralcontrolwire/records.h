#pragma once

// Layouts of the requests' and answers' payloads, each with the one encoder and decoder the
// service, the tools and the tests share. A decoder accepts exactly its layout's size.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "orlacentralcontrolwire/bytes.h"

namespace orla::centralcontrol::wire {

// The leading area of many requests and notifications: zero, or a server-name text.
inline constexpr std::size_t kTargetBlockSize = 36;

// The one-byte answer that says a request was taken.
inline constexpr std::string_view kAccepted{"\x01", 1};

// A program as controllers know it (program list answers and program announcements).
struct ProgramRecord {
    static constexpr std::size_t kSize = 141;
    static constexpr std::size_t kNameSize = 128;

    int32_t group = 0;     // position of the program's group
    int32_t position = 0;  // position in the group (the number when numbering is compatible)
    int32_t number = 0;    // controller number (the position when numbering is compatible)
    std::string name;
    bool hasMedia = false;

    std::string encode() const {
        ByteWriter out;
        out.i32(group).i32(position).i32(number).text(name, kNameSize).u8(hasMedia ? 1 : 0);
        return std::move(out).bytes();
    }
    static std::optional<ProgramRecord> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        return ProgramRecord{*in.i32(0), *in.i32(4), *in.i32(8), *in.text(12, kNameSize),
                             *in.u8(140) != 0};
    }
};

// Who answers: the handshake's answer, and the first part of the presence announcement.
struct Identity {
    static constexpr std::size_t kSize = 144;
    static constexpr std::size_t kReservedSize = 64;
    static constexpr std::size_t kAddressSize = 16;
    static constexpr std::size_t kNameSize = 32;
    static constexpr std::size_t kVersionSize = 32;

    std::string address;
    std::string displayName;
    std::string version;

    std::string encode() const {
        ByteWriter out;
        out.zeros(kReservedSize)
            .text(address, kAddressSize)
            .text(displayName, kNameSize)
            .text(version, kVersionSize);
        return std::move(out).bytes();
    }
    static std::optional<Identity> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        return Identity{*in.text(64, kAddressSize), *in.text(80, kNameSize),
                        *in.text(112, kVersionSize)};
    }
};

// The identity followed by four fixed bytes, broadcast every few seconds.
struct Presence {
    static constexpr std::size_t kSize = Identity::kSize + 4;
    static constexpr char kTrailer[4] = {0x00, 0x65, 0x00, 0x00};

    Identity identity;

    std::string encode() const { return identity.encode().append(kTrailer, sizeof kTrailer); }
    static std::optional<Presence> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        const auto identity = Identity::decode(*in.sub(0, Identity::kSize));
        return identity ? std::optional<Presence>(Presence{*identity}) : std::nullopt;
    }
};

// One layer of the layer list; the list is these entries back to back.
struct LayerEntry {
    static constexpr std::size_t kSize = 36;
    static constexpr std::size_t kNameSize = 32;

    int32_t index = 0;
    std::string name;

    std::string encode() const {
        ByteWriter out;
        out.i32(index).text(name, kNameSize);
        return std::move(out).bytes();
    }
    static std::optional<LayerEntry> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        return LayerEntry{*in.i32(0), *in.text(4, kNameSize)};
    }
};

// The program on stage: its controller number and its play state as controllers count it
// (0 playing, 1 paused, 2 stopped).
struct StageProgramAnswer {
    static constexpr std::size_t kSize = 9;

    uint8_t ok = 1;
    int32_t number = 0;
    int32_t state = 0;

    std::string encode() const {
        ByteWriter out;
        out.u8(ok).i32(number).i32(state);
        return std::move(out).bytes();
    }
    static std::optional<StageProgramAnswer> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        return StageProgramAnswer{*in.u8(0), *in.i32(1), *in.i32(5)};
    }
};

// The answer to the status probe.
struct StatusAnswer {
    static constexpr std::size_t kSize = 5;

    uint8_t ok = 1;
    int32_t value = -1;

    std::string encode() const {
        ByteWriter out;
        out.u8(ok).i32(value);
        return std::move(out).bytes();
    }
    static std::optional<StatusAnswer> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        return StatusAnswer{*in.u8(0), *in.i32(1)};
    }
};

// The answer to the editing-mode query: set when the engine is not in the stage mode.
struct EditingModeAnswer {
    static constexpr std::size_t kSize = 2;

    uint8_t ok = 1;
    bool notStage = false;

    std::string encode() const {
        ByteWriter out;
        out.u8(ok).u8(notStage ? 1 : 0);
        return std::move(out).bytes();
    }
    static std::optional<EditingModeAnswer> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        return EditingModeAnswer{*in.u8(0), *in.u8(1) != 0};
    }
};

// The answer to the stage-scale query: the request's 36 bytes, then the scale in percent.
struct StageScaleAnswer {
    static constexpr std::size_t kSize = kTargetBlockSize + 2;

    std::string target = std::string(kTargetBlockSize, '\0');
    uint16_t percent = 0;

    std::string encode() const {
        ByteWriter out;
        out.unterminated(target, kTargetBlockSize).u16(percent);
        return std::move(out).bytes();
    }
    static std::optional<StageScaleAnswer> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        return StageScaleAnswer{std::string(in.sub(0, kTargetBlockSize)->bytes()),
                                *in.u16(kTargetBlockSize)};
    }
};

// The tern switch request: a target block and the switch text.
struct TernSwitchRequest {
    static constexpr std::size_t kSize = 68;
    static constexpr std::size_t kTextSize = kSize - kTargetBlockSize;

    std::string text;

    std::string encode() const {
        ByteWriter out;
        out.zeros(kTargetBlockSize).text(text, kTextSize);
        return std::move(out).bytes();
    }
    static std::optional<TernSwitchRequest> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        return TernSwitchRequest{*in.text(kTargetBlockSize, kTextSize)};
    }
};

// Where controllers reconnect after a restore.
struct SystemRestore {
    static constexpr std::size_t kSize = 20;
    static constexpr std::size_t kAddressSize = 16;

    std::string address;
    int32_t port = 0;

    std::string encode() const {
        ByteWriter out;
        out.text(address, kAddressSize).i32(port);
        return std::move(out).bytes();
    }
    static std::optional<SystemRestore> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        return SystemRestore{*in.text(0, kAddressSize), *in.i32(kAddressSize)};
    }
};

}  // namespace orla::centralcontrol::wire
