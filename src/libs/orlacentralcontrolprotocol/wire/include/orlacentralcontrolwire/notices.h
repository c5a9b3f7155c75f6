#pragma once

// Layouts of the notifications the service pushes. Most start with the 36-byte target block
// (zero, or a server-name text) and carry one small value after it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "orlacentralcontrolwire/bytes.h"
#include "orlacentralcontrolwire/records.h"

namespace orla::centralcontrol::wire {

// Target text followed by an i32: program play states (number of the program), editing mode
// changes (-1) and changed program medias (server name and number of the program).
struct TargetedNumber {
    static constexpr std::size_t kSize = kTargetBlockSize + 4;

    std::string target;
    int32_t number = 0;

    std::string encode() const {
        ByteWriter out;
        out.text(target, kTargetBlockSize).i32(number);
        return std::move(out).bytes();
    }
    static std::optional<TargetedNumber> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        return TargetedNumber{*in.text(0, kTargetBlockSize), *in.i32(kTargetBlockSize)};
    }
};

// Target block followed by a layer index: a layer's media started or paused.
struct TargetedLayer {
    static constexpr std::size_t kSize = kTargetBlockSize + 2;

    uint16_t layer = 0;

    std::string encode() const {
        ByteWriter out;
        out.zeros(kTargetBlockSize).u16(layer);
        return std::move(out).bytes();
    }
    static std::optional<TargetedLayer> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        return TargetedLayer{*in.u16(kTargetBlockSize)};
    }
};

// Target block, then the low byte of the master volume and the mute flag.
struct GlobalVolumeNotice {
    static constexpr std::size_t kSize = kTargetBlockSize + 2;

    uint8_t volume = 0;
    bool muted = false;

    std::string encode() const {
        ByteWriter out;
        out.zeros(kTargetBlockSize).u8(volume).u8(muted ? 1 : 0);
        return std::move(out).bytes();
    }
    static std::optional<GlobalVolumeNotice> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        return GlobalVolumeNotice{*in.u8(kTargetBlockSize), *in.u8(kTargetBlockSize + 1) != 0};
    }
};

// Target block, then a layer index, its mute flag and whether its volume is above zero.
struct LayerAudioNotice {
    static constexpr std::size_t kSize = kTargetBlockSize + 4;

    uint16_t layer = 0;
    bool muted = false;
    bool audible = false;

    std::string encode() const {
        ByteWriter out;
        out.zeros(kTargetBlockSize).u16(layer).u8(muted ? 1 : 0).u8(audible ? 1 : 0);
        return std::move(out).bytes();
    }
    static std::optional<LayerAudioNotice> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        return LayerAudioNotice{*in.u16(kTargetBlockSize), *in.u8(kTargetBlockSize + 2) != 0,
                                *in.u8(kTargetBlockSize + 3) != 0};
    }
};

// The server-name text alone: the program list changed.
struct ServerNameNotice {
    static constexpr std::size_t kSize = kTargetBlockSize;

    std::string server;

    std::string encode() const {
        ByteWriter out;
        out.text(server, kTargetBlockSize);
        return std::move(out).bytes();
    }
    static std::optional<ServerNameNotice> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        return ServerNameNotice{*in.text(0, kTargetBlockSize)};
    }
};

// A program's lock flag changed.
struct ProgramLockNotice {
    static constexpr std::size_t kSize = 6;

    uint8_t ok = 1;
    int32_t number = 0;
    bool locked = false;

    std::string encode() const {
        ByteWriter out;
        out.u8(ok).i32(number).u8(locked ? 1 : 0);
        return std::move(out).bytes();
    }
    static std::optional<ProgramLockNotice> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        return ProgramLockNotice{*in.u8(0), *in.i32(1), *in.u8(5) != 0};
    }
};

// A program was removed: its controller number.
struct ProgramRemovedNotice {
    static constexpr std::size_t kSize = 4;

    int32_t number = 0;

    std::string encode() const {
        ByteWriter out;
        out.i32(number);
        return std::move(out).bytes();
    }
    static std::optional<ProgramRemovedNotice> decode(ByteView in) {
        if (in.size() != kSize) {
            return std::nullopt;
        }
        return ProgramRemovedNotice{*in.i32(0)};
    }
};

}  // namespace orla::centralcontrol::wire
